// The contract suite against the terminal backend, on a pseudo-terminal of
// the test's own: the user's actions are the bytes a terminal sends (mouse
// reports and keys), and what it shows is what curses put on the screen.
#include <curses.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "framework/timers.h"
#include "tests/support/scoped_environment.h"
#include "tests/ui/contract/backend_contract.h"
#include "tests/ui/terminal/tmux_session.h"
#include "ui/terminal/terminal_backend.h"
#include "ui/terminal/window_view.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRows = 24;
constexpr int kCols = 80;
constexpr auto kBound = std::chrono::seconds(10);
// A timer of the driver's own, so that the loop comes round every millisecond
// and sees when the input is used up.
constexpr std::uintptr_t kPulseTimer = 0x7e57;
constexpr char kClearField = 0x15;  // Ctrl+U

class TerminalDriver;
TerminalDriver* pulsed = nullptr;

class TerminalDriver : public contract::BackendDriver {
 public:
  TerminalDriver() : term_("TERM") {
    ::setenv("TERM", "xterm", 1);
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
      return;
    terminal_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY);
    winsize size = {kRows, kCols, 0, 0};
    ::ioctl(terminal_, TIOCSWINSZ, &size);
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    backend_ = terminal::CreateTerminalBackend({terminal_, terminal_});
  }

  ~TerminalDriver() override {
    backend_.reset();
    Drain();
    if (terminal_ >= 0)
      ::close(terminal_);
    if (master_ >= 0)
      ::close(master_);
  }

  bool Usable() const { return backend_ != nullptr; }

  framework::Backend& Backend() override { return *backend_; }

  void Type(framework::Control& field, std::string_view text) override {
    Pump(field.Owner());
    const terminal::ControlView* view = ViewOf(field);
    std::string bytes = Press(view->hit.row, view->hit.col + 1);
    bytes += kClearField;
    bytes += text;
    Send(field.Owner(), bytes);
  }

  void Click(framework::Control& control) override {
    Pump(control.Owner());
    const terminal::ControlView* view = ViewOf(control);
    Send(control.Owner(), Press(view->hit.row, view->hit.col + 1));
  }

  void Select(framework::ListBox& list, int row) override {
    Send(list.Owner(), RowPress(list, row));
  }

  void DoubleClick(framework::ListBox& list, int row) override {
    // One write, as a terminal sends two quick clicks.
    Send(list.Owner(), RowPress(list, row) + RowPress(list, row));
  }

  void Close(framework::Window& window) override {
    Pump(window);
    const terminal::CellRect& frame = WindowViewOf(window)->frame;
    Send(window, Press(frame.row, frame.Right() - 3));
  }

  std::string ShownText(const framework::Control& field) override {
    Pump(field.Owner());
    const terminal::ControlView* view = ViewOf(field);
    const bool combo = field.Kind() == framework::ControlKind::ComboBox;
    const int width = view->hit.width - 2 - (combo ? terminal::kComboButtonWidth : 0);
    return ScreenText(view->hit.row, view->textCol, width);
  }

  bool ShownChecked(const framework::Control& checkBox) override {
    Pump(checkBox.Owner());
    const terminal::ControlView* view = ViewOf(checkBox);
    return ScreenText(view->hit.row, view->hit.col, 3) == "[x]";
  }

  std::string ShownRow(const framework::ListBox& list, int row) override {
    Pump(list.Owner());
    const terminal::ControlView* view = ViewOf(list);
    const terminal::CellRect& box = view->hit;
    const int shown = row - view->top;
    if (shown < 0 || shown >= box.height - 2)
      return "<not in view>";
    return ScreenText(box.row + 1 + shown, box.col + 1, box.width - 2);
  }

 private:
  // What the backend draws meanwhile is read off the terminal, so that its writes never block.
  void EachPass() override { Drain(); }

  static terminal::WindowView* WindowViewOf(const framework::Window& window) {
    return static_cast<terminal::WindowView*>(window.backendData);
  }

  // Where the backend last drew the control.
  static const terminal::ControlView* ViewOf(const framework::Control& control) {
    const int index = control.Owner().IndexOf(control);
    return &WindowViewOf(control.Owner())->controls[static_cast<std::size_t>(index)];
  }

  // A press and release of the left button on a cell.
  static std::string Press(int row, int col) {
    return terminal_testing::X10MouseReport(0, row, col) +
           terminal_testing::X10MouseReport(3, row, col);
  }

  std::string RowPress(framework::ListBox& list, int row) {
    Pump(list.Owner());
    const terminal::ControlView* view = ViewOf(list);
    return Press(view->hit.row + 1 + row - view->top, view->hit.col + 1);
  }

  // Writes what the terminal sends (at places found on the screen as drawn)
  // and lets the backend take it all in.
  void Send(framework::Window& window, const std::string& bytes) {
    ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    // The bytes reach the terminal's side a moment after the write.
    const auto bound = Clock::now() + kBound;
    while (Unread() < static_cast<int>(bytes.size()) && Clock::now() < bound)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(Unread(), static_cast<int>(bytes.size()));
    Pump(window);
  }

  // Runs the loop until the terminal's input is used up and the screen has
  // been drawn after it: the pulse sees no input left twice, and the loop
  // draws before it waits between the two.
  void Pump(framework::Window& window) {
    pulsed = this;
    idlePulses_ = 0;
    framework::SetWindowTimer(
        window, kPulseTimer, 1, [](framework::Window*, unsigned, std::uintptr_t, std::uint32_t) {
          pulsed->idlePulses_ = pulsed->Unread() == 0 ? pulsed->idlePulses_ + 1 : 0;
        });
    const auto bound = Clock::now() + kBound;
    backend_->RunModalLoop(window, [&] {
      Drain();
      return idlePulses_ >= 2 || Clock::now() > bound;
    });
    framework::KillWindowTimer(window, kPulseTimer);
    pulsed = nullptr;
  }

  // The bytes written to the terminal that the backend has not read yet.
  int Unread() const {
    int waiting = 0;
    return ::ioctl(terminal_, FIONREAD, &waiting) == 0 ? waiting : -1;
  }

  // Empties what the backend wrote to the terminal, so that its writes never block.
  void Drain() {
    char bytes[4096];
    while (master_ >= 0 && ::read(master_, bytes, sizeof bytes) > 0) {
    }
  }

  // The characters curses put on one row, from a column, without trailing blanks.
  static std::string ScreenText(int row, int col, int width) {
    std::string text;
    for (int c = col; c < col + width; ++c)
      text += static_cast<char>(mvwinch(stdscr, row, c) & A_CHARTEXT);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }

  testing_support::ScopedEnvironment term_;
  int master_ = -1;
  int terminal_ = -1;
  std::unique_ptr<framework::Backend> backend_;
  int idlePulses_ = 0;
};

std::unique_ptr<contract::BackendDriver> MakeTerminalDriver() {
  auto driver = std::make_unique<TerminalDriver>();
  if (!driver->Usable())
    return nullptr;
  return driver;
}

using contract::BackendContract;
INSTANTIATE_TEST_SUITE_P(Contract, BackendContract,
                         ::testing::Values(contract::DriverMaker{"Terminal", &MakeTerminalDriver}),
                         contract::DriverName);

}  // namespace
