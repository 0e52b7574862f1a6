/*
 * Drives the framework's windows from a script read line by line from an input stream. Each line
 * is a command that acts on a control of the shown window, moves a simulated clock, answers an
 * open-file dialog, or dumps every window's state to the output stream. RunModalLoop reads and
 * runs lines until the caller's predicate holds or an end is requested. RunOpenFileDialog nests
 * such a loop and reaches the "file" commands through waitingFileDialog_ and fileAnswer_. Timers
 * fire only when the script moves now_, and a bad line is refused on the error stream while the
 * script goes on.
 */
#include "ui/headless/script_backend.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <limits>
#include <ostream>

#include "framework/app.h"
#include "framework/timers.h"
#include "framework/user_input.h"
#include "framework/window.h"
#include "ui/headless/script_text.h"

namespace headless {

using framework::Control;
using framework::ControlKind;
using framework::Window;
using framework::WindowKind;

namespace {

// The name a "window" command matches: message boxes and file dialogs by kind, other dialogs by
// their template id in decimal.
std::string WindowName(const Window& window) {
  switch (window.Kind()) {
    case WindowKind::MessageBox:
      return "message";
    case WindowKind::FileDialog:
      return "file";
    case WindowKind::Dialog:
      break;
  }
  return std::to_string(window.TemplateId());
}

const char* KindName(ControlKind kind) {
  switch (kind) {
    case ControlKind::PushButton:
      return "button";
    case ControlKind::CheckBox:
      return "check";
    case ControlKind::Edit:
      return "edit";
    case ControlKind::ComboBox:
      return "combo";
    case ControlKind::ListBox:
      return "list";
    case ControlKind::Static:
      return "static";
    case ControlKind::GroupBox:
      return "group";
  }
  return "control";
}

// Takes only text that is wholly one decimal number fitting in long long, with an optional minus
// sign; "12x", "" and "+3" give no value.
std::optional<long long> ParseNumber(std::string_view text) {
  long long value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty())
    return {};
  return value;
}

// How much of the script's own text a refusal quotes: enough to find the line.
constexpr std::size_t kShownBytes = 40;

// The start of a text the script gave, for a refusal to quote.
std::string Shown(std::string_view text) {
  // For example, a 50-byte text comes back as its first 40 bytes followed by "...".
  if (text.size() <= kShownBytes)
    return std::string(text);
  return std::string(text.substr(0, kShownBytes)) + "...";
}

// Splits off the first word (up to one space); the rest follows that space.
std::string_view NextWord(std::string_view& rest) {
  // "type 3 a b" gives "type" and leaves "3 a b"; with no space the whole rest is the word and
  // rest becomes empty, and two spaces in a row give an empty word.
  std::size_t space = rest.find(' ');
  std::string_view word = rest.substr(0, space);
  rest = space == std::string_view::npos ? std::string_view{} : rest.substr(space + 1);
  return word;
}

}  // namespace

ScriptBackend::ScriptBackend(std::istream& input, std::ostream& output, std::ostream& errors)
    : input_(input), output_(output), errors_(errors) {}

void ScriptBackend::WindowDestroyed(Window& window) {
  if (&window == waitingFileDialog_)
    waitingFileDialog_ = nullptr;
}

// The window argument is unused: commands go to whichever window TargetWindow picks. The predicate
// is checked before each line, so a loop already finished reads nothing.
void ScriptBackend::RunModalLoop(Window& /*window*/, const std::function<bool()>& finished) {
  std::string line;
  while (!finished() && !framework::EndRequested()) {
    switch (ReadLine(line)) {
      case LineRead::kLine:
        Execute(line);
        break;
      case LineRead::kTooLong:
        Refuse("line longer than " + std::to_string(kLongestLine) + " bytes: " + Shown(line));
        break;
      // Otherwise the script ran out while a loop still waits; both streams are flushed before the
      // process exits with status 2.
      case LineRead::kEnd:
        // Input that ended for a termination signal: the loops end as Cancel would.
        if (framework::EndRequested())
          return;
        errors_ << "morvel: the script ended while a window was still waiting for input\n";
        errors_.flush();
        output_.flush();
        std::exit(2);
    }
  }
}

