#include "ui/terminal/screen.h"

#include <curses.h>
#include <signal.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace terminal::screen {

namespace {

// What the signal handlers need, prepared while it is safe to allocate: the
// terminal modes found at start and the bytes that undo our screen modes.
struct RestoreState {
  termios modes{};
  bool haveModes = false;
  char sequence[512] = {};
  std::size_t length = 0;
};
RestoreState restore;
volatile sig_atomic_t takenOver = 0;
SCREEN* theScreen = nullptr;
bool colours = false;
// The terminal taken over, and the streams curses uses for it: stdin and
// stdout, or streams of their own on another terminal's descriptors.
Device device;
std::FILE* inputStream = nullptr;
std::FILE* outputStream = nullptr;

// Signals whose default action ends the process. The faults keep the action
// found at start when re-raised (a sanitizer's report); the others end the
// process with the default action. The real-time signals are added at run time.
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
constexpr int kEndingSignals[] = {SIGHUP,    SIGINT,  SIGQUIT, SIGTERM,   SIGPIPE,
                                  SIGALRM,   SIGUSR1, SIGUSR2, SIGXCPU,   SIGXFSZ,
                                  SIGVTALRM, SIGPROF, SIGIO,   SIGSTKFLT, SIGPWR};
// By signal number: whether ours is installed, and what was there before.
struct sigaction previousActions[NSIG];
volatile sig_atomic_t installedFor[NSIG] = {};
bool handlersInstalled = false;

// Mouse reporting modes a terminal with a mouse may have been put in.
constexpr char kMouseOff[] = "\033[?1006l\033[?1002l\033[?1000l";
constexpr mmask_t kMouseEvents = BUTTON1_PRESSED | BUTTON4_PRESSED | BUTTON5_PRESSED;

void WriteAll(const char* bytes, std::size_t length) {
  while (length > 0) {
    ssize_t written = ::write(device.output, bytes, length);
    if (written <= 0)
      return;
    bytes += written;
    length -= static_cast<std::size_t>(written);
  }
}

bool IsFault(int signalNumber) {
  for (int fault : kFaultSignals) {
    if (fault == signalNumber)
      return true;
  }
  return false;
}

// Only async-signal-safe calls: write, tcsetattr, sigaction, raise. The signal
// stays blocked until the handler returns, so the raise takes effect then,
// with the action put back here.
void OnEndingSignal(int signalNumber) {
  if (takenOver) {
    takenOver = 0;
    WriteAll(restore.sequence, restore.length);
    if (restore.haveModes)
      ::tcsetattr(device.input, TCSANOW, &restore.modes);
  }
  if (signalNumber <= 0 || signalNumber >= NSIG)
    return;
  if (IsFault(signalNumber)) {
    ::sigaction(signalNumber, &previousActions[signalNumber], nullptr);
  } else {
    struct sigaction byDefault = {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    ::sigaction(signalNumber, &byDefault, nullptr);
  }
  ::raise(signalNumber);
}

void Install(int signalNumber, const struct sigaction& action) {
  if (signalNumber <= 0 || signalNumber >= NSIG || installedFor[signalNumber])
    return;
  if (::sigaction(signalNumber, nullptr, &previousActions[signalNumber]) != 0)
    return;
  // A signal the caller chose to ignore (nohup) stays ignored; another
  // handler found for a signal that is not a fault is left alone.
  if (previousActions[signalNumber].sa_handler == SIG_IGN)
    return;
  if (!IsFault(signalNumber) && previousActions[signalNumber].sa_handler != SIG_DFL)
    return;
  installedFor[signalNumber] = 1;
  ::sigaction(signalNumber, &action, nullptr);
}

void InstallHandlers() {
  if (handlersInstalled)
    return;
  handlersInstalled = true;
  struct sigaction action = {};
  action.sa_handler = OnEndingSignal;
  sigemptyset(&action.sa_mask);
  for (int signalNumber : kFaultSignals)
    Install(signalNumber, action);
  for (int signalNumber : kEndingSignals)
    Install(signalNumber, action);
  for (int signalNumber = SIGRTMIN; signalNumber <= SIGRTMAX; ++signalNumber)
    Install(signalNumber, action);
}

void AppendCapability(const char* name) {
  char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1))
    return;
  std::size_t length = std::strlen(value);
  if (restore.length + length >= sizeof(restore.sequence))
    return;
  std::memcpy(restore.sequence + restore.length, value, length);
  restore.length += length;
}

void PrepareRestoreSequence() {
  restore.length = 0;
  char* mouseKey = tigetstr("kmous");
  if (mouseKey != nullptr && mouseKey != reinterpret_cast<char*>(-1)) {
    std::memcpy(restore.sequence, kMouseOff, sizeof(kMouseOff) - 1);
    restore.length = sizeof(kMouseOff) - 1;
  }
  AppendCapability("sgr0");
  AppendCapability("cnorm");
  AppendCapability("rmkx");
  AppendCapability("rmcup");
}

