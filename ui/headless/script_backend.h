#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "framework/backend.h"

namespace headless {

// The in-memory backend: windows exist only as the framework's models, time
// is a virtual clock that moves only when the script says so, and user input
// comes as one command per line. docs/scripting.md describes the commands
// and the dump format.
//
// Input is read a line at a time and never held longer than kLongestLine.
// When a dump cannot be written the program ends (framework::RequestEnd) with
// one line on standard error; so it does, silently, when its input ends
// because the program is to end (a termination signal).
class ScriptBackend : public framework::Backend {
 public:
  ScriptBackend(std::istream& input, std::ostream& output, std::ostream& errors);

  void WindowDestroyed(framework::Window& window) override;

  void RunModalLoop(framework::Window& window, const std::function<bool()>& finished) override;
  std::optional<std::string> RunOpenFileDialog(framework::Window& window,
                                               const framework::OpenFileRequest& request) override;
  std::int64_t NowMs() override { return now_; }

  // Runs one command line.
  void Execute(std::string_view line);
  // Writes every window's state, then "end".
  void Dump();

  // The bound of `run`, in virtual milliseconds.
  static constexpr std::int64_t kRunBoundMs = 100'000'000;
  // The longest command line, carriage return aside: far more than any path
  // or search text a command types. A longer line is refused unread.
  static constexpr std::size_t kLongestLine = std::size_t{1} << 20;
  // The exit status when the dumps cannot be written.
  static constexpr int kLostOutputStatus = 1;

 private:
  struct FileAnswer {
    bool answered = false;
    std::optional<std::string> path;
  };

  enum class LineRead { kLine, kTooLong, kEnd };
  // The next line without its line end; a line longer than kLongestLine is
  // skipped to its end, and `line` keeps its first bytes.
  LineRead ReadLine(std::string& line);
  framework::Window* TargetWindow() const;
  framework::Control* TargetControl(std::string_view idText, std::string_view command);
  void Refuse(std::string_view what);
  // A dump could not be written (error: errno, or 0): says so and ends the program.
  void OutputLost(int error);
  void Advance(std::int64_t milliseconds);
  void RunTimersOut();

  std::istream& input_;
  std::ostream& output_;
  std::ostream& errors_;
  std::int64_t now_ = 0;
  // What `window` last named: a template id, "message" or "file".
  std::optional<std::string> namedWindow_;
  framework::Window* waitingFileDialog_ = nullptr;
  FileAnswer* fileAnswer_ = nullptr;
  // Where a line is read: room for kLongestLine bytes, a carriage return and
  // the zero getline adds.
  std::string lineBuffer_;
};

}  // namespace headless
