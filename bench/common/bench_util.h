#pragma once
// What every benchmark shares: running a tool as its own process (or a
// pipeline of them) in the C locale and measuring it, and contests that take
// turns between Morvel and its peers over several rounds and report medians.

#include <functional>
#include <string>
#include <vector>

namespace bench {

using Command = std::vector<std::string>;

// One run of a contestant.
struct Sample {
  double seconds = 0;  // elapsed
  double cpu = 0;      // user + system, of every process of a pipeline
  long peakKb = -1;    // the largest peak resident size among its processes
  long lines = 0;      // lines written to standard output
};

struct Invocation {
  // Commands joined by pipes, the first reading `input` (a file; empty for
  // none), the last writing into a pipe whose lines are counted.
  std::vector<Command> pipeline;
  std::string input;
  // Extra NAME=VALUE settings of the environment, on top of LC_ALL=C.
  std::vector<std::string> environment;
};

Sample Measure(const Invocation& run);
// Times work done in this process; its lines are what it returns.
Sample MeasureHere(const std::function<long()>& work);

// The rounds each contest takes: MORVEL_BENCH_ROUNDS, at least 5.
int Rounds();

// Morvel's contestant first, then its peers. Run() warms everything once,
// then lets all contestants take turns, Rounds() times, prints each one's
// median with min and max, checks that their line counts agree (when asked),
// and records the ratio of Morvel's median to the best peer's median in the
// table that bench/run prints at the end.
class Contest {
 public:
  explicit Contest(std::string job, bool compareLines = true);
  void Add(std::string name, Invocation run);
  void Add(std::string name, Command command) {
    Add(std::move(name), Invocation{{std::move(command)}, {}, {}});
  }
  void AddHere(std::string name, std::function<long()> work);
  // Another way of Morvel's own, shown beside the first but not a peer.
  void AddVariant(std::string name, std::function<long()> work);
  // Also compare peak memory (whole-process contestants only).
  void ShowMemory() { showMemory_ = true; }
  // The target for the ratio, shown in the table ("" for none); the table's
  // ratio is then taken against the peer named `against` rather than the best.
  void SetTarget(std::string target, std::string against = "") {
    target_ = std::move(target);
    against_ = std::move(against);
  }
  // False when the contestants disagree on their line counts.
  bool Run();

 private:
  struct Entry {
    std::string name;
    bench::Invocation run;
    std::function<long()> work;
    std::vector<Sample> samples;
    bool peer = true;
  };
  std::string job_;
  bool compareLines_;
  bool showMemory_ = false;
  std::string target_;
  std::string against_;
  std::vector<Entry> entries_;
};

// Appends one line to the table of ratios (MORVEL_BENCH_TABLE names its file).
void RecordRatio(const std::string& job, double ours, const std::string& peer, double theirs,
                 const std::string& target = "");

// The whole program run through its script driver, as a returning user: a
// settings store of its own (a temporary XDG_CONFIG_HOME, removed again)
// that a first, unmeasured script has already written.
class ScriptDriver {
 public:
  // `seed` runs once at once; it may set check boxes that later scripts keep.
  ScriptDriver(std::string morvel, const std::string& seed);
  ~ScriptDriver();
  ScriptDriver(const ScriptDriver&) = delete;
  ScriptDriver& operator=(const ScriptDriver&) = delete;
  // A run of the program reading `script` as its input.
  Invocation Run(const std::string& script);

 private:
  std::string morvel_;
  std::string settings_;
  int scripts_ = 0;
};

// The script of one search that runs to its end (the virtual clock runs the
// ticks out), dumps the windows and closes them: DIRECTORY, PATTERNS and
// TEXT as typed, then `toggles` (check boxes clicked before the search), and
// `after` (commands run after the search, before the dump).
std::string SearchScript(const std::string& directory, const std::string& patterns,
                         const std::string& text, const std::string& toggles = "",
                         const std::string& after = "");

// Writes a file whole; false on failure.
bool WriteFile(const std::string& path, const std::string& contents);
bool MakeDirectories(const std::string& path);
bool HaveProgram(const std::string& name);

// The median of values (sorted copy); and min and max.
double Median(std::vector<double> values);

}  // namespace bench
