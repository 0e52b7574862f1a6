#include "ui/terminal/key_decoder.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "platform/text/utf8.h"

namespace terminal::keys {

namespace {

constexpr unsigned char kEscape = 0x1B;
constexpr unsigned char kBell = 0x07;
constexpr unsigned char kCancel = 0x18;
constexpr unsigned char kSubstitute = 0x1A;
constexpr unsigned char kDelete = 0x7F;
constexpr unsigned char kBackspace = 0x08;

// No key or report needs more parameter bytes than this; a longer sequence is
// read to its end and dropped, so its length costs nothing.
constexpr std::size_t kLongestParameters = 32;
constexpr int kLargestParameter = 65535;

// The bytes of a UTF-8 character that starts with `lead`; 0 for a byte that
// cannot start one.
std::size_t Utf8Length(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF)
    return 2;
  if (lead >= 0xE0 && lead <= 0xEF)
    return 3;
  if (lead >= 0xF0 && lead <= 0xF4)
    return 4;
  return 0;
}

bool IsParameterByte(unsigned char byte) {
  return byte >= 0x30 && byte <= 0x3F;
}
bool IsIntermediateByte(unsigned char byte) {
  return byte >= 0x20 && byte <= 0x2F;
}
bool IsFinalByte(unsigned char byte) {
  return byte >= 0x40 && byte <= 0x7E;
}

// The numbers of "1;5" or "200": an empty field is 0, a sub-parameter after
// ":" is left out.
std::vector<int> Numbers(const std::string& parameters) {
  std::vector<int> numbers(1, 0);
  bool inSub = false;
  for (char c : parameters) {
    if (c == ';') {
      numbers.push_back(0);
      inSub = false;
    } else if (c == ':') {
      inSub = true;
    } else if (c >= '0' && c <= '9' && !inSub) {
      int& n = numbers.back();
      n = std::min(kLargestParameter, n * 10 + (c - '0'));
    }
  }
  return numbers;
}

InputEvent KeyEvent(Key key) {
  InputEvent event;
  event.key = key;
  return event;
}

InputEvent FunctionKey(int number) {
  InputEvent event;
  event.key = Key::Function;
  event.number = number;
  return event;
}

InputEvent CharacterEvent(char32_t ch) {
  InputEvent event;
  event.key = Key::Char;
  event.ch = ch;
  return event;
}

// The keys that send "Esc [ n ~" (and rxvt's "Esc [ n ^", "$", "@" with Ctrl
// and Shift): the VT220's editing keys, rxvt's Home and End, function keys.
std::optional<InputEvent> NumberedKey(int number) {
  switch (number) {
    case 1:
    case 7:
      return KeyEvent(Key::Home);
    case 2:
      return KeyEvent(Key::Insert);
    case 3:
      return KeyEvent(Key::Delete);
    case 4:
    case 8:
      return KeyEvent(Key::End);
    case 5:
      return KeyEvent(Key::PageUp);
    case 6:
      return KeyEvent(Key::PageDown);
    default:
      break;
  }
  // F1 to F20, numbered with the gaps the VT220 left.
  static constexpr int kFunctionCodes[] = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21,
                                           23, 24, 25, 26, 28, 29, 31, 32, 33, 34};
  for (int i = 0; i < static_cast<int>(std::size(kFunctionCodes)); ++i) {
    if (kFunctionCodes[i] == number)
      return FunctionKey(i + 1);
  }
  return std::nullopt;
}

// The final letters that name the same key after CSI and after SS3.
std::optional<InputEvent> LetteredKey(unsigned char final) {
  switch (final) {
    case 'A':
    case 'a':  // rxvt: with Shift (CSI) or Ctrl (SS3)
      return KeyEvent(Key::Up);
    case 'B':
    case 'b':
      return KeyEvent(Key::Down);
    case 'C':
    case 'c':
      return KeyEvent(Key::Right);
    case 'D':
    case 'd':
      return KeyEvent(Key::Left);
    case 'H':
      return KeyEvent(Key::Home);
    case 'F':
      return KeyEvent(Key::End);
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return FunctionKey(final - 'P' + 1);
    default:
      return std::nullopt;
  }
}

