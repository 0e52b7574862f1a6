// Content scanner benchmarks, each against reference tools run in turn with
// it in the same run (bench/common's rounds):
//   corpus DIR            writes the test-mode corpus (about 1 GB of text files)
//   test DIR              ScanFile test mode over the corpus vs grep -F -l, rg -j1 -F -l
//   list DIR              ScanFile list mode into the results list model vs grep -n -F
//   small TREE            the walk and ScanFile test mode over a tree of many small
//                         files vs grep -rlF, rg -j1 -lF, in this process
//   whole TREE MORVEL     the same content searches through the program's script driver
// The peers' output goes into a pipe whose lines are counted: GNU grep stops at
// the first match when its output is /dev/null.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "bench/common/bench_util.h"
#include "engine/content_scanner.h"
#include "engine/directory_walker.h"
#include "framework/ordered_list.h"

namespace {

constexpr const char* kNeedle = "ConfigurationError";
// In no file of a copy of /usr/include.
constexpr const char* kAbsent = "QuartzXylophoneZebra";
constexpr const char* kIndent = "     ";

// Text that looks like prose or code: words of a fixed vocabulary with
// English-like letter frequencies, lines of 20 to 120 bytes.
class TextMaker {
 public:
  explicit TextMaker(std::uint64_t seed) : random_(seed) {
    const std::string letters =
        "eeeeeeeeeeeettttttttaaaaaaaooooooiiiiiinnnnnnsssssshhhhhhrrrrrr"
        "ddddllllcccuuummmwwffggyyppbbvkjxqz";
    for (int k = 0; k < 4000; ++k) {
      std::string word;
      const std::size_t length = 1 + random_() % 9;
      for (std::size_t n = 0; n < length; ++n) {
        word += letters[random_() % letters.size()];
      }
      if (random_() % 8 == 0) {
        word[0] = static_cast<char>(word[0] - 32);
      }
      words_.push_back(word);
    }
  }

  void AppendLine(std::string& out) {
    const std::size_t length = 20 + random_() % 100;
    const std::size_t start = out.size();
    while (out.size() - start < length) {
      out += words_[random_() % words_.size()];
      out += random_() % 10 == 0 ? ", " : " ";
    }
    out += '\n';
  }

  std::mt19937_64& Random() { return random_; }

