// Runs a whole search through CListDialog and its 20 ms timer on a real
// clock, and compares the elapsed time with the least the design allows: one
// tick per file plus the tick that finds the patterns used up, each 20 ms
// after the previous one, plus the walk and the scans, measured alone. The
// searches and the empty ticks take turns over several rounds.
//   morvel_bench_driver                 the search on a real clock
//   morvel_bench_driver startup MORVEL  start-up of the script front end to its exit
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bench/common/bench_util.h"
#include "engine/content_scanner.h"
#include "engine/directory_walker.h"
#include "engine/search.h"
#include "framework/app.h"
#include "framework/backend.h"
#include "framework/timers.h"
#include "framework/window.h"
#include "res/resource.h"
#include "results/list_dialog.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kDirectories = 3;
constexpr int kFilesPerDirectory = 100;
constexpr int kFiles = kDirectories * kFilesPerDirectory;
constexpr double kAllowedOverheadPercent = 5.0;
const char* const kNeedle = "needle";

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A backend on the real clock: the modal loop sleeps until the next timer is
// due and fires it, and closes the dialog once its search has finished (the
// STOP button is gone).
class RealClockBackend : public framework::Backend {
 public:
  void WindowCreated(framework::Window&) override {}
  void WindowDestroyed(framework::Window&) override {}
  void WindowChanged(framework::Window&) override {}
  void ControlChanged(framework::Control&) override {}
  void ListRowsInserted(framework::ListBox&, int, int) override {}
  void ListRowsRemoved(framework::ListBox&, int, int) override {}

  void RunModalLoop(framework::Window& window, const std::function<bool()>& finished) override {
    while (!finished()) {
      framework::Control* stop = window.Find(res::IDC_STOP);
      if (stop && stop->IsDestroyed()) {
        if (auto* list = dynamic_cast<framework::ListBox*>(window.Find(res::IDC_RESULTS_LIST)))
          listed_ = list->GetCount();
        window.Events()->OnCloseRequest();
        continue;
      }
      std::optional<std::int64_t> due = framework::NextTimerDue();
      if (!due) {
        std::fprintf(stderr, "the search stopped without finishing\n");
        window.Events()->OnCloseRequest();
        continue;
      }
      std::this_thread::sleep_until(start_ + std::chrono::milliseconds(*due));
      framework::FireDueTimers(NowMs());
    }
  }
  std::optional<std::string> RunOpenFileDialog(framework::Window&,
                                               const framework::OpenFileRequest&) override {
    return std::nullopt;
  }
  // Whole milliseconds, as the timers take them: a tick that starts on the
  // due millisecond and takes less than one sets the next 20 ms on.
  std::int64_t NowMs() override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start_).count();
  }
  // The lines in the results list when the search finished.
  int Listed() const { return listed_; }

 private:
  int listed_ = -1;
  Clock::time_point start_ = Clock::now();
};

// 300 files of about 4 KB in three directories; every other one holds the
// needle near its end, so half the scans read the whole file.
std::string MakeTree() {
  char pattern[] = "/tmp/morveldriverXXXXXX";
  if (!mkdtemp(pattern)) {
    std::perror("mkdtemp");
    std::exit(2);
  }
  std::string root = pattern;
  std::string filler;
  for (int line = 0; line < 80; ++line)
    filler += "line " + std::to_string(line) + " of some ordinary text in a file\n";
  for (int d = 0; d < kDirectories; ++d) {
    std::string directory = root + "/dir" + std::to_string(d);
    std::filesystem::create_directories(directory);
    for (int f = 0; f < kFilesPerDirectory; ++f) {
      std::ofstream file(directory + "/file" + std::to_string(f) + ".c", std::ios::binary);
      file << filler << ((f % 2 == 0) ? kNeedle : "haystack") << "\n";
    }
  }
  return root;
}

struct Alone {
  double walkMs = 0;
  double scanMs = 0;
  int files = 0;
  int matching = 0;
};

Alone MeasureAlone(const std::string& root) {
  Alone alone;
  Clock::time_point start = Clock::now();
  const engine::StartFolder folder(root);
  engine::CDirectoryWalker walker(folder, "*.c", true);
  walker.Rewind();
  alone.walkMs = MsSince(start);
  const std::string contentIndent = "     ";
  for (std::string path = walker.NextPath(); !path.empty(); path = walker.NextPath()) {
    start = Clock::now();
    int found = engine::ScanFile(folder, kNeedle, path, engine::ScanMode::Test(), false,
                                 contentIndent, "", [](std::string_view) {});
    alone.scanMs += MsSince(start);
    ++alone.files;
    alone.matching += found != 0;
  }
  return alone;
}

