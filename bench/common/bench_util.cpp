/*
 * Runs external tools as child processes, alone or as a pipeline, in the C locale, and measures
 * elapsed time, CPU time, peak resident size and the lines they write. It can also time work done
 * inside this process. Contest holds Morvel's entry first and its peers after it. Its Run warms
 * every entry once, measures them in turns over several rounds, prints medians and writes ratios
 * through RecordRatio. ScriptDriver keeps a temporary settings directory; its constructor runs the
 * seed script once, and each later Run writes a numbered script file and returns an Invocation
 * that reads it.
 */
#include "bench/common/bench_util.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>

// The caller's environment, read by Environment to build the children's environment.
extern char** environ;

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Seconds and microseconds are summed separately, so a carry is never lost: 1 s 600000 µs user
// plus 0 s 500000 µs system gives 1 + 1.1 = 2.1.
double CpuSeconds(const rusage& usage) {
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The caller's environment without its locale, in the C locale, plus extra.
std::vector<std::string> Environment(const std::vector<std::string>& extra) {
  // LC_ALL=C comes first, and every caller LC_* or LANG* entry is dropped. Any caller variable
  // that `extra` also names is skipped, so only extra's value remains: with extra {"HOME=/x"}, the
  // caller's HOME is left out.
  std::vector<std::string> environment = {"LC_ALL=C"};
  for (char** variable = environ; *variable != nullptr; ++variable) {
    const std::string_view entry = *variable;
    if (entry.starts_with("LC_") || entry.starts_with("LANG"))
      continue;
    // An entry without '=' makes find return npos, so the whole entry is the name.
    const std::string_view name = entry.substr(0, entry.find('='));
    const bool overridden = std::any_of(extra.begin(), extra.end(), [&](const std::string& e) {
      return std::string_view(e).substr(0, e.find('=')) == name;
    });
    if (!overridden)
      environment.emplace_back(entry);
  }
  environment.insert(environment.end(), extra.begin(), extra.end());
  return environment;
}

// The pointers point into the strings' own buffers, so they are valid only while `strings` lives
// unchanged. The trailing nullptr ends the array as posix_spawn's argv and envp require.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings)
    pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// `values` must not be empty, because min_element and max_element are dereferenced. Rounds() keeps
// every entry at five samples or more.
void Stats(const std::vector<double>& values, double& low, double& middle, double& high) {
  low = *std::min_element(values.begin(), values.end());
  high = *std::max_element(values.begin(), values.end());
  middle = Median(values);
}

}  // namespace

// An even count averages the middle two: {3, 1, 4, 2} sorts to {1, 2, 3, 4} and gives 2.5. An
// empty input gives 0.
double Median(std::vector<double> values) {
  if (values.empty())
    return 0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

Sample Measure(const Invocation& run) {
  std::vector<std::string> environment = Environment(run.environment);
  std::vector<char*> envp = Pointers(environment);
  Sample sample;
  std::vector<pid_t> children;
  int output[2];
  // The parent reads the last process's output from this pipe. O_CLOEXEC keeps the pipe ends out
  // of the children except where dup2 places them.
  if (pipe2(output, O_CLOEXEC) != 0) {
    std::perror("pipe");
    std::exit(2);
  }
  // The clock starts before the first spawn and stops after the last child is reaped, so start-up
  // and exit count.
  const Clock::time_point start = Clock::now();
  int previous = -1;  // the read end the next process takes as its input
  for (std::size_t k = 0; k < run.pipeline.size(); ++k) {
    const bool last = k + 1 == run.pipeline.size();
    int link[2] = {-1, -1};
    // The link joins this process's stdout to the next process's stdin. The last process needs
    // none.
    if (!last && pipe2(link, O_CLOEXEC) != 0) {
      std::perror("pipe");
      std::exit(2);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (previous >= 0)
      posix_spawn_file_actions_adddup2(&actions, previous, STDIN_FILENO);
    else if (!run.input.empty())
      posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, run.input.c_str(), O_RDONLY, 0);
    else
      posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, last ? output[1] : link[1], STDOUT_FILENO);
    // This is a copy because Pointers takes a non-const reference.
    Command command = run.pipeline[k];
    std::vector<char*> argv = Pointers(command);
    pid_t child = 0;
    if (posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
      std::fprintf(stderr, "cannot start %s\n", argv[0]);
      std::exit(2);
    }
    posix_spawn_file_actions_destroy(&actions);
    children.push_back(child);
    // The child now has its own copy of the previous read end, so the parent's copy can be closed.
    if (previous >= 0)
      close(previous);
    if (!last) {
      // The parent closes its write end so the next process sees end of file once this one exits.
      close(link[1]);
      previous = link[0];
    }
  }
  // The parent's write end must be closed, or read would never return 0.
  close(output[1]);
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = read(output[0], buffer, sizeof buffer);
    // Zero means end of file; a negative value is an error. Both stop the count.
    if (got <= 0)
      break;
    sample.lines += std::count(buffer, buffer + got, '\n');
  }
  close(output[0]);
  for (pid_t child : children) {
    int status = 0;
    rusage usage{};
    // wait4 is retried until it succeeds for this child.
    while (wait4(child, &status, 0, &usage) < 0) {
    }
    sample.cpu += CpuSeconds(usage);
    // peakKb starts at -1, so the first reaped child always sets it.
    sample.peakKb = std::max(sample.peakKb, usage.ru_maxrss);
  }
  sample.seconds = SecondsSince(start);
  return sample;
}