// Modifiers as xterm encodes them in a parameter: 1 + Shift 1, Alt 2, Ctrl 4.
bool AltIn(int modifiers) {
  return modifiers > 1 && ((modifiers - 1) & 2) != 0;
}

}  // namespace

std::optional<InputEvent> KeyDecoder::Take() {
  if (events_.empty())
    return std::nullopt;
  InputEvent event = events_.front();
  events_.pop_front();
  return event;
}

void KeyDecoder::Emit(InputEvent event) {
  event.alt = event.alt || alt_;
  alt_ = false;
  events_.push_back(event);
}

void KeyDecoder::Emit(Key key) {
  Emit(KeyEvent(key));
}

void KeyDecoder::Reset() {
  state_ = State::Ground;
  alt_ = false;
  introducer_ = 0;
  collected_.clear();
  overlong_ = false;
  stringBody_ = false;
  localeState_ = {};
}

void KeyDecoder::Feed(unsigned char byte) {
  switch (state_) {
    case State::Ground:
      return Ground(byte);
    case State::Escape:
      return AfterEscape(byte);
    case State::Csi:
      return InCsi(byte);
    case State::Ss3:
      return InSs3(byte);
    case State::String:
    case State::StringEscape:
      return InString(byte);
    case State::LinuxFunction:
      if (byte >= 'A' && byte <= 'E') {
        Emit(FunctionKey(byte - 'A' + 1));
        return Reset();
      }
      Reset();
      // Anything else ends the sequence; a control or Esc is read anew.
      if (byte < 0x20 || byte >= 0x7F)
        Ground(byte);
      return;
    case State::MouseX10:
      collected_ += static_cast<char>(byte);
      if (collected_.size() == 3) {
        auto at = [&](std::size_t i) { return static_cast<unsigned char>(collected_[i]); };
        FinishMouse(at(0) - 32, at(1) - 33, at(2) - 33, false);
        Reset();
      }
      return;
    case State::Character:
      return InCharacter(byte);
  }
}

void KeyDecoder::Ground(unsigned char byte) {
  if (byte == kEscape) {
    state_ = State::Escape;
    alt_ = false;
    return;
  }
  if (byte < 0x80)
    return Character(byte);
  if (encoding_ == Encoding::Utf8) {
    std::size_t length = Utf8Length(byte);
    if (length == 0) {
      // Not the start of a character: an 8-bit terminal's C1 control, or noise.
      if (byte <= 0x9F)
        return C1(byte);
      return Reset();
    }
    state_ = State::Character;
    collected_.assign(1, static_cast<char>(byte));
    return;
  }
  state_ = State::Character;
  InCharacter(byte);
}

void KeyDecoder::InCharacter(unsigned char byte) {
  if (encoding_ == Encoding::Locale) {
    char c = static_cast<char>(byte);
    wchar_t wide = 0;
    std::size_t used = std::mbrtowc(&wide, &c, 1, &localeState_);
    if (used == static_cast<std::size_t>(-2))
      return;  // more bytes to come
    state_ = State::Ground;
    localeState_ = {};
    if (used == static_cast<std::size_t>(-1)) {
      alt_ = false;
      return;
    }
    return Character(static_cast<char32_t>(wide));
  }
  if (!platform::IsUtf8Continuation(static_cast<char>(byte))) {
    // The character was cut short: it is dropped and the byte read anew.
    Reset();
    return Ground(byte);
  }
  collected_ += static_cast<char>(byte);
  if (collected_.size() < Utf8Length(static_cast<unsigned char>(collected_[0])))
    return;
  char32_t cp = 0;
  std::size_t length = platform::DecodeUtf8(collected_, 0, cp);
  bool whole = length == collected_.size();
  collected_.clear();
  state_ = State::Ground;
  if (!whole) {
    alt_ = false;
    return;
  }
  Character(cp);
}

