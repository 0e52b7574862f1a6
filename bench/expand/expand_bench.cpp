// Expanding a large file in the results dialog, against grep -n -F finding
// the same lines in the same file, measured in the same run:
//   morvel_bench_expand generate DIR   writes DIR: 10,000 small matching files
//                                      and one of 100 MB with 100,000 matching lines
//   morvel_bench_expand compare DIR    searches DIR in the real results dialog,
//                                      then times Expand and Contract of the large
//                                      file in rounds with grep -nF and rg -j1 -n
//   morvel_bench_expand whole DIR MORVEL  Expand of DIR's only file through the
//                                      program's script driver, against the same
//
// The dialog runs through the framework on a minimal backend that only
// dispatches timers and sends the user's actions through framework/user_input.h,
// so the time is that of the real handler on the real list model.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench/common/bench_util.h"
#include "framework/app.h"
#include "framework/backend.h"
#include "framework/timers.h"
#include "framework/user_input.h"
#include "framework/window.h"
#include "res/resource.h"
#include "results/list_dialog.h"

namespace {

constexpr const char* kNeedle = "QuartzXylophone";
constexpr const char* kLargeName = "m-large.txt";
constexpr int kSmallFiles = 10'000;
constexpr int kLargeLines = 1'000'000;
constexpr std::size_t kLineBytes = 100;  // 100 MB in all
constexpr int kMatchEvery = 10;          // 100,000 matching lines

int Generate(const std::string& directory) {
  std::filesystem::create_directories(directory);
  for (int i = 0; i < kSmallFiles; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/f%05d.txt", i);
    std::ofstream(directory + name) << "a line\nthe " << kNeedle << " here\n";
  }
  // Lines of exactly 100 bytes from a few words that cannot form the needle.
  const char* const words[] = {"alpha",   "bravo", "charlie", "delta", "echo",
                               "foxtrot", "golf",  "hotel",   "india", "juliet"};
  std::ofstream large(directory + "/" + kLargeName, std::ios::binary);
  std::string line;
  unsigned state = 12345;
  for (int n = 1; n <= kLargeLines; ++n) {
    line.clear();
    const bool match = n % kMatchEvery == 0;
    const std::size_t textBytes = kLineBytes - 1 - (match ? std::strlen(kNeedle) + 1 : 0);
    while (line.size() < textBytes) {
      state = state * 1103515245u + 12345u;
      line += words[(state >> 16) % 10];
      line += ' ';
    }
    line.resize(textBytes);
    if (match) {
      line += ' ';
      line += kNeedle;
    }
    line += '\n';
    large << line;
  }
  return large ? 0 : 1;
}

// The peers finding the needle's lines in the large file, numbered.
void AddPeers(bench::Contest& contest, const std::string& large) {
  contest.Add("grep -nF", {"grep", "-n", "-F", "--", kNeedle, large});
  if (bench::HaveProgram("rg"))
    contest.Add("rg -j1 -n", {"rg", "--no-config", "-j1", "-n", "-F", "--", kNeedle, large});
}

struct ExpandResult {
  int fileLines = 0;
  bool sound = false;
  bool contractedBack = false;
};

// Enough of a backend to run a modal dialog without a screen: the virtual
// clock jumps to each due timer, and `script` plays the user once the
// dialog's modal loop has started.
class BenchBackend : public framework::Backend {
 public:
  explicit BenchBackend(std::function<void(framework::Window&)> script)
      : script_(std::move(script)) {}

  void WindowCreated(framework::Window&) override {}
  void WindowDestroyed(framework::Window&) override {}
  void WindowChanged(framework::Window&) override {}
  void ControlChanged(framework::Control&) override {}
  void ListRowsInserted(framework::ListBox&, int, int) override {}
  void ListRowsRemoved(framework::ListBox&, int, int) override {}

  void RunModalLoop(framework::Window& window, const std::function<bool()>& finished) override {
    script_(window);
    while (!finished()) {
      // Nothing else could end the loop: ask for the window to close.
      framework::user::RequestClose(window);
    }
  }
  std::optional<std::string> RunOpenFileDialog(framework::Window&,
                                               const framework::OpenFileRequest&) override {
    return std::nullopt;
  }
  std::int64_t NowMs() override { return now_; }