// The same ticks with nothing in them: each sleep ends on a whole
// millisecond 20 ms after the millisecond in which the previous one ended,
// just as the loop above sets and fires the timer. What this takes beyond
// ticks x 20 ms is the system's wake-up latency, which no driver can avoid.
double EmptyTicksMs(int ticks) {
  Clock::time_point start = Clock::now();
  for (int tick = 0; tick < ticks; ++tick) {
    auto now = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    std::this_thread::sleep_until(start + now +
                                  std::chrono::milliseconds(engine::kSearchTimerPeriodMs));
  }
  return MsSince(start);
}

}  // namespace

// Start-up of the script front end of a returning user to its exit: the
// criteria window closed at once. `true` shows what starting any process costs.
int StartUp(const std::string& morvel) {
  bench::ScriptDriver driver(morvel,
                             bench::SearchScript("/usr/include", "*.h", "", "click 1002\n"));
  bench::Contest contest("start-up of the script front end to its exit", false);
  contest.Add("morvel (script driver)", driver.Run("key escape\n"));
  contest.Add("true", {"true"});
  contest.SetTarget("Morvel < 5 ms");
  contest.Run();
  return 0;
}

int main(int argc, char** argv) {
  if (argc == 3 && std::string_view(argv[1]) == "startup")
    return StartUp(argv[2]);
  framework::CWinApp application("morvel_bench_driver");
  RealClockBackend backend;
  framework::SetCurrentBackend(&backend);

  std::string root = MakeTree();
  // Warm the page cache the same way for both measurements.
  MeasureAlone(root);
  Alone alone = MeasureAlone(root);

  // One tick per file, and one that finds the pattern used up.
  const int ticks = alone.files + 1;
  const double workMs = alone.walkMs + alone.scanMs;
  std::vector<double> searches, references;
  bool listedAll = true;
  const int rounds = bench::Rounds();
  for (int round = 0; round < rounds; ++round) {
    // Taking turns, so that a change in the machine's load meets both.
    const bool ticksFirst = round % 2 == 0;
    if (ticksFirst)
      references.push_back(EmptyTicksMs(ticks) + workMs);
    const Clock::time_point start = Clock::now();
    {
      CListDialog dialog(root, "*.c", kNeedle, 1, 0);
      dialog.DoModal();
    }
    searches.push_back(MsSince(start));
    listedAll = listedAll && backend.Listed() == alone.matching;
    if (!ticksFirst)
      references.push_back(EmptyTicksMs(ticks) + workMs);
  }
  std::filesystem::remove_all(root);
  framework::SetCurrentBackend(nullptr);

  const double floorMs = ticks * double(engine::kSearchTimerPeriodMs) + workMs;
  const double elapsedMs = bench::Median(searches);
  const double referenceMs = bench::Median(references);
  const double overheadPercent = 100.0 * (elapsedMs - referenceMs) / referenceMs;
  std::printf("driver: %d files (%d matching), %d ticks of %u ms (%d rounds: median [min - max])\n",
              alone.files, alone.matching, ticks, engine::kSearchTimerPeriodMs, rounds);
  std::printf("  walk alone %.1f ms, scans alone %.1f ms\n", alone.walkMs, alone.scanMs);
  std::printf("  design floor %.1f ms (ticks x 20 ms + walk + scans)\n", floorMs);
  std::printf("  empty ticks on this machine + walk + scans = reference %.1f ms [%.1f - %.1f]\n",
              referenceMs, *std::min_element(references.begin(), references.end()),
              *std::max_element(references.begin(), references.end()));
  std::printf(
      "  search through the driver %.1f ms [%.1f - %.1f]: %.4f x the floor, %.4f x the reference\n",
      elapsedMs, *std::min_element(searches.begin(), searches.end()),
      *std::max_element(searches.begin(), searches.end()), elapsedMs / floorMs,
      elapsedMs / referenceMs);
  bench::RecordRatio("driver: search of 300 files on a real clock (elapsed ms)", elapsedMs,
                     "empty ticks + walk + scans", referenceMs, "overhead reported only");
  if (alone.files != kFiles || !listedAll) {
    std::printf("  FAIL: %d lines listed for %d matching files of %d\n", backend.Listed(),
                alone.matching, kFiles);
    return 1;
  }
  // Wake-ups late by a millisecond or more come and go with the machine's
  // load, so the overhead is reported, not judged.
  std::printf(
      "  tick overhead %+.2f%% of the reference (%.0f%% or less expected on a quiet "
      "machine)\n",
      overheadPercent, kAllowedOverheadPercent);
  return 0;
}