void KeyDecoder::Character(char32_t ch) {
  switch (ch) {
    case '\r':
    case '\n':
      return Emit(Key::Enter);
    case '\t':
      return Emit(Key::Tab);
    case kDelete:
    case kBackspace:
      return Emit(Key::Backspace);
    case kCancel:
    case kSubstitute:
      alt_ = false;
      return;
    default:
      break;
  }
  if (ch < 0x20) {
    InputEvent event;
    event.key = Key::Control;
    event.ch = ch;
    return Emit(event);
  }
  if (ch >= 0x80 && ch <= 0x9F)
    return C1(ch);
  Emit(CharacterEvent(ch));
}

void KeyDecoder::C1(char32_t ch) {
  Reset();
  switch (ch) {
    case 0x9B:
      state_ = State::Csi;
      break;
    case 0x8F:
      state_ = State::Ss3;
      break;
    case 0x90:  // DCS
    case 0x98:  // SOS
    case 0x9D:  // OSC
    case 0x9E:  // PM
    case 0x9F:  // APC
      state_ = State::String;
      break;
    default:
      break;  // any other C1 control does nothing
  }
}

void KeyDecoder::AfterEscape(unsigned char byte) {
  switch (byte) {
    case kEscape:
      if (!alt_) {
        alt_ = true;  // Esc before a sequence: rxvt's Alt, or Esc twice
        return;
      }
      // Esc three times: the first two are one Esc, the third starts anew.
      alt_ = false;
      Emit(Key::Escape);
      return;
    case '[':
      state_ = State::Csi;
      break;
    case 'O':
      state_ = State::Ss3;
      break;
    case ']':
    case 'P':
    case 'X':
    case '^':
    case '_':
      state_ = State::String;
      break;
    default:
      // Alt with a key.
      state_ = State::Ground;
      alt_ = true;
      return Ground(byte);
  }
  introducer_ = byte;
}

void KeyDecoder::InCsi(unsigned char byte) {
  if (byte == kEscape) {
    Reset();
    state_ = State::Escape;
    return;
  }
  if (byte == kDelete)
    return;  // ignored inside a sequence, as terminals do
  if (IsFinalByte(byte))
    return FinishCsi(byte);
  // rxvt ends Shift with an editing key with "$", which is an intermediate
  // byte elsewhere: after digits alone it is the end.
  if (byte == '$' && !collected_.empty() &&
      collected_.find_first_not_of("0123456789;") == std::string::npos)
    return FinishCsi(byte);
  if (IsParameterByte(byte) || IsIntermediateByte(byte)) {
    if (collected_.size() < kLongestParameters)
      collected_ += static_cast<char>(byte);
    else
      overlong_ = true;
    return;
  }
  // A control character or a byte past ASCII cannot be part of the sequence:
  // what came so far is dropped, and the byte is read on its own.
  bool cancels = byte == kCancel || byte == kSubstitute;
  Reset();
  if (!cancels)
    Ground(byte);
}

void KeyDecoder::FinishCsi(unsigned char final) {
  const std::string parameters = collected_;
  const bool overlong = overlong_;
  state_ = State::Ground;
  collected_.clear();
  overlong_ = false;
  if (overlong)
    return Reset();
  if (parameters.empty() && final == 'M') {
    state_ = State::MouseX10;  // three bytes follow
    return;
  }
  if (parameters.empty() && final == '[') {
    state_ = State::LinuxFunction;
    return;
  }
  const char marker = parameters.empty() ? 0 : parameters.front();
  const bool privateMarker = marker >= '<' && marker <= '?';
  std::vector<int> numbers = Numbers(parameters);
  if (marker == '<' && (final == 'M' || final == 'm') && numbers.size() >= 3) {
    // SGR mouse report: button; column; row, with "m" for a release.
    FinishMouse(numbers[0], numbers[1] - 1, numbers[2] - 1, final == 'm');
    return Reset();
  }
  bool intermediates = false;
  for (char c : parameters)
    intermediates = intermediates || IsIntermediateByte(static_cast<unsigned char>(c));
  if (privateMarker || intermediates)
    return Reset();  // replies and reports from the terminal: not keys
  if (final == 'M' && numbers.size() >= 3) {
    // urxvt's mouse report: the button plus 32; column; row.
    FinishMouse(numbers[0] - 32, numbers[1] - 1, numbers[2] - 1, false);
    return Reset();
  }
  std::optional<InputEvent> event;
  if (final == '~' || final == '^' || final == '@' || final == '$')
    event = NumberedKey(numbers[0]);
  else if (final == 'Z')
    event = KeyEvent(Key::BackTab);
  else if (numbers[0] <= 1)  // xterm puts "1;" before the modifiers
    event = LetteredKey(final);
  if (event && numbers.size() >= 2 && AltIn(numbers[1]))
    event->alt = true;
  if (event)
    Emit(*event);
  Reset();
}

