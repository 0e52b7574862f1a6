#pragma once

#include <string>

namespace testing_support {

// The one way a test makes a scratch folder: a fresh folder under the system's temporary folder,
// removed with everything in it when the object dies, however deep the tree grew and whatever
// permissions or attributes a test took away. On POSIX systems it lies under "/tmp", never
// $TMPDIR: checks that run as an unprivileged user must be able to reach it.
class TempDir {
 public:
  // The folder's name begins with `name`; the system adds what makes it unique (six characters
  // on POSIX systems).
  explicit TempDir(const std::string& name = "morvel-test-");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return path_; }
  // Path() + the separator + relative; "/" in relative becomes the system's separator.
  std::string operator/(const std::string& relative) const;
  // Writes a file (creating parent folders) and returns its full path.
  std::string Write(const std::string& relative, const std::string& content) const;
  std::string MakeDir(const std::string& relative) const;

 private:
  std::string path_;
};

}  // namespace testing_support
