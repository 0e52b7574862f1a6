#include "ui/terminal/keys.h"

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "ui/terminal/key_decoder.h"
#include "ui/terminal/screen.h"

namespace terminal::keys {

namespace {

constexpr char32_t kCtrlL = 0x0C;
constexpr char32_t kCtrlU = 0x15;
constexpr char32_t kCtrlW = 0x17;

std::int64_t MonotonicMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Reads that failed before their time was up, one after the other: a
// terminal that only fails is gone even where poll reports no hang-up.
constexpr int kFailuresMeaningGone = 50;
int earlyFailures = 0;

bool HungUp() {
  pollfd terminal = {screen::InputDescriptor(), POLLIN, 0};
  return ::poll(&terminal, 1, 0) > 0 && (terminal.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

// A read that came back with nothing before its time was up: the terminal
// may be gone.
InputEvent FailedRead() {
  InputEvent event;
  earlyFailures += 1;
  if (HungUp() || earlyFailures >= kFailuresMeaningGone)
    event.key = Key::Gone;
  return event;
}

struct LastPress {
  std::int64_t atMs = -kDoublePressMs * 2;
  int row = -1;
  int col = -1;
};
LastPress lastPress;

KeyDecoder& Decoder() {
  // Made on the first read, once the program has set its locale.
  static KeyDecoder decoder([] {
    const char* codeset = nl_langinfo(CODESET);
    bool utf8 =
        codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
    return utf8 ? KeyDecoder::Encoding::Utf8 : KeyDecoder::Encoding::Locale;
  }());
  return decoder;
}

// When the last byte of a sequence not yet complete arrived.
std::int64_t lastByteMs = 0;

// What a decoded key means here; Key::None for a key with no use.
InputEvent Meaning(InputEvent event) {
  switch (event.key) {
    case Key::Function:
      if (event.number == 4)
        event.key = Key::OpenList;
      else if (event.number == 6)
        event.key = Key::NextWindow;
      else
        event.key = Key::None;
      break;
    case Key::Down:
      if (event.alt)
        event.key = Key::OpenList;
      break;
    case Key::Control:
      if (event.ch == kCtrlW)
        event.key = Key::NextWindow;
      else if (event.ch == kCtrlL)
        event.key = Key::Redraw;
      else if (event.ch == kCtrlU)
        event.key = Key::ClearField;
      else
        event.key = Key::None;
      break;
    case Key::Insert:
      event.key = Key::None;
      break;
    case Key::Mouse:
      if (event.mouse == MouseAction::Press) {
        std::int64_t now = MonotonicMs();
        bool twice = now - lastPress.atMs <= kDoublePressMs && lastPress.row == event.row &&
                     lastPress.col == event.col;
        event.mouse = twice ? MouseAction::DoublePress : MouseAction::Press;
        // A third press starts over rather than making another double press.
        lastPress = twice ? LastPress{} : LastPress{now, event.row, event.col};
      }
      break;
    default:
      break;
  }
  return event;
}

}  // namespace

InputEvent Read(int timeoutMs) {
  KeyDecoder& decoder = Decoder();
  const std::int64_t startMs = MonotonicMs();
  for (;;) {
    while (std::optional<InputEvent> decoded = decoder.Take()) {
      InputEvent event = Meaning(*decoded);
      if (event.key != Key::None)
        return event;
    }
    const std::int64_t now = MonotonicMs();
    int waitMs =
        timeoutMs < 0 ? -1 : static_cast<int>(std::max<std::int64_t>(0, startMs + timeoutMs - now));
    // The rest of a begun sequence is waited for only as long as it may take,
    // and never past the caller's time.
    bool forSequence = false;
    if (decoder.Pending()) {
      int restMs = static_cast<int>(std::max<std::int64_t>(0, lastByteMs + kSequenceWaitMs - now));
      if (waitMs < 0 || restMs <= waitMs) {
        waitMs = restMs;
        forSequence = true;
      }
    }
    // Curses reads the bytes as they come, keypad off: the decoder knows
    // more sequences than any terminal description lists.
    timeout(waitMs);
    const std::int64_t askedMs = MonotonicMs();
    int byte = wgetch(stdscr);
    if (byte == ERR) {
      bool early = waitMs < 0 || MonotonicMs() - askedMs < waitMs;
      if (early)
        return FailedRead();
      earlyFailures = 0;
      if (!forSequence)
        return {};
      decoder.Expire();
      continue;
    }
    earlyFailures = 0;
    if (byte == KEY_RESIZE) {
      InputEvent event;
      event.key = Key::Resize;
      return event;
    }
    if (byte < 0 || byte > 0xFF)
      continue;  // no other key codes come with the keypad off
    lastByteMs = MonotonicMs();
    decoder.Feed(static_cast<unsigned char>(byte));
  }
}

}  // namespace terminal::keys