// The work's return value becomes the line count. CPU is the difference of this process's usage;
// peakKb stays -1.
Sample MeasureHere(const std::function<long()>& work) {
  rusage before{};
  getrusage(RUSAGE_SELF, &before);
  const Clock::time_point start = Clock::now();
  Sample sample;
  sample.lines = work();
  sample.seconds = SecondsSince(start);
  rusage after{};
  getrusage(RUSAGE_SELF, &after);
  sample.cpu = CpuSeconds(after) - CpuSeconds(before);
  return sample;
}

int Rounds() {
  const char* value = std::getenv("MORVEL_BENCH_ROUNDS");
  // An unset or too-small value gives 5: "3" gives 5, and "8" gives 8. A non-numeric value makes
  // atoi return 0, so it also gives 5.
  const int rounds = value != nullptr ? std::atoi(value) : 5;
  return std::max(rounds, 5);
}

Contest::Contest(std::string job, bool compareLines)
    : job_(std::move(job)), compareLines_(compareLines) {}

void Contest::Add(std::string name, bench::Invocation run) {
  entries_.push_back(Entry{std::move(name), std::move(run), nullptr, {}});
}

void Contest::AddHere(std::string name, std::function<long()> work) {
  entries_.push_back(Entry{std::move(name), Invocation{}, std::move(work), {}});
}

void Contest::AddVariant(std::string name, std::function<long()> work) {
  entries_.push_back(Entry{std::move(name), Invocation{}, std::move(work), {}, false});
}

bool Contest::Run() {
  auto once = [](const Entry& entry) {
    // An entry with `work` set runs in process; the others are spawned.
    return entry.work ? MeasureHere(entry.work) : Measure(entry.run);
  };
  // A first round unmeasured: files into the cache, allocators warmed.
  for (const Entry& entry : entries_)
    once(entry);
  const int rounds = Rounds();
  for (int round = 0; round < rounds; ++round) {
    // Take turns, starting with a different contestant each round, so that a
    // change in the machine's load meets all of them.
    for (std::size_t k = 0; k < entries_.size(); ++k) {
      // The start rotates each round: with three entries, round 1 runs entries 1, 2, 0.
      Entry& entry = entries_[(k + static_cast<std::size_t>(round)) % entries_.size()];
      entry.samples.push_back(once(entry));
    }
  }
  std::printf("%s (%d rounds: median [min - max])\n", job_.c_str(), rounds);
  bool agree = true;
  std::vector<double> medians;
  for (const Entry& entry : entries_) {
    std::vector<double> seconds, cpu, peak;
    for (const Sample& s : entry.samples) {
      seconds.push_back(s.seconds * 1e3);
      cpu.push_back(s.cpu * 1e3);
      peak.push_back(static_cast<double>(s.peakKb) / 1024.0);
    }
    double low, middle, high, cpuLow, cpuMiddle, cpuHigh;
    Stats(seconds, low, middle, high);
    Stats(cpu, cpuLow, cpuMiddle, cpuHigh);
    // medians shares its indexes with entries_, so medians[0] is Morvel's.
    medians.push_back(cpuMiddle);
    std::printf("  %-34s %9.1f ms [%.1f - %.1f]   cpu %9.1f ms", entry.name.c_str(), middle, low,
                high, cpuMiddle);
    if (showMemory_ && !entry.work)
      std::printf("   peak %6.1f MB", Median(peak));
    const long lines = entry.samples.back().lines;
    std::printf("   %ld lines\n", lines);
    // The line count of each entry's last sample is compared with the first entry's.
    if (compareLines_ && lines != entries_.front().samples.back().lines) {
      std::printf("  MISMATCH: %s wrote %ld lines, %s %ld\n", entry.name.c_str(), lines,
                  entries_.front().name.c_str(), entries_.front().samples.back().lines);
      agree = false;
    }
  }
  std::size_t best = 0;
  std::size_t against = 0;
  // k starts at 1, so entry 0 is never a peer. best stays 0 when no entry is a peer, and then no
  // ratio is printed or recorded.
  for (std::size_t k = 1; k < entries_.size(); ++k) {
    if (entries_[k].peer && (best == 0 || medians[k] < medians[best]))
      best = k;
    // `against` stays 0 when no entry has against_'s name.
    if (entries_[k].name == against_)
      against = k;
  }
  if (best == 0)
    return agree;
  std::printf("  ratio of cpu medians %.2f against %s\n", medians[0] / medians[best],
              entries_[best].name.c_str());
  // The target names its peer; without one, the best peer is the measure.
  if (against == 0)
    against = best;
  else if (against != best)
    std::printf("  ratio of cpu medians %.2f against %s, the target's peer\n",
                medians[0] / medians[against], entries_[against].name.c_str());
  RecordRatio(job_, medians[0], entries_[against].name, medians[against], target_);
  if (showMemory_) {
    // bestPeak starts huge so the first peer's median replaces it. A peer exists here, because
    // best was nonzero.
    double bestPeak = 1e30;
    std::string bestName;
    for (std::size_t k = 1; k < entries_.size(); ++k) {
      if (!entries_[k].peer)
        continue;
      std::vector<double> peak;
      for (const Sample& s : entries_[k].samples)
        peak.push_back(static_cast<double>(s.peakKb));
      if (Median(peak) < bestPeak) {
        bestPeak = Median(peak);
        bestName = entries_[k].name;
      }
    }
    std::vector<double> ours;
    for (const Sample& s : entries_[0].samples)
      ours.push_back(static_cast<double>(s.peakKb));
    std::printf("  memory ratio %.2f against %s\n", Median(ours) / bestPeak, bestName.c_str());
    // The ratio is printed from kilobytes; the values are recorded in megabytes.
    RecordRatio(job_ + ", peak memory (MB)", Median(ours) / 1024.0, bestName, bestPeak / 1024.0);
  }
  return agree;
}

