// Times CDirectoryWalker against GNU find doing the same work, and measures the
// walker's peak memory beside the bytes of the paths it keeps.
//
//   morvel_bench_walk generate DIR        builds the test tree as the new directory DIR
//   morvel_bench_walk compare DIR PATTERN  walker against find on DIR, in rounds
//   morvel_bench_walk memory DIR PATTERN   one walk, with its memory use
//   morvel_bench_walk whole DIR PATTERN MORVEL  the name search through the program's
//                                          script driver against find, fdfind, rg
//
// find is asked for what the walker does: directories whose names hold a period are
// not entered, names are compared ignoring ASCII case, links to directories are
// neither entered nor listed, everything else that is not a directory is a result.
// Only symbolic links are looked at twice (-xtype after -type l), so find makes no
// stat call that the walker does not need either.

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/common/bench_util.h"
#include "engine/directory_walker.h"

extern char** environ;

namespace {

constexpr int kDirectories = 20000;
constexpr int kFilesPerDirectory = 10;
constexpr int kChildrenPerDirectory = 8;

const char* const kExtensions[kFilesPerDirectory] = {".c", ".h",  ".txt", ".cpp", ".C",
                                                     ".o", ".md", "",     ".py",  ".json"};

int CreateAt(int parent, const std::string& name, bool directory) {
  if (directory) {
    if (mkdirat(parent, name.c_str(), 0755) != 0) {
      return -1;
    }
    return openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  }
  int fd = openat(parent, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd >= 0) {
    close(fd);
  }
  return fd;
}

// A breadth-grown tree: each directory holds ten files of mixed extensions and up
// to eight subdirectories; every tenth directory has a period in its name (and is
// therefore skipped by both contestants, together with all below it).
int Generate(const std::string& root) {
  if (mkdir(root.c_str(), 0755) != 0) {
    std::perror(root.c_str());
    return 1;
  }
  std::vector<std::string> directories = {root};
  int made = 1;
  for (std::size_t i = 0; i < directories.size(); ++i) {
    int fd = open(directories[i].c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
      std::perror(directories[i].c_str());
      return 1;
    }
    for (int k = 0; k < kFilesPerDirectory; ++k) {
      std::string name = "file" + std::to_string(i) + "_" + std::to_string(k) + kExtensions[k];
      if (CreateAt(fd, name, false) < 0) {
        std::perror(name.c_str());
        return 1;
      }
    }
    bool periodInName = i % 10 == 9;
    for (int k = 0; k < kChildrenPerDirectory && made < kDirectories && !periodInName; ++k) {
      bool withPeriod = made % 10 == 9;
      std::string name = "dir" + std::to_string(made) + (withPeriod ? ".d" : "");
      int child = CreateAt(fd, name, true);
      if (child < 0) {
        std::perror(name.c_str());
        return 1;
      }
      close(child);
      directories.push_back(directories[i] + "/" + name);
      ++made;
    }
    close(fd);
  }
  std::printf("generated %d directories and %d files in %s\n", made, made * kFilesPerDirectory,
              root.c_str());
  return 0;
}

// The arguments that make find do what the walker does, for PATTERN in DIR.
bench::Command FindCommand(const std::string& directory, const std::string& pattern) {
  return {"find",  directory, "(",      "-name", "*.*", "-type",  "d", "-prune", ")",
          "-o",    "(",       "-iname", pattern, "!",   "-type",  "d", "!",      "(",
          "-type", "l",       "-xtype", "d",     ")",   "-print", ")"};
}

// The peak resident memory of this process so far, in kilobytes. Read from the
// process's own memory map: unlike the resource usage counters, it does not carry
// over the parent's size from before the program was started.
long PeakKilobytes() {
  FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) {
    return -1;
  }
  char line[256];
  long kilobytes = -1;
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::sscanf(line, "VmHWM: %ld", &kilobytes) == 1) {
      break;
    }
  }
  std::fclose(status);
  return kilobytes;
}

// One walk in a fresh process, so that its peak memory is the walker's alone.
int MeasureMemory(const std::string& directory, const std::string& pattern) {
  long before = PeakKilobytes();
  engine::CDirectoryWalker walker(directory, pattern);
  long after = PeakKilobytes();
  std::printf(
      "  memory: paths %zu bytes, stored in %zu bytes; process peak %ld KB, "
      "%ld KB above its peak before the walk\n",
      walker.PathBytes(), walker.StoredBytes(), after, after - before);
  return 0;
}

void RunMemoryMeasurement(const char* self, const std::string& directory,
                          const std::string& pattern) {
  std::fflush(stdout);
  std::vector<std::string> args = {self, "memory", directory, pattern};
  std::vector<char*> argv;
  for (std::string& arg : args) {
    argv.push_back(arg.data());
  }
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawn(&pid, self, nullptr, nullptr, argv.data(), environ) != 0) {
    std::printf("  memory: could not start %s\n", self);
    return;
  }
  int status;
  waitpid(pid, &status, 0);
}

int Compare(const char* self, const std::string& directory, const std::string& pattern) {
  bench::Contest contest("walk " + directory + " for " + pattern + ", in process");
  // Construction walks the tree; reading every path back is what the driver
  // does after, so it is timed as well.
  contest.AddHere("CDirectoryWalker", [&] {
    engine::CDirectoryWalker walker(directory, pattern);
    walker.Rewind();
    long count = 0;
    while (!walker.NextPath().empty())
      ++count;
    return count;
  });
  contest.Add("find", FindCommand(directory, pattern));
  const bool agree = contest.Run();
  RunMemoryMeasurement(self, directory, pattern);
  return agree ? 0 : 2;
}

// The name search as a user runs it: the whole program through its script
// driver against find with the same pruning, fdfind and rg --files on one
// thread (which prune differently, so their counts are only shown).
int Whole(const std::string& directory, const std::string& pattern, const std::string& morvel) {
  const std::string search = bench::SearchScript(directory, pattern, "");
  bench::ScriptDriver driver(morvel, bench::SearchScript(directory, pattern, "", "click 1002\n"));
  bench::Contest contest("name search " + directory + " for " + pattern + ", script driver", false);
  contest.Add("morvel (script driver)", driver.Run(search));
  contest.Add("find", FindCommand(directory, pattern));
  if (bench::HaveProgram("fdfind")) {
    contest.Add("fdfind -j1",
                {"fdfind", "-j1", "-u", "-i", "-g", "-t", "f", "-t", "l", pattern, directory});
  }
  if (bench::HaveProgram("rg")) {
    contest.Add("rg --files -j1",
                {"rg", "--no-config", "--files", "-j1", "-uu", "--iglob", pattern, directory});
  }
  contest.SetTarget("<= 0.6 of find", "find");
  contest.Run();
  std::printf("  (morvel's lines include its dump's window and control lines)\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "generate" && argc == 3) {
    return Generate(argv[2]);
  }
  if (mode == "compare" && argc == 4) {
    return Compare(argv[0], argv[2], argv[3]);
  }
  if (mode == "whole" && argc == 5) {
    return Whole(argv[2], argv[3], argv[4]);
  }
  if (mode == "memory" && argc == 4) {
    return MeasureMemory(argv[2], argv[3]);
  }
  std::fprintf(stderr, "usage: %s generate DIR | compare DIR PATTERN\n", argv[0]);
  return 2;
}