ScriptBackend::LineRead ScriptBackend::ReadLine(std::string& line) {
  // Room for kLongestLine bytes plus a trailing '\r' and the NUL that getline writes.
  if (lineBuffer_.empty())
    lineBuffer_.resize(kLongestLine + 2);
  input_.getline(lineBuffer_.data(), static_cast<std::streamsize>(lineBuffer_.size()));
  const auto got = static_cast<std::size_t>(input_.gcount());
  // Nothing extracted and a failure means the input is over; an empty line still extracts its
  // newline, so it does not end here.
  if (input_.bad() || (got == 0 && input_.fail()))
    return LineRead::kEnd;
  // Failing with bytes read means the buffer filled before the line ended.
  const bool bufferFull = input_.fail();
  // A last line with no newline ends at end of file, so gcount holds no newline to drop; "dump\n"
  // gives got 5 and length 4.
  const bool endedByNewline = !bufferFull && !input_.eof();
  std::size_t length = endedByNewline ? got - 1 : got;
  if (bufferFull) {
    // Clears the failure and discards the rest of the long line, so the next read starts on the
    // following line.
    input_.clear();
    input_.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
  } else if (length > 0 && lineBuffer_[length - 1] == '\r') {
    --length;
  }
  if (bufferFull || length > kLongestLine) {
    // Keeps only kShownBytes + 1 bytes, just enough for Shown to quote the start and add "...".
    line.assign(lineBuffer_.data(), std::min(length, kShownBytes + 1));
    return LineRead::kTooLong;
  }
  line.assign(lineBuffer_.data(), length);
  return LineRead::kLine;
}

std::optional<std::string> ScriptBackend::RunOpenFileDialog(
    Window& window, const framework::OpenFileRequest& /*request*/) {
  // The outer dialog's pointers are saved and restored, so a file dialog opened inside another
  // one's loop leaves the outer one answerable. The loop ends on "file", on "file-cancel" (which
  // sets only answered, leaving the path as FileAnswer starts it), or when the window is
  // destroyed.
  FileAnswer answer;
  Window* outerDialog = waitingFileDialog_;
  FileAnswer* outerAnswer = fileAnswer_;
  waitingFileDialog_ = &window;
  fileAnswer_ = &answer;
  RunModalLoop(window, [&] { return answer.answered || window.IsDestroyed(); });
  waitingFileDialog_ = outerDialog;
  fileAnswer_ = outerAnswer;
  return answer.path;
}

// Hidden windows are never chosen. Among visible ones, the most recently shown window whose name
// matches the last "window" command wins; without a match, the most recently shown of all.
Window* ScriptBackend::TargetWindow() const {
  Window* named = nullptr;
  Window* latest = nullptr;
  for (Window* window : framework::AllWindows()) {
    if (!window->IsVisible())
      continue;
    if (!latest || window->ShownSerial() > latest->ShownSerial())
      latest = window;
    if (namedWindow_ && WindowName(*window) == *namedWindow_ &&
        (!named || window->ShownSerial() > named->ShownSerial())) {
      named = window;
    }
  }
  return named ? named : latest;
}

void ScriptBackend::Refuse(std::string_view what) {
  // Refusals echo what the script said; its bytes reach the terminal escaped.
  errors_ << "morvel: script: " << EscapeScriptText(what) << '\n';
  errors_.flush();
}

// Returns null after exactly one refusal: no shown window or a non-numeric id, no control with
// that id, or a control that takes no input, named as destroyed before hidden before disabled.
Control* ScriptBackend::TargetControl(std::string_view idText, std::string_view command) {
  Window* window = TargetWindow();
  auto id = ParseNumber(idText);
  if (!window || !id) {
    Refuse(std::string(command) + ": no such control " + Shown(idText));
    return nullptr;
  }
  Control* control = window->Find(static_cast<int>(*id));
  if (!control) {
    Refuse(std::string(command) + ": window " + WindowName(*window) + " has no control " +
           Shown(idText));
    return nullptr;
  }
  if (!control->IsInteractive()) {
    const char* state = control->IsDestroyed()  ? "destroyed"
                        : !control->IsVisible() ? "hidden"
                                                : "disabled";
    Refuse(std::string(command) + ": control " + Shown(idText) + " is " + state);
    return nullptr;
  }
  return control;
}

