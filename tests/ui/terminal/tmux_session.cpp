/*
 * Runs the program under test in a detached tmux session on a private server socket, so tests can
 * type keys, send mouse reports and read the screen. The constructor writes the pane script into a
 * work directory, starts the session with the merged environment, and pipes everything the pane
 * shows into a file there. Every later call goes through Tmux(), which runs the tmux client
 * through RunAndRead and splits its output into lines. Screen captures feed the WaitFor polling
 * and record lastScreen_, while the script leaves mode snapshots and the exit status as files that
 * Read picks up. The destructor kills the private server.
 */
#include "tests/ui/terminal/tmux_session.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace terminal_testing {

namespace {

// The poll step shared by every wait: a 15000 ms bound gives at most 301 polls, each followed by a
// 50 ms sleep plus the time the tmux calls take.
constexpr int kPollMs = 50;
// Each server holds one session, so a fixed name is enough; the per-object socket keeps sessions
// apart.
constexpr const char* kSessionName = "morvel";

// Records the terminal modes around the program and keeps the pane alive
// after it, so that its state can still be read. A trapped (not ignored)
// SIGINT lets Ctrl+C reach the program with its default action.
// With JOB_CONTROL set the pane starts an interactive shell instead, in
// which a test runs this script as a job of its own.
constexpr const char* kPaneScript = R"(if [ -n "$JOB_CONTROL" ] && [ -z "$IN_JOB" ]; then
  export IN_JOB=1
  exec bash --norc --noprofile -i
fi
if [ -n "$IGNORE_HANGUP" ]; then trap '' HUP; fi
if [ -n "$PROGRAM_TERM" ]; then export TERM="$PROGRAM_TERM"; fi
trap 'true' INT
if [ -n "$START_IN" ]; then cd "$START_IN" || exit 1; fi
stty -g > "$WORK/before"
"$MORVEL"
status=$?
stty -g > "$WORK/after"
echo $status > "$WORK/status.tmp"
mv "$WORK/status.tmp" "$WORK/status"
exec sleep 100000
)";

// Numbers the sockets within one test process, so sessions made together or in turn never share a
// server.
int sessionCounter = 0;

void Sleep(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Strips only trailing newlines and spaces, so the "0\n" that echo writes becomes "0".
std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
    text.pop_back();
  return text;
}

}  // namespace