void KeyDecoder::InSs3(unsigned char byte) {
  if (byte == kEscape) {
    Reset();
    state_ = State::Escape;
    return;
  }
  if (IsParameterByte(byte)) {
    if (collected_.size() < kLongestParameters)
      collected_ += static_cast<char>(byte);
    else
      overlong_ = true;
    return;
  }
  if (IsFinalByte(byte))
    return FinishSs3(byte);
  bool cancels = byte == kCancel || byte == kSubstitute;
  Reset();
  if (!cancels)
    Ground(byte);
}

void KeyDecoder::FinishSs3(unsigned char final) {
  std::optional<InputEvent> event;
  if (final == 'M') {
    event = KeyEvent(Key::Enter);  // the keypad's Enter
  } else if (final >= 'j' && final <= 'y') {
    // The keypad in application mode: * + , - . / and the digits.
    static constexpr char kKeypad[] = "*+,-./0123456789";
    event = CharacterEvent(static_cast<char32_t>(kKeypad[final - 'j']));
  } else if (final == 'X') {
    event = CharacterEvent('=');
  } else {
    event = LetteredKey(final);
  }
  if (event && !overlong_) {
    std::vector<int> numbers = Numbers(collected_);
    if (AltIn(numbers.back()))
      event->alt = true;
    Emit(*event);
  }
  Reset();
}

void KeyDecoder::InString(unsigned char byte) {
  if (state_ == State::StringEscape) {
    if (byte == '\\')
      return Reset();  // ST: the end
    // Esc and anything else ends the string and starts a sequence of its own.
    Reset();
    state_ = State::Escape;
    return AfterEscape(byte);
  }
  if (byte == kBell || byte == kCancel || byte == kSubstitute)
    return Reset();
  // A single-byte ST ends it where bytes are not UTF-8; in UTF-8 that byte
  // continues a character.
  if (byte == 0x9C && encoding_ == Encoding::Locale)
    return Reset();
  if (byte == kEscape) {
    state_ = State::StringEscape;
    return;
  }
  stringBody_ = true;
}

void KeyDecoder::FinishMouse(int button, int col, int row, bool released) {
  if (released || col < 0 || row < 0)
    return;
  // Motion, and the extra buttons past the wheel, are not used.
  if ((button & 32) != 0 || (button & 128) != 0)
    return;
  InputEvent event;
  event.key = Key::Mouse;
  event.row = row;
  event.col = col;
  if ((button & 64) != 0) {
    if ((button & 3) > 1)
      return;  // the wheel tilted sideways
    event.mouse = (button & 3) == 0 ? MouseAction::WheelUp : MouseAction::WheelDown;
  } else if ((button & 3) == 0) {
    event.mouse = MouseAction::Press;
  } else {
    return;  // the middle or right button, or a release without its button
  }
  alt_ = false;
  Emit(event);
}

void KeyDecoder::Expire() {
  // Esc and an introducer with nothing after it was Alt with that character.
  bool introducerAlone = false;
  switch (state_) {
    case State::Escape:
      alt_ = false;  // Esc twice is one Esc
      Emit(Key::Escape);
      break;
    case State::Csi:
    case State::Ss3:
      introducerAlone = collected_.empty();
      break;
    case State::String:
      introducerAlone = !stringBody_;
      break;
    default:
      break;
  }
  if (introducerAlone && introducer_ != 0) {
    InputEvent event = CharacterEvent(introducer_);
    event.alt = true;
    Emit(event);
  }
  Reset();
}

}  // namespace terminal::keys