// Empty lines and lines starting with '#' are skipped. Words are split at single spaces, and the
// last argument of each command is the whole rest of the line.
void ScriptBackend::Execute(std::string_view line) {
  if (line.empty() || line.front() == '#')
    return;
  std::string_view rest = line;
  std::string_view command = NextWord(rest);

  if (command == "type") {
    std::string_view id = NextWord(rest);
    if (Control* control = TargetControl(id, command)) {
      // The text after the id is unescaped whole, spaces included.
      if (!framework::user::TypeText(*control, UnescapeScriptText(rest))) {
        Refuse("type: control " + Shown(id) + " takes no text");
      }
    }
  } else if (command == "click") {
    // The whole rest of the line is the control id.
    if (Control* control = TargetControl(rest, command)) {
      if (!framework::user::Click(*control))
        Refuse("click: control " + Shown(rest) + " cannot be clicked");
    }
  } else if (command == "select" || command == "dblclick") {
    std::string_view id = NextWord(rest);
    auto index = ParseNumber(rest);
    Control* control = TargetControl(id, command);
    // A missing control was already refused by TargetControl, so only a missing or non-numeric
    // item number is refused here.
    if (control && !index) {
      Refuse(std::string(command) + ": no item number");
    } else if (control) {
      bool done = command == "select"
                      ? framework::user::Select(*control, static_cast<int>(*index))
                      : framework::user::DoubleClick(*control, static_cast<int>(*index));
      if (!done)
        Refuse(std::string(command) + ": control " + Shown(id) + " has no item " + Shown(rest));
    }
  } else if (command == "key") {
    Window* window = TargetWindow();
    if (!window) {
      Refuse("key: no window is shown");
    } else if (rest == "enter") {
      if (!framework::user::PressEnter(*window))
        Refuse("key enter: the default button is disabled");
    } else if (rest == "escape" || rest == "close") {
      framework::user::RequestClose(*window);
    } else {
      Refuse("key: unknown key " + Shown(rest));
    }
  } else if (command == "window") {
    // The name stays in force for every later command until the next "window" command.
    namedWindow_ = std::string(rest);
  } else if (command == "advance") {
    auto milliseconds = ParseNumber(rest);
    if (!milliseconds || *milliseconds < 0) {
      Refuse("advance: not a number of milliseconds: " + Shown(rest));
    } else {
      Advance(*milliseconds);
    }
  } else if (command == "run") {
    RunTimersOut();
  } else if (command == "file" || command == "file-cancel") {
    // Only valid while RunOpenFileDialog is waiting. The answer is recorded here, and that
    // dialog's loop sees it before the next line.
    if (!waitingFileDialog_ || !fileAnswer_) {
      Refuse(std::string(command) + ": no open-file dialog is waiting");
    } else {
      fileAnswer_->answered = true;
      if (command == "file")
        fileAnswer_->path = UnescapeScriptText(rest);
    }
  } else if (command == "dump") {
    Dump();
  } else {
    Refuse("unknown command: " + Shown(command));
  }
}

// Fires due timers at their own due times, in order, up to now_ + milliseconds, then sets the
// clock to that target. From now_ 100, "advance 50" with a 20 ms timer due at 120 fires at 120 and
// 140, then leaves now_ at 150.
void ScriptBackend::Advance(std::int64_t milliseconds) {
  std::int64_t target = now_ + milliseconds;
  while (auto due = framework::NextTimerDue()) {
    if (*due > target)
      break;
    if (framework::EndRequested())
      return;
    if (*due > now_)
      now_ = *due;
    framework::FireDueTimers(now_);
    auto after = framework::NextTimerDue();
    // A timer still due at the same time after firing would make this loop repeat forever.
    if (after && *after <= now_)
      break;  // a timer that cannot fire here; do not spin
  }
  now_ = target;
}

