// A million sorted adds to the results list model against sort -f on the
// same lines, in walk order and in random order; each contestant runs in its
// own process, so its peak memory is its own.
//   morvel_bench_list tree DIR          builds a tree of 1,000,000 empty files as DIR
//   morvel_bench_list paths TREE OUT    writes TREE's files in walk order (OUT.walk)
//                                       and shuffled (OUT.random)
//   morvel_bench_list adds FILE         sorted adds of FILE's lines, as file lines
//   morvel_bench_list compare FILE...   rounds of adds against sort -f
//   morvel_bench_list whole TREE MORVEL  a search listing every file of TREE in the
//                                       program through its script driver, against
//                                       find | sort -f
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "bench/common/bench_util.h"
#include "engine/directory_walker.h"
#include "framework/ordered_list.h"

namespace {

constexpr int kTopDirectories = 100;
constexpr int kSubdirectories = 100;
constexpr int kFilesPerDirectory = 100;

// As the results list keys its lines: file lines sort by their path.
std::optional<std::string_view> FileLineKey(std::string_view text) {
  if (text.starts_with("+ ") || text.starts_with("- "))
    return text.substr(2);
  return std::nullopt;
}

int MakeTree(const std::string& root) {
  static const char* const kNames[] = {"main.c",  "util.h",   "README",    "Makefile",  "data.json",
                                       "test.py", "index.md", "image.PNG", "notes.txt", "lib.so"};
  std::mt19937 random(5);
  for (int top = 0; top < kTopDirectories; ++top) {
    for (int sub = 0; sub < kSubdirectories; ++sub) {
      const std::string directory =
          root + "/project" + std::to_string(top) + "/Module_" + std::to_string(random() % 100000);
      if (!bench::MakeDirectories(directory))
        return 1;
      for (int file = 0; file < kFilesPerDirectory; ++file) {
        const std::string name = directory + "/" + std::to_string(random() % 1000) + "_" +
                                 std::to_string(file) + kNames[file % 10];
        const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) {
          std::perror(name.c_str());
          return 1;
        }
        close(fd);
      }
    }
  }
  return 0;
}

int WritePaths(const std::string& tree, const std::string& out) {
  std::vector<std::string> paths;
  {
    engine::CDirectoryWalker walker(tree, "*");
    walker.Rewind();
    for (std::string path = walker.NextPath(); !path.empty(); path = walker.NextPath())
      paths.push_back(std::move(path));
  }
  auto write = [&](const std::string& name) {
    std::ofstream file(name, std::ios::binary);
    for (const std::string& path : paths)
      file << path << '\n';
    return static_cast<bool>(file);
  };
  if (!write(out + ".walk"))
    return 1;
  std::mt19937_64 random(3);
  std::shuffle(paths.begin(), paths.end(), random);
  return write(out + ".random") ? 0 : 1;
}

// Reads the lines one at a time, so that the process holds the list and little else.
int Adds(const std::string& input) {
  std::ifstream in(input, std::ios::binary);
  framework::OrderedList list;
  list.SetSortKey(FileLineKey);
  // As the results list box adds a line to a sorted list.
  for (std::string line; std::getline(in, line);) {
    std::string text = "+ " + line;
    list.Insert(list.SortedIndexFor(text), std::move(text));
  }
  // Written out as sort writes its lines.
  for (int i = 0; i < list.Count(); ++i) {
    const std::string_view text = list.Text(i);
    std::fwrite(text.data() + 2, 1, text.size() - 2, stdout);
    std::fputc('\n', stdout);
  }
  return 0;
}

int Compare(const char* self, const std::vector<std::string>& inputs) {
  int status = 0;
  for (const std::string& input : inputs) {
    const std::string order = input.substr(input.rfind('.') + 1);
    bench::Contest contest("list: 1,000,000 sorted adds, " + order + " order");
    contest.Add("OrderedList", {self, "adds", input});
    contest.Add("sort -f", {"sort", "-f", input});
    contest.Add("sort -f --parallel=1", {"sort", "-f", "--parallel=1", input});
    contest.ShowMemory();
    if (!contest.Run())
      status = 1;
  }
  return status;
}

// Every file of the tree found and listed sorted, by the whole program.
int Whole(const std::string& tree, const std::string& morvel) {
  const std::string search = bench::SearchScript(tree, "*", "");
  // A returning user: the store already holds Search Subdirectories checked.
  bench::ScriptDriver driver(morvel, bench::SearchScript(tree, "*", "", "click 1002\n"));
  bench::Contest contest("list: 1,000,000 files sorted, script driver", false);
  contest.Add("morvel (script driver)", driver.Run(search));
  contest.Add("find | LC_ALL=C sort -f",
              bench::Invocation{{{"find",   tree, "(", "-name",  "*.*", "-type", "d", "-prune", ")",
                                  "-o",     "(",  "!", "-type",  "d",   "!",     "(", "-type",  "l",
                                  "-xtype", "d",  ")", "-print", ")"},
                                 {"sort", "-f"}},
                                "",
                                {}});
  contest.ShowMemory();
  contest.SetTarget("<= 1.0 (memory <= 1.5)");
  contest.Run();
  // The program's dump holds a line per window and control besides the files.
  std::printf("  (line counts differ by the dump's window and control lines)\n");
  // Reading a pipe, sort does not know the input's size: it sorts in a small
  // buffer and merges runs from temporary files, so its peak stays low.
  std::printf("  (sort spills to temporary files when reading a pipe)\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "tree" && argc == 3)
    return MakeTree(argv[2]);
  if (mode == "paths" && argc == 4)
    return WritePaths(argv[2], argv[3]);
  if (mode == "adds" && argc == 3)
    return Adds(argv[2]);
  if (mode == "whole" && argc == 4)
    return Whole(argv[2], argv[3]);
  if (mode == "compare" && argc >= 3)
    return Compare(argv[0], std::vector<std::string>(argv + 2, argv + argc));
  std::fprintf(stderr, "usage: %s tree DIR | paths TREE OUT | adds FILE | compare FILE...\n",
               argv[0]);
  return 2;
}
