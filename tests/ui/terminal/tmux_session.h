#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace terminal_testing {

// Where `text` first shows on a screen, counting one cell per character;
// {-1, -1} when it does not. `after` skips rows above it.
struct CellPosition {
  int row = -1;
  int col = -1;
};
CellPosition FindOnScreen(const std::string& screen, const std::string& text, int after = 0);

inline bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// A mouse report as a terminal sends it to a program that asked for mouse
// events, in the X10 encoding: button 0 pressed, 3 released, 64 and 65 the
// wheel; row and column 0-based.
std::string X10MouseReport(int button, int row, int col);

// Runs a program and returns what it wrote on standard output.
std::string RunAndRead(const std::vector<std::string>& argv);

// The real program in a tmux pane of a given size, on a tmux server of its
// own. The pane runs a small shell script that records the terminal modes
// before and after the program, so tests can see the terminal was restored.
// The server is killed when the object dies.
class TmuxSession {
 public:
  // START_IN in `environment` names the folder the program starts in;
  // IGNORE_HANGUP starts it with SIGHUP ignored; PROGRAM_TERM gives it that TERM; JOB_CONTROL gives
  // the pane an interactive shell with job control, where RunAsJob() starts the program.
  TmuxSession(int cols, int rows, const std::map<std::string, std::string>& environment = {});
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Starts the program as a job of the pane's interactive shell.
  void RunAsJob();
  // The pane's shell and the server go away, as when a terminal is closed.
  void KillShellThenServer();
  // tmux key names: "Tab", "Enter", "M-s", "C-c", "F6" ...
  void Keys(const std::vector<std::string>& keys);
  // Literal text, typed as it is.
  void Type(const std::string& text);
  // Bytes as they are, in one write to the pane, as a terminal sends a key
  // sequence or a mouse report.
  void Bytes(const std::string& bytes);
  // A press and release of the left mouse button on a cell (0-based), as a
  // terminal reports it to a program that asked for mouse events.
  void Click(int row, int col);
  // Two such clicks in one write, as a terminal reports a quick double-click:
  // they arrive together, well within the double-click time however loaded
  // the machine is.
  void DoubleClick(int row, int col);
  // The screen as text, one line per row.
  std::string Screen();
  // A tmux format of the pane, such as "#{pane_title}".
  std::string Format(const std::string& format);
  // Polls the screen until `ready` holds or the bound passes; the last
  // screen is left in LastScreen() either way. Unless `settled` is false
  // (a screen that changes all the time), the screen must also be the same
  // over two polls.
  bool WaitFor(const std::function<bool(const std::string&)>& ready, int boundMs = 15000,
               bool settled = true);
  bool WaitForText(const std::string& text, int boundMs = 15000);
  const std::string& LastScreen() const { return lastScreen_; }

  // The process id of the program, once it runs.
  int ProgramPid();
  // Waits for the program to end; its exit status as the shell reports it
  // (128 + n for a signal), or -1 when it did not end in time.
  int WaitForExit(int boundMs = 15000);
  // Terminal modes ("stty -g") before the program started and after it ended.
  std::string ModesBefore() const;
  std::string ModesAfter() const;
  // Everything the program wrote to the pane, as recorded by tmux.
  std::string Output() const;
  const std::string& ConfigHome() const { return config_.Path(); }

 private:
  std::vector<std::string> Tmux(std::vector<std::string> args) const;
  std::string Read(const std::string& name) const;

  testing_support::TempDir work_;
  testing_support::TempDir config_;
  std::string socket_;
  std::string lastScreen_;
};

// The caption of the criteria dialog, shown once the program is ready.
constexpr const char* kCriteriaCaption = "Morvel - version 1.0b1";

// Fills the criteria dialog, which starts with the focus on the directory.
void EnterCriteria(TmuxSession& session, const std::string& directory, const std::string& patterns,
                   const std::string& searchString);

}  // namespace terminal_testing