// Fires timers until none is set, but never past kRunBoundMs beyond the current time; at that
// bound the clock stops there and the command is refused.
void ScriptBackend::RunTimersOut() {
  std::int64_t bound = now_ + kRunBoundMs;
  while (auto due = framework::NextTimerDue()) {
    if (framework::EndRequested())
      return;
    if (*due > bound) {
      now_ = bound;
      Refuse("run: timers still set after " + std::to_string(kRunBoundMs) + " ms");
      return;
    }
    if (*due > now_)
      now_ = *due;
    framework::FireDueTimers(now_);
    auto after = framework::NextTimerDue();
    if (after && *after <= now_)
      break;
  }
}

void ScriptBackend::Dump() {
  // Cleared so that a failure message reports only an error from this dump's writes.
  errno = 0;
  for (Window* window : framework::AllWindows()) {
    output_ << "window " << WindowName(*window) << ' ' << QuoteDumpText(window->Caption()) << ' '
            << (window->IsVisible() ? "shown" : "hidden") << '\n';
    // File dialogs are listed by their window line only, without controls.
    if (window->Kind() != WindowKind::FileDialog) {
      for (const auto& control : window->Controls()) {
        output_ << "  " << KindName(control->Kind()) << ' ' << control->Id() << ' '
                << QuoteDumpText(control->Text()) << ' '
                << (control->IsEnabled() ? "enabled" : "disabled");
        if (control->IsDestroyed())
          output_ << " destroyed";
        if (control->Kind() == ControlKind::CheckBox) {
          output_ << (control->GetCheck() ? " checked" : " unchecked");
        }
        if (control->IsPushButton() && control->IsDefaultButton())
          output_ << " default";
        // List rows go out in 64 KiB chunks, each write checked; a failed write ends the dump and
        // asks the program to end.
        if (auto* list = dynamic_cast<framework::ListBox*>(control.get())) {
          output_ << " extent=" << list->GetHorizontalExtent() << " sel=" << list->GetCurSel()
                  << '\n';
          // One buffer for the whole list: a dump may hold a million lines.
          std::string lines;
          for (int i = 0; i < list->GetCount(); ++i) {
            lines += "    ";
            AppendDumpText(lines, list->ItemText(i));
            lines += '\n';
            if (lines.size() >= (1 << 16)) {
              output_ << lines;
              lines.clear();
              if (!output_)
                return OutputLost(errno);
            }
          }
          output_ << lines;
        } else if (auto* combo = dynamic_cast<framework::ComboBox*>(control.get())) {
          output_ << " sel=" << combo->GetCurSel() << '\n';
          for (int i = 0; i < combo->GetCount(); ++i) {
            output_ << "    " << QuoteDumpText(combo->GetLBText(i)) << '\n';
          }
        } else {
          output_ << '\n';
        }
      }
    }
    // Each window's timers are listed after its controls, by id and period.
    for (const framework::TimerInfo& timer : framework::WindowTimers(*window)) {
      output_ << "  timer " << timer.id << ' ' << timer.periodMs << '\n';
    }
  }
  // "end" marks the close of one dump, so a reader knows where it stops.
  output_ << "end\n";
  output_.flush();
  if (!output_)
    OutputLost(errno);
}

// The end is requested with kLostOutputStatus in every case; only the message is left out when a
// termination signal is already ending the program.
void ScriptBackend::OutputLost(int error) {
  // A write cut short by a termination signal is part of that ending.
  if (!framework::EndRequested()) {
    errors_ << "morvel: standard output cannot be written"
            << (error != 0 ? std::string(": ") + std::strerror(error) : std::string())
            << "; the script ends\n";
    errors_.flush();
  }
  framework::RequestEnd(kLostOutputStatus);
}

}  // namespace headless
