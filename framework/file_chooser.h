#pragma once

#include <optional>
#include <string>
#include <vector>

#include "framework/backend.h"

namespace framework {

// The open-file dialog's model: the folder shown, what it lists under the
// request's rule, and which entry is selected. It moves through folders and
// picks a file; backends only draw it and pass the user's keys and clicks on.
class FileChooser {
 public:
  struct Entry {
    std::string name;
    bool isDirectory = false;
  };

  // Starts in the folder of the request's initial file name when that is a
  // folder that exists, else in the current folder, with the initial file
  // selected when it is listed.
  explicit FileChooser(const OpenFileRequest& request);

  const std::string& Directory() const { return directory_; }
  // "..", unless at the root, then the folders, then the files, each group by
  // name. Hidden entries (a leading ".") are left out, and so is anything that
  // is neither a folder nor a regular file.
  const std::vector<Entry>& Entries() const { return entries_; }
  int Selected() const { return selected_; }
  void Select(int index);
  // Selects the next entry after the selected one whose name starts with
  // `letter`, ignoring ASCII case, wrapping round.
  void SelectByLetter(char letter);

  // Enter on the selected entry: a folder is entered and nothing is returned;
  // a file's full path is returned.
  std::optional<std::string> Activate();
  // A name or path typed by the user, relative to the folder shown: a folder
  // is entered and nothing is returned; a file this chooser would list is
  // returned as a full path; anything else changes nothing.
  std::optional<std::string> Choose(const std::string& typed);
  // Goes to the parent folder, selecting the one left.
  void GoUp();
  // Lists `directory` (made absolute), keeping the old one when it cannot be read.
  bool Enter(const std::string& directory);

 private:
  // Whether a regular file of that name is listed under the request's rule.
  bool Lists(const std::string& name, bool executable) const;

  OpenFileRequest request_;
  std::string directory_;
  std::vector<Entry> entries_;
  int selected_ = 0;
};

}  // namespace framework
