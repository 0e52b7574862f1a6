// Runs checks as a user whom file permissions bind, also when the suite runs
// as root (as in CI), so permission tests never need to be skipped.
#pragma once

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

namespace testing_support {

// As root the checks run in a child process that has become "nobody", given
// `folder` and everything in it first; the child's failures are printed there
// and fail the test here. Any other user runs them in place.
inline void RunUnprivileged(const std::string& folder, const std::function<void()>& checks) {
  if (::geteuid() != 0) {
    checks();
    return;
  }
  const struct passwd* nobody = ::getpwnam("nobody");
  const uid_t uid = nobody ? nobody->pw_uid : 65534;
  const gid_t gid = nobody ? nobody->pw_gid : 65534;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    ASSERT_EQ(::lchown(entry.path().c_str(), uid, gid), 0) << entry.path();
  }
  ASSERT_EQ(::chown(folder.c_str(), uid, gid), 0);
  std::fflush(nullptr);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) {
      std::fputs("cannot become an unprivileged user\n", stderr);
      ::_exit(2);
    }
    checks();
    std::fflush(nullptr);
    ::_exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the unprivileged checks failed, status " << status;
}

}  // namespace testing_support