// Returns empty output when the pipe cannot be made, when fork fails, or when exec fails (the
// child exits with 127). It reads to end of file before waiting, so a child writing more than the
// pipe holds never blocks.
std::string RunAndRead(const std::vector<std::string>& argv) {
  int ends[2];
  if (::pipe(ends) != 0)
    return {};
  pid_t child = ::fork();
  if (child == 0) {
    ::dup2(ends[1], STDOUT_FILENO);
    int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, STDIN_FILENO);
    ::dup2(null, STDERR_FILENO);
    ::close(ends[0]);
    ::close(ends[1]);
    std::vector<char*> args;
    for (const std::string& arg : argv)
      args.push_back(const_cast<char*>(arg.c_str()));
    // execvp needs the argument array ended by a null pointer.
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  ::close(ends[1]);
  std::string output;
  char buffer[4096];
  for (;;) {
    ssize_t got = ::read(ends[0], buffer, sizeof buffer);
    // Zero means every writer has closed; an error also ends the read.
    if (got <= 0)
      break;
    output.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(ends[0]);
  int status = 0;
  if (child > 0)
    ::waitpid(child, &status, 0);
  return output;
}

TmuxSession::TmuxSession(int cols, int rows,
                         const std::map<std::string, std::string>& environment) {
  socket_ = "morvel-test-" + std::to_string(::getpid()) + "-" + std::to_string(++sessionCounter);
  std::string script = work_.Write("pane.sh", kPaneScript);
  std::map<std::string, std::string> variables = {
      {"MORVEL", MORVEL_BINARY}, {"WORK", work_.Path()},  {"XDG_CONFIG_HOME", config_.Path()},
      {"MORVEL_UI", "terminal"}, {"LANG", "C.UTF-8"},     {"LC_ALL", "C.UTF-8"},
      {"EDITOR", "/bin/true"},   {"VISUAL", "/bin/true"},
  };
  // The caller's entries override the defaults, for example a different LANG.
  for (const auto& [name, value] : environment)
    variables[name] = value;
  std::vector<std::string> args = {
      "new-session",       "-d", "-s", kSessionName, "-x", std::to_string(cols), "-y",
      std::to_string(rows)};
  for (const auto& [name, value] : variables) {
    args.push_back("-e");
    args.push_back(name + "=" + value);
  }
  // tmux runs this last argument as a shell command in the new pane.
  args.push_back("sh " + script);
  Tmux(args);
  // With -o a pipe opens only if none is open yet. cat appends the pane's output to the file that
  // Output() returns.
  Tmux({"pipe-pane", "-o", "-t", kSessionName, "cat >> " + work_.Path() + "/output"});
}

TmuxSession::~TmuxSession() {
  Tmux({"kill-server"});
}

std::vector<std::string> TmuxSession::Tmux(std::vector<std::string> args) const {
  // "-f /dev/null" keeps any user tmux configuration out of key handling and window size.
  args.insert(args.begin(), {"tmux", "-L", socket_, "-f", "/dev/null"});
  std::string output = RunAndRead(args);
  std::vector<std::string> lines;
  std::istringstream stream(output);
  for (std::string line; std::getline(stream, line);)
    lines.push_back(line);
  return lines;
}

void TmuxSession::Keys(const std::vector<std::string>& keys) {
  std::vector<std::string> args = {"send-keys", "-t", kSessionName};
  args.insert(args.end(), keys.begin(), keys.end());
  Tmux(args);
}

// Worked example: button 0 at row 0, column 0 gives the bytes 32, 33 and 33 after ESC [ M.
std::string X10MouseReport(int button, int row, int col) {
  // ESC [ M, then button, column and row, each plus 32, the cells counted from 1.
  return std::string("\033[M") + static_cast<char>(32 + button) + static_cast<char>(33 + col) +
         static_cast<char>(33 + row);
}

void TmuxSession::Click(int row, int col) {
  // Button 3 encodes the release, so each click is a press plus a release.
  Type(X10MouseReport(0, row, col) + X10MouseReport(3, row, col));
}

void TmuxSession::DoubleClick(int row, int col) {
  const std::string click = X10MouseReport(0, row, col) + X10MouseReport(3, row, col);
  Type(click + click);
}

// Rows above `after` are skipped even when they match. The column counts bytes that are not UTF-8
// continuation bytes (10xxxxxx): in "café x", "x" sits at byte 6 but at column 5.
CellPosition FindOnScreen(const std::string& screen, const std::string& text, int after) {
  std::istringstream lines(screen);
  int row = 0;
  for (std::string line; std::getline(lines, line); ++row) {
    std::size_t at = line.find(text);
    if (row < after || at == std::string::npos)
      continue;
    int col = 0;
    for (std::size_t i = 0; i < at; ++i) {
      if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80)
        ++col;
    }
    return {row, col};
  }
  return {};
}

void TmuxSession::RunAsJob() {
  // The exported IN_JOB makes this nested run skip the shell start and go straight to the program.
  Type("sh \"$WORK/pane.sh\"");
  Keys({"Enter"});
}

void TmuxSession::KillShellThenServer() {
  // atoi gives 0 when tmux prints nothing, and that skips the kill.
  int shell = std::atoi(Format("#{pane_pid}").c_str());
  if (shell > 0) {
    ::kill(shell, SIGKILL);
    // The server reaps the shell before it goes itself.
    for (int waited = 0; waited <= 5000 && ::kill(shell, 0) == 0; waited += kPollMs)
      Sleep(kPollMs);
  }
  Tmux({"kill-server"});
}

void TmuxSession::Type(const std::string& text) {
  Tmux({"send-keys", "-t", kSessionName, "-l", text});
}