void RecordRatio(const std::string& job, double ours, const std::string& peer, double theirs,
                 const std::string& target) {
  const char* table = std::getenv("MORVEL_BENCH_TABLE");
  // The function does nothing unless MORVEL_BENCH_TABLE is set and non-empty.
  if (table == nullptr || *table == '\0')
    return;
  std::ofstream out(table, std::ios::app);
  char line[512];
  // Each tab-separated line holds the job, ours, the peer, theirs, the ratio and the target. For
  // example, ours 12.0 and theirs 8.0 give 1.50. snprintf cuts longer lines at 511 characters.
  std::snprintf(line, sizeof line, "%s\t%.1f\t%s\t%.1f\t%.2f\t%s\n", job.c_str(), ours,
                peer.c_str(), theirs, ours / theirs, target.c_str());
  out << line;
}

bool WriteFile(const std::string& path, const std::string& contents) {
  // Binary mode writes the bytes unchanged. The stream's state covers both open and write
  // failures.
  std::ofstream out(path, std::ios::binary);
  out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  return static_cast<bool>(out);
}

bool MakeDirectories(const std::string& path) {
  std::error_code error;
  // The error_code overload reports failure instead of throwing. A directory that already exists
  // is not an error.
  std::filesystem::create_directories(path, error);
  if (error)
    std::fprintf(stderr, "%s: %s\n", path.c_str(), error.message().c_str());
  return !error;
}

bool HaveProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string_view rest = path != nullptr ? path : "";
  // Each colon-separated PATH entry is tried in turn: "/bin:/usr/bin" checks /bin/NAME and then
  // /usr/bin/NAME. An unset or empty PATH returns false.
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    const std::string directory(rest.substr(0, colon));
    if (access((directory + "/" + name).c_str(), X_OK) == 0)
      return true;
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
  }
  return false;
}

ScriptDriver::ScriptDriver(std::string morvel, const std::string& seed)
    : morvel_(std::move(morvel)) {
  // mkdtemp replaces the Xs in place, so the buffer must be a writable array.
  char settings[] = "/tmp/morvelsettingsXXXXXX";
  if (mkdtemp(settings) == nullptr) {
    std::perror("mkdtemp");
    std::exit(2);
  }
  settings_ = settings;
  // The seed run is measured and the result discarded. Its only purpose is to write the settings
  // that later runs find.
  Measure(Run(seed));
}

ScriptDriver::~ScriptDriver() {
  std::error_code error;
  std::filesystem::remove_all(settings_, error);
}

Invocation ScriptDriver::Run(const std::string& script) {
  // The counter gives each script its own file: 0.script, 1.script, and so on.
  const std::string path = settings_ + "/" + std::to_string(scripts_++) + ".script";
  if (!WriteFile(path, script)) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::exit(2);
  }
  return Invocation{{{morvel_}}, path, {"MORVEL_UI=script", "XDG_CONFIG_HOME=" + settings_}};
}

std::string SearchScript(const std::string& directory, const std::string& patterns,
                         const std::string& text, const std::string& toggles,
                         const std::string& after) {
  // The pieces are joined without separators, so `toggles` and `after` must end each of their
  // commands with a newline.
  return "type 1007 " + directory + "\ntype 1001 " + patterns + "\ntype 1003 " + text + "\n" +
         toggles + "click 1004\nrun\n" + after + "dump\nkey escape\nkey escape\nkey escape\n";
}

}  // namespace bench