void AtExit() {
  Close();
}

enum Pair : short { kFramePair = 1, kFieldPair, kEscapePair, kDisabledPair, kCaptionPair };

attr_t Attributes(Style style) {
  switch (style) {
    case Style::Normal:
      return A_NORMAL;
    case Style::Frame:
      return colours ? COLOR_PAIR(kFramePair) : A_NORMAL;
    case Style::ActiveFrame:
      return A_BOLD;
    case Style::ActiveCaption:
      return colours ? (COLOR_PAIR(kCaptionPair) | A_BOLD) : A_REVERSE;
    case Style::Disabled:
      return colours ? COLOR_PAIR(kDisabledPair) : A_DIM;
    case Style::Focused:
      return A_REVERSE;
    case Style::Field:
      return colours ? COLOR_PAIR(kFieldPair) : A_UNDERLINE;
    case Style::FocusedField:
      return colours ? (COLOR_PAIR(kFieldPair) | A_BOLD) : (A_UNDERLINE | A_BOLD);
    case Style::Selection:
      return A_REVERSE;
    case Style::InactiveSelection:
      return A_REVERSE | A_DIM;
    case Style::Escape:
      return colours ? (COLOR_PAIR(kEscapePair) | A_BOLD) : A_BOLD;
  }
  return A_NORMAL;
}

void SetStyle(Style style) {
  attrset(Attributes(style));
}

bool Inside(int row, int col) {
  return row >= 0 && col >= 0 && row < LINES && col < COLS;
}

void PutCell(int row, int col, const char* utf8) {
  if (Inside(row, col))
    mvaddstr(row, col, utf8);
}

void PutLine(int row, int col, chtype glyph) {
  if (Inside(row, col))
    mvaddch(row, col, glyph);
}

// Closes the streams of another terminal's descriptors; stdin and stdout stay.
void CloseStreams() {
  for (std::FILE* stream : {inputStream, outputStream}) {
    if (stream && stream != stdin && stream != stdout)
      std::fclose(stream);
  }
  inputStream = nullptr;
  outputStream = nullptr;
}

// The streams for the device's descriptors; false when they cannot be had.
bool OpenStreams() {
  if (device.input == STDIN_FILENO && device.output == STDOUT_FILENO) {
    inputStream = stdin;
    outputStream = stdout;
    return true;
  }
  int input = ::dup(device.input);
  int output = ::dup(device.output);
  inputStream = input >= 0 ? ::fdopen(input, "r") : nullptr;
  outputStream = output >= 0 ? ::fdopen(output, "w") : nullptr;
  if (inputStream && outputStream)
    return true;
  CloseStreams();
  if (!inputStream && input >= 0)
    ::close(input);
  if (!outputStream && output >= 0)
    ::close(output);
  return false;
}

}  // namespace

bool Open(std::string& whyNot, Device terminal) {
  if (theScreen)
    return true;
  if (!::isatty(terminal.input) || !::isatty(terminal.output)) {
    whyNot = "standard input and output must be a terminal";
    return false;
  }
  device = terminal;
  restore.haveModes = ::tcgetattr(device.input, &restore.modes) == 0;
  const char* type = std::getenv("TERM");
  if (type == nullptr || *type == '\0') {
    whyNot = "TERM is not set, so the terminal's type is unknown";
    return false;
  }
  // A terminal that cannot move the cursor would show a garbled screen.
  int found = 0;
  if (setupterm(type, device.output, &found) != OK || found != 1) {
    whyNot = "the terminal type \"" + std::string(type) + "\" is unknown";
    return false;
  }
  char* moveCursor = tigetstr("cup");
  bool addressable = moveCursor != nullptr && moveCursor != reinterpret_cast<char*>(-1);
  del_curterm(cur_term);
  if (!addressable) {
    whyNot = "a terminal of type \"" + std::string(type) +
             "\" cannot move the cursor; set TERM to the type of your terminal";
    return false;
  }
  // Handlers first: curses then sees them and installs none of its own for
  // these signals. They restore nothing until the screen is taken over.
  InstallHandlers();
  if (!OpenStreams()) {
    whyNot = "cannot open the terminal's streams";
    return false;
  }
  theScreen = newterm(nullptr, outputStream, inputStream);
  if (theScreen == nullptr) {
    CloseStreams();
    whyNot = "cannot use the terminal of type \"" + std::string(type) + "\"";
    return false;
  }
  set_term(theScreen);
  PrepareRestoreSequence();
  takenOver = 1;
  static bool exitHookSet = false;
  if (!exitHookSet) {
    exitHookSet = true;
    std::atexit(AtExit);
  }
  cbreak();  // Ctrl+C still interrupts, and the handler restores the terminal
  noecho();
  nonl();
  // Keys and mouse reports are decoded by keys.cpp from the bytes as they
  // come; curses only turns the terminal's mouse reporting on.
  keypad(stdscr, FALSE);
  mousemask(kMouseEvents, nullptr);
  if (has_colors() && start_color() == OK) {
    use_default_colors();
    colours = true;
    init_pair(kFramePair, COLOR_CYAN, -1);
    init_pair(kFieldPair, COLOR_BLACK, COLOR_CYAN);
    init_pair(kEscapePair, COLOR_RED, -1);
    init_pair(kDisabledPair, COLORS >= 16 ? 8 : COLOR_BLUE, -1);
    init_pair(kCaptionPair, COLOR_WHITE, COLOR_BLUE);
  }
  curs_set(0);
  return true;
}