  // Fires the timers until none is set: the search runs to its end.
  void RunTimersOut() {
    while (auto due = framework::NextTimerDue()) {
      now_ = std::max(now_, *due);
      framework::FireDueTimers(now_);
    }
  }

 private:
  std::function<void(framework::Window&)> script_;
  std::int64_t now_ = 0;
};

class BenchApp : public framework::CWinApp {
 public:
  // No registry key: settings take their defaults and nothing is written.
  bool InitInstance() override {
    CListDialog dialog(directory, "*.txt", kNeedle, 0, 0);
    dialog.DoModal();
    return false;
  }
  std::string directory;
};

BenchApp theApp;

// Searches the directory in the real results dialog, then lets Expand and
// Contract of the large file take turns with the peers.
ExpandResult RunExpand(const std::string& directory) {
  ExpandResult result;
  const std::string large = directory + "/" + kLargeName;
  const std::string largeLine = "+ " + large;
  BenchBackend* backendPointer = nullptr;
  BenchBackend backend([&](framework::Window& window) {
    backendPointer->RunTimersOut();
    auto* list = dynamic_cast<framework::ListBox*>(window.Find(res::IDC_RESULTS_LIST));
    framework::Control* expand = window.Find(res::IDC_EXPAND);
    if (!list || !expand)
      return;
    result.fileLines = list->GetCount();
    int index = -1;
    for (int i = 0; i < list->GetCount(); ++i) {
      if (list->ItemText(i) == largeLine) {
        index = i;
        break;
      }
    }
    if (index < 0)
      return;
    framework::user::Select(*list, index);
    bench::Contest contest("Expand, 100 MB file, 100,000 matching lines, in process");
    result.contractedBack = true;
    contest.AddHere("Expand + Contract (results dialog)", [&] {
      framework::user::Click(*expand);
      const long matches = list->GetCount() - result.fileLines;
      framework::user::Click(*expand);
      result.contractedBack = result.contractedBack && list->GetCount() == result.fileLines &&
                              list->GetCurSel() == index && list->ItemText(index) == largeLine;
      return matches;
    });
    AddPeers(contest, large);
    result.sound = contest.Run();
  });
  backendPointer = &backend;
  theApp.directory = directory;
  framework::RunApplication(backend);
  return result;
}

int Compare(const std::string& directory) {
  const ExpandResult expand = RunExpand(directory);
  if (!expand.contractedBack)
    std::printf("  LIST NOT RESTORED by Contract\n");
  if (expand.fileLines != kSmallFiles + 1)
    std::printf("  %d file lines listed, %d expected\n", expand.fileLines, kSmallFiles + 1);
  return expand.sound && expand.contractedBack && expand.fileLines == kSmallFiles + 1 ? 0 : 2;
}

// Expand as a user runs it: the whole program through its script driver
// searches a folder holding only the large file, expands it and dumps the list.
int Whole(const std::string& directory, const std::string& morvel) {
  const std::string search =
      bench::SearchScript(directory, "*.txt", kNeedle, "", "select 1005 0\nclick 4\n");
  bench::ScriptDriver driver(morvel, search);
  bench::Contest contest("Expand, 100 MB file, 100,000 matching lines, script driver", false);
  contest.Add("morvel (script driver)", driver.Run(search));
  AddPeers(contest, directory + "/" + kLargeName);
  contest.SetTarget("<= 1.0 of rg -j1 -n", "rg -j1 -n");
  contest.Run();
  std::printf("  (morvel's lines include its dump's window and control lines)\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "generate" && argc == 3)
    return Generate(argv[2]);
  if (mode == "compare" && argc == 3)
    return Compare(argv[2]);
  if (mode == "whole" && argc == 4)
    return Whole(argv[2], argv[3]);
  std::fprintf(stderr, "usage: %s generate DIR | compare DIR | whole DIR MORVEL\n", argv[0]);
  return 2;
}