void TmuxSession::Bytes(const std::string& bytes) {
  static const char kHex[] = "0123456789abcdef";
  std::vector<std::string> args = {"send-keys", "-t", kSessionName, "-H"};
  for (char c : bytes) {
    auto byte = static_cast<unsigned char>(c);
    // Each byte becomes two lowercase hex digits, ESC as "1b", and -H sends them all as raw bytes
    // in one command.
    args.push_back({kHex[byte >> 4], kHex[byte & 0xF]});
  }
  Tmux(args);
}

std::string TmuxSession::Screen() {
  std::string screen;
  for (const std::string& line : Tmux({"capture-pane", "-p", "-t", kSessionName}))
    screen += line + "\n";
  lastScreen_ = screen;
  return screen;
}

std::string TmuxSession::Format(const std::string& format) {
  std::vector<std::string> lines = Tmux({"display-message", "-p", "-t", kSessionName, format});
  // Empty when tmux printed nothing, for instance after the server has gone.
  return lines.empty() ? std::string() : lines.front();
}

bool TmuxSession::WaitFor(const std::function<bool(const std::string&)>& ready, int boundMs,
                          bool settled) {
  // A capture can fall in the middle of a redraw; only a screen that stays
  // the same over one more poll counts, so checks after a wait see it whole.
  std::string previous;
  for (int waited = 0; waited <= boundMs; waited += kPollMs) {
    std::string screen = Screen();
    // previous starts empty, so in settled mode a match needs at least two equal captures.
    if ((!settled || screen == previous) && ready(screen))
      return true;
    previous = screen;
    Sleep(kPollMs);
  }
  return false;
}

bool TmuxSession::WaitForText(const std::string& text, int boundMs) {
  return WaitFor([&](const std::string& screen) { return screen.find(text) != std::string::npos; },
                 boundMs);
}

int TmuxSession::ProgramPid() {
  for (int waited = 0; waited <= 5000; waited += kPollMs) {
    std::string shell = Format("#{pane_pid}");
    // Reads the Linux /proc list of the shell's child processes and takes the first pid; it
    // retries until the program has started.
    std::ifstream children("/proc/" + shell + "/task/" + shell + "/children");
    int pid = 0;
    if (children >> pid && pid > 0)
      return pid;
    Sleep(kPollMs);
  }
  return -1;
}

int TmuxSession::WaitForExit(int boundMs) {
  for (int waited = 0; waited <= boundMs; waited += kPollMs) {
    // The script renames a finished temporary file to "status", so a non-empty read always holds
    // the whole number.
    std::string status = Trimmed(Read("status"));
    if (!status.empty())
      return std::stoi(status);
    Sleep(kPollMs);
  }
  return -1;
}

std::string TmuxSession::Read(const std::string& name) const {
  // A missing file reads as an empty string.
  std::ifstream file(work_.Path() + "/" + name, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

void EnterCriteria(TmuxSession& session, const std::string& directory, const std::string& patterns,
                   const std::string& searchString) {
  ASSERT_TRUE(session.WaitForText(kCriteriaCaption)) << session.LastScreen();
  session.Type(directory);
  // The focus starts on the directory field; the second Tab reaches the pattern field.
  session.Keys({"Tab", "Tab"});
  session.Type(patterns);
  session.Keys({"Tab"});
  if (!searchString.empty())
    session.Type(searchString);
  // A field scrolls to keep its end in sight, so the end of the last text shows.
  const std::string& last = searchString.empty() ? patterns : searchString;
  // Waits for the last five characters, or the whole text if it is shorter: for "*.cpp;*.h" it
  // waits for "p;*.h".
  ASSERT_TRUE(session.WaitForText(last.substr(last.size() > 5 ? last.size() - 5 : 0)))
      << session.LastScreen();
}

std::string TmuxSession::ModesBefore() const {
  // The files hold "stty -g" output written by the pane script.
  return Trimmed(Read("before"));
}

std::string TmuxSession::ModesAfter() const {
  return Trimmed(Read("after"));
}

std::string TmuxSession::Output() const {
  return Read("output");
}

}  // namespace terminal_testing