void Close() {
  if (!theScreen)
    return;
  takenOver = 0;
  endwin();
  WriteAll(kMouseOff, sizeof(kMouseOff) - 1);
  delscreen(theScreen);
  theScreen = nullptr;
  CloseStreams();
  if (restore.haveModes)
    ::tcsetattr(device.input, TCSANOW, &restore.modes);
}

int InputDescriptor() {
  return device.input;
}

void Suspend() {
  if (!theScreen)
    return;
  def_prog_mode();
  endwin();
  takenOver = 0;
  std::fflush(outputStream);
}

void Resume() {
  if (!theScreen)
    return;
  reset_prog_mode();
  takenOver = 1;
  keypad(stdscr, FALSE);
  mousemask(kMouseEvents, nullptr);
  Invalidate();
}

CellSize Size() {
  return {LINES, COLS};
}

void Clear() {
  attrset(A_NORMAL);
  erase();
}

void Invalidate() {
  clearok(curscr, TRUE);
}

void Show() {
  refresh();
}

void Fill(int row, int col, int width, Style style) {
  SetStyle(style);
  for (int i = 0; i < width; ++i)
    PutCell(row, col + i, " ");
}

void Cells(int row, int col, int width, const std::vector<Cell>& cells, Style style, int skip) {
  int x = 0;  // column within the text
  for (const Cell& cell : cells) {
    if (x >= skip + width)
      break;
    int start = x - skip;
    x += cell.width;
    if (x <= skip)
      continue;
    SetStyle(cell.escaped ? Style::Escape : style);
    if (start < 0 || start + cell.width > width) {
      // Cut by an edge: blanks keep the columns right.
      for (int k = std::max(0, start); k < std::min(width, start + cell.width); ++k)
        PutCell(row, col + k, " ");
    } else if (Inside(row, col + start) && col + start + cell.width <= COLS) {
      PutCell(row, col + start, cell.text.c_str());
    }
  }
  SetStyle(Style::Normal);
}

int Text(int row, int col, int width, std::string_view text, Style style) {
  std::vector<Cell> cells = ToCells(text);
  Cells(row, col, width, cells, style);
  return std::min(width, CellsWidth(cells));
}

void Caption(int row, int col, int width, const Mnemonic& caption, Style style) {
  std::vector<Cell> cells = ToCells(caption.text);
  Cells(row, col, width, cells, style);
  if (caption.markedIndex < 0)
    return;
  std::vector<Cell> before = ToCells(
      std::string_view(caption.text).substr(0, static_cast<std::size_t>(caption.markedIndex)));
  std::vector<Cell> marked = ToCells(
      std::string_view(caption.text).substr(static_cast<std::size_t>(caption.markedIndex), 1));
  int at = CellsWidth(before);
  if (at < width && !marked.empty()) {
    attrset(Attributes(style) | A_UNDERLINE);
    PutCell(row, col + at, marked.front().text.c_str());
    SetStyle(Style::Normal);
  }
}

void Box(const CellRect& rect, Style style) {
  if (rect.width < 2 || rect.height < 2)
    return;
  SetStyle(style);
  int top = rect.row;
  int bottom = rect.Bottom() - 1;
  int left = rect.col;
  int right = rect.Right() - 1;
  PutLine(top, left, ACS_ULCORNER);
  PutLine(top, right, ACS_URCORNER);
  PutLine(bottom, left, ACS_LLCORNER);
  PutLine(bottom, right, ACS_LRCORNER);
  for (int c = left + 1; c < right; ++c) {
    PutLine(top, c, ACS_HLINE);
    PutLine(bottom, c, ACS_HLINE);
  }
  for (int r = top + 1; r < bottom; ++r) {
    PutLine(r, left, ACS_VLINE);
    PutLine(r, right, ACS_VLINE);
  }
  SetStyle(Style::Normal);
}

void ScrollMark(int row, int col, bool thumb, Style style) {
  SetStyle(style);
  PutLine(row, col, thumb ? ACS_CKBOARD : ACS_VLINE);
  SetStyle(Style::Normal);
}

void PlaceCursor(int row, int col) {
  if (!Inside(row, col))
    return HideCursor();
  move(row, col);
  curs_set(1);
}

void HideCursor() {
  curs_set(0);
}

}  // namespace terminal::screen