 private:
  std::mt19937_64 random_;
  std::vector<std::string> words_;
};

std::vector<std::string> CorpusFiles(const std::string& directory) {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    if (entry.is_regular_file() && entry.path().extension() == ".txt") {
      files.push_back(entry.path().string());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

int MakeCorpus(const std::string& directory) {
  std::filesystem::create_directories(directory);
  TextMaker maker(1);
  std::mt19937_64& random = maker.Random();
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const std::uint64_t total = 1'000'000'000;
  std::uint64_t written = 0;
  int files = 0;
  int withNeedle = 0;
  std::string contents;
  while (written < total) {
    // Sizes from 1 KB to 50 MB, most of them small as in a source tree.
    const double u = unit(random);
    const auto size = static_cast<std::size_t>(1000.0 * std::pow(50'000.0, u * u));
    contents.clear();
    while (contents.size() < size) {
      maker.AppendLine(contents);
    }
    const std::uint64_t kind = random() % 20;
    if (kind < 2 || kind == 2) {
      // One file in ten holds the needle, one in twenty in other capitals.
      const std::string needle = kind == 2 ? "configurationERROR" : kNeedle;
      contents.replace(random() % (contents.size() - needle.size()), needle.size(), needle);
      withNeedle += 1;
    }
    char name[32];
    std::snprintf(name, sizeof name, "/file%05d.txt", files);
    bench::WriteFile(directory + name, contents);
    written += contents.size();
    files += 1;
  }
  std::printf("corpus: %d files, %.0f MB, %d with the needle in some capitals\n", files,
              static_cast<double>(written) / 1e6, withNeedle);
  return 0;
}

int BenchTestMode(const std::string& directory) {
  const std::vector<std::string> files = CorpusFiles(directory);
  if (files.empty()) {
    std::fprintf(stderr, "no corpus in %s\n", directory.c_str());
    return 1;
  }
  int status = 0;
  for (const bool ignoreCase : {false, true}) {
    bench::Command grep = {"grep", "-F", "-l"};
    bench::Command rg = {"rg", "--no-config", "-j1", "-F", "-l"};
    for (bench::Command* command : {&grep, &rg}) {
      if (ignoreCase)
        command->push_back("-i");
      command->push_back("--");
      command->push_back(kNeedle);
      command->insert(command->end(), files.begin(), files.end());
    }
    bench::Contest contest("content test mode, " + std::to_string(files.size()) + " files of 1 GB" +
                           (ignoreCase ? ", Ignore Case" : "") + ", in process");
    contest.AddHere("ScanFile test mode", [&] {
      long matched = 0;
      for (const std::string& path : files)
        matched += engine::ScanFile(engine::StartFolder(), kNeedle, path, engine::ScanMode::Test(),
                                    ignoreCase, kIndent, "", nullptr);
      return matched;
    });
    contest.Add(ignoreCase ? "grep -F -l -i" : "grep -F -l", grep);
    if (bench::HaveProgram("rg"))
      contest.Add(ignoreCase ? "rg -j1 -F -l -i" : "rg -j1 -F -l", rg);
    if (!contest.Run())
      status = 1;
  }
  return status;
}

// One entry per file line the way the results list shows them: file lines
// sort by their path, content lines travel with the file line above them.
std::optional<std::string_view> FileLineKey(std::string_view text) {
  if (text.starts_with("+ ") || text.starts_with("- ")) {
    return text.substr(2);
  }
  if (text.starts_with(kIndent)) {
    return std::nullopt;
  }
  return text;
}

int BenchListMode(const std::string& directory) {
  const std::string path = directory + "/matches.txt";
  if (!std::filesystem::exists(path)) {
    // 100 MB of text lines, 100,000 of them spread evenly holding the needle.
    TextMaker maker(2);
    std::vector<std::string> lines;
    std::size_t bytes = 0;
    while (bytes < 100'000'000) {
      std::string line;
      maker.AppendLine(line);
      bytes += line.size();
      lines.push_back(std::move(line));
    }
    std::string contents;
    contents.reserve(bytes + 100'000 * (std::strlen(kNeedle) + 1));
    const std::size_t matching = 100'000;
    for (std::size_t k = 0; k < lines.size(); ++k) {
      if ((k + 1) * matching / lines.size() != k * matching / lines.size()) {
        lines[k].insert(lines[k].size() - 1, std::string(" ") + kNeedle);
      }
      contents += lines[k];
    }
    bench::WriteFile(path, contents);
  }
  bench::Contest contest("content list mode, 100 MB file, 100,000 matches, in process");
  const auto listInto = [&path](std::size_t viewBytes) {
    framework::OrderedList list;
    list.SetSortKey(FileLineKey);
    int index = list.AddSorted("- " + path);
    const int first = index + 1;
    engine::ScanFile(
        engine::StartFolder(), kNeedle, path, engine::ScanMode::ListMatches(), false, kIndent, ".",
        [&](std::string_view entry) { list.Insert(++index, entry); }, viewBytes);
    return static_cast<long>(index - first + 1);
  };
  contest.AddHere("ScanFile list mode into the list",
                  [&listInto] { return listInto(engine::kDefaultViewBytes); });
  // The same with the file read block by block rather than mapped.
  contest.AddVariant("the same, the file read",
                     [&listInto] { return listInto(std::numeric_limits<std::size_t>::max()); });
  contest.Add("grep -n -F", {"grep", "-n", "-F", "--", kNeedle, path});
  if (bench::HaveProgram("rg"))
    contest.Add("rg -j1 -n -F", {"rg", "--no-config", "-j1", "-n", "-F", "--", kNeedle, path});
  return contest.Run() ? 0 : 1;
}

struct Needle {
  const char* name;
  const char* text;
  bool ignoreCase;
};

const Needle kNeedles[] = {
    {"absent string", kAbsent, false},
    {"int", "int", false},
    {"int, Ignore Case", "int", true},
};

bench::Command Peer(const char* program, const Needle& needle, const std::string& tree) {
  bench::Command command = program == std::string_view("grep")
                               ? bench::Command{"grep", "-r", "-l", "-F"}
                               : bench::Command{"rg", "--no-config", "-j1", "-l", "-F"};
  if (needle.ignoreCase)
    command.push_back("-i");
  command.insert(command.end(), {"--", needle.text, tree});
  return command;
}

void AddPeers(bench::Contest& contest, const Needle& needle, const std::string& tree) {
  contest.Add(needle.ignoreCase ? "grep -rliF" : "grep -rlF", Peer("grep", needle, tree));
  if (bench::HaveProgram("rg"))
    contest.Add(needle.ignoreCase ? "rg -j1 -liF" : "rg -j1 -lF", Peer("rg", needle, tree));
}

// Many small files, where the costs of each file count: the walk and the scans
// in this process.
int BenchSmallFiles(const std::string& tree) {
  int status = 0;
  for (const Needle& needle : kNeedles) {
    bench::Contest contest(std::string("content, ") + needle.name +
                           ", many small files, in process");
    contest.AddHere("walk + ScanFile test mode", [&] {
      const engine::StartFolder folder(tree);
      engine::CDirectoryWalker walker(folder, "*");
      walker.Rewind();
      long matched = 0;
      for (std::string path = walker.NextPath(); !path.empty(); path = walker.NextPath())
        matched += engine::ScanFile(folder, needle.text, path, engine::ScanMode::Test(),
                                    needle.ignoreCase, kIndent, "", nullptr) != 0;
      return matched;
    });
    AddPeers(contest, needle, tree);
    if (!contest.Run())
      status = 1;
  }
  return status;
}

// The same searches as a user runs them, through the program's script driver.
int BenchWhole(const std::string& tree, const std::string& morvel) {
  for (const Needle& needle : kNeedles) {
    const std::string search = bench::SearchScript(tree, "*", needle.text);
    // A returning user whose store holds the check boxes this search wants.
    bench::ScriptDriver driver(
        morvel,
        bench::SearchScript(tree, "*", needle.text,
                            needle.ignoreCase ? "click 1002\nclick 1006\n" : "click 1002\n"));
    bench::Contest contest(
        std::string("content, ") + needle.name + ", many small files, script driver", false);
    contest.Add("morvel (script driver)", driver.Run(search));
    AddPeers(contest, needle, tree);
    contest.SetTarget("<= 0.9 of rg -j1", needle.ignoreCase ? "rg -j1 -liF" : "rg -j1 -lF");
    contest.Run();
  }
  std::printf("  (morvel's lines include its dump's window and control lines)\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view command = argc > 1 ? argv[1] : "";
  if (argc == 3 && command == "corpus")
    return MakeCorpus(argv[2]);
  if (argc == 3 && command == "test")
    return BenchTestMode(argv[2]);
  if (argc == 3 && command == "list")
    return BenchListMode(argv[2]);
  if (argc == 3 && command == "small")
    return BenchSmallFiles(argv[2]);
  if (argc == 4 && command == "whole")
    return BenchWhole(argv[2], argv[3]);
  std::fprintf(stderr, "usage: %s corpus|test|list|small DIR | whole TREE MORVEL\n", argv[0]);
  return 2;
}
