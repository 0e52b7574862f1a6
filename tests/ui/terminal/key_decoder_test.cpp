/*
 * Checks that KeyDecoder turns the raw bytes a terminal sends into key, character and mouse
 * events. Each byte string goes one byte at a time into a fresh decoder. Expire then ends any wait
 * for the rest of a sequence, and the events drained with Take are rendered by Describe as short
 * strings, so a whole expected list compares at once. The cases cover editing, arrow and function
 * keys, dropped replies and unknown sequences, Esc as Alt, controls, UTF-8 text, mouse reports, a
 * sequence split across feeds, and decoding through the locale.
 */
#include "ui/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "platform/text/utf8.h"

namespace terminal::keys {
namespace {

// Function yields only "F", and Describe appends the number to give "F5". A key outside the listed
// cases reads "?".
std::string KeyName(Key key) {
  switch (key) {
    case Key::None:
      return "None";
    case Key::Char:
      return "Char";
    case Key::Control:
      return "Control";
    case Key::Enter:
      return "Enter";
    case Key::Escape:
      return "Escape";
    case Key::Tab:
      return "Tab";
    case Key::BackTab:
      return "BackTab";
    case Key::Backspace:
      return "Backspace";
    case Key::Delete:
      return "Delete";
    case Key::Insert:
      return "Insert";
    case Key::Left:
      return "Left";
    case Key::Right:
      return "Right";
    case Key::Up:
      return "Up";
    case Key::Down:
      return "Down";
    case Key::Home:
      return "Home";
    case Key::End:
      return "End";
    case Key::PageUp:
      return "PageUp";
    case Key::PageDown:
      return "PageDown";
    case Key::Function:
      return "F";
    case Key::Mouse:
      return "Mouse";
    default:
      return "?";
  }
}

// One event as a test names it: "Home", "Alt+Char w", "F5", "Control 17",
// "Mouse Press 4,10" (row, column).
std::string Describe(const InputEvent& event) {
  // Alt is a prefix on any kind of key, so Esc followed by the Down sequence reads "Alt+Down".
  std::string text = event.alt ? "Alt+" : "";
  text += KeyName(event.key);
  if (event.key == Key::Char) {
    text += " ";
    // ch holds a code point and is written back as UTF-8, so a non-ASCII character compares equal
    // to the UTF-8 bytes in an expected list.
    platform::AppendUtf8(text, event.ch);
  } else if (event.key == Key::Control) {
    // Controls print their numeric code: Ctrl+W arrives as 0x17 and reads "Control 23".
    text += " " + std::to_string(static_cast<int>(event.ch));
  } else if (event.key == Key::Function) {
    text += std::to_string(event.number);
  } else if (event.key == Key::Mouse) {
    // Indexed by the integer value of event.mouse, so this array follows that enum's order: Press,
    // DoublePress, WheelUp, WheelDown.
    const char* actions[] = {"Press", "DoublePress", "WheelUp", "WheelDown"};
    text += std::string(" ") + actions[static_cast<int>(event.mouse)] + " " +
            std::to_string(event.row) + "," + std::to_string(event.col);
  }
  return text;
}

// Feeds the bytes, then lets the wait for the rest of a sequence run out.
std::vector<std::string> Decode(const std::string& bytes,
                                KeyDecoder::Encoding encoding = KeyDecoder::Encoding::Utf8) {
  // A fresh decoder per call keeps a half-read sequence from one case out of the next.
  KeyDecoder decoder(encoding);
  std::vector<std::string> events;
  for (char byte : bytes)
    decoder.Feed(static_cast<unsigned char>(byte));
  // Without Expire, a trailing lone Esc or "Esc [" would stay pending and never become an event,
  // as in the "Esc alone" case.
  decoder.Expire();
  while (std::optional<InputEvent> event = decoder.Take())
    events.push_back(Describe(*event));
  return events;
}

using Events = std::vector<std::string>;

// One table row. The name is printed only when its events differ.
struct Case {
  const char* name;
  std::string bytes;
  Events events;
};

// Every case uses the default UTF-8 encoding. EXPECT rather than ASSERT reports every failing
// case, not just the first.
void ExpectDecoded(const std::vector<Case>& cases) {
  for (const Case& c : cases)
    EXPECT_EQ(Decode(c.bytes), c.events) << c.name;
}

// The field read "abc4~1~99~xyz" after Home, End and an unknown sequence.
TEST(KeyDecoderTest, SequencesNotInTheTerminalDescriptionAreReadWhole) {
  // The unknown "99~" is dropped whole, digits and tilde included, and the text on either side is
  // unharmed.
  EXPECT_EQ(Decode("abc\x1b[1~\x1b[4~\x1b[99~xyz"),
            (Events{"Char a", "Char b", "Char c", "Home", "End", "Char x", "Char y", "Char z"}));
}

TEST(KeyDecoderTest, EditingKeysAsEachTerminalSendsThem) {
  // Modifier parameters such as ";5", "$", "^" and "@" are parsed and then dropped, so Ctrl+Delete
  // reads as plain Delete. 0x9B is the single-byte form of "Esc [".
  ExpectDecoded({
      {"xterm Home", "\x1b[H", {"Home"}},
      {"xterm End", "\x1b[F", {"End"}},
      {"xterm application Home", "\x1bOH", {"Home"}},
      {"xterm application End", "\x1bOF", {"End"}},
      {"vt220 Home (tmux, screen, PuTTY, Linux)", "\x1b[1~", {"Home"}},
      {"vt220 End (tmux, screen, PuTTY, Linux)", "\x1b[4~", {"End"}},
      {"rxvt Home", "\x1b[7~", {"Home"}},
      {"rxvt End", "\x1b[8~", {"End"}},
      {"Insert", "\x1b[2~", {"Insert"}},
      {"Delete", "\x1b[3~", {"Delete"}},
      {"Page Up", "\x1b[5~", {"PageUp"}},
      {"Page Down", "\x1b[6~", {"PageDown"}},
      {"xterm Ctrl+Delete", "\x1b[3;5~", {"Delete"}},
      {"xterm Ctrl+Home", "\x1b[1;5H", {"Home"}},
      {"rxvt Shift+Home", "\x1b[7$", {"Home"}},
      {"rxvt Ctrl+End", "\x1b[8^", {"End"}},
      {"rxvt Ctrl+Shift+Delete", "\x1b[3@", {"Delete"}},
      {"8-bit CSI Delete",
       "\x9b"
       "3~",
       {"Delete"}},
      {"Shift+Tab", "\x1b[Z", {"BackTab"}},
  });
}

TEST(KeyDecoderTest, ArrowsInEveryCursorMode) {
  // Of the modifiers, only Alt survives: xterm's parameter 3 gives Alt+Down while 5 (Ctrl) is
  // lost, and a doubled Esc before "[B" also marks Alt.
  ExpectDecoded({
      {"normal", "\x1b[A\x1b[B\x1b[C\x1b[D", {"Up", "Down", "Right", "Left"}},
      {"application", "\x1bOA\x1bOB\x1bOC\x1bOD", {"Up", "Down", "Right", "Left"}},
      {"rxvt Shift", "\x1b[a\x1b[b", {"Up", "Down"}},
      {"rxvt Ctrl", "\x1bOc\x1bOd", {"Right", "Left"}},
      {"xterm Alt+Down", "\x1b[1;3B", {"Alt+Down"}},
      {"xterm Ctrl+Up", "\x1b[1;5A", {"Up"}},
      {"rxvt Alt+Down", "\x1b\x1b[B", {"Alt+Down"}},
      {"8-bit SS3",
       "\x8f"
       "A",
       {"Up"}},
  });
}

TEST(KeyDecoderTest, FunctionKeysOfEachTerminal) {
  // F11 is "23~" because "22~" is skipped. The Linux console's "Esc [ [" letters A to E are F1 to
  // F5. The keypad sequences OM, Oq and Ok become Enter and the characters they stand for.
  ExpectDecoded({
      {"xterm F1 to F4", "\x1bOP\x1bOQ\x1bOR\x1bOS", {"F1", "F2", "F3", "F4"}},
      {"vt220, rxvt and PuTTY F1 to F5",
       "\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~",
       {"F1", "F2", "F3", "F4", "F5"}},
      {"Linux console F1 to F5",
       "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E",
       {"F1", "F2", "F3", "F4", "F5"}},
      {"F6 to F12",
       "\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~",
       {"F6", "F7", "F8", "F9", "F10", "F11", "F12"}},
      {"xterm Shift+F4", "\x1b[1;2S", {"F4"}},
      {"xterm Ctrl+F6", "\x1b[17;5~", {"F6"}},
      {"old xterm Shift+F1", "\x1bO2P", {"F1"}},
      {"keypad Enter and digits", "\x1bOM\x1bOq\x1bOk", {"Enter", "Char 1", "Char +"}},
  });
}

// Whatever Morvel does not know is dropped whole; nothing of it is typed.
TEST(KeyDecoderTest, UnknownSequencesAndTerminalRepliesAreDropped) {
  // Replies such as cursor reports, device attributes and focus events yield nothing. String
  // commands run until BEL or "Esc \" and are swallowed whole. Paste marks are dropped but the
  // pasted text is kept. A 5000-digit parameter is still dropped whole. The UTF-8 pair C2 85
  // decodes to a C1 control, which is dropped.
  ExpectDecoded({
      {"unknown numbered key", "a\x1b[99~b", {"Char a", "Char b"}},
      {"keypad 5", "a\x1b[Eb\x1bOEc", {"Char a", "Char b", "Char c"}},
      {"cursor position report", "\x1b[12;40R", {}},
      {"device attributes reply", "\x1b[?64;1;2;6;22c", {}},
      {"mode report with an intermediate byte", "\x1b[?1;2$yz", {"Char z"}},
      {"focus in and out", "\x1b[I\x1b[O", {}},
      {"bracketed paste marks",
       "\x1b[200~pasted\x1b[201~",
       {"Char p", "Char a", "Char s", "Char t", "Char e", "Char d"}},
      {"OSC ended by BEL", "\x1b]11;rgb:0000/0000/0000\x07x", {"Char x"}},
      {"OSC ended by ST", "\x1b]10;rgb:ffff/ffff/ffff\x1b\\x", {"Char x"}},
      {"DCS reply", "\x1bP1+r6b6d6f7573=1B5B4D\x1b\\x", {"Char x"}},
      {"APC, PM and SOS", "\x1b_a\x07\x1b^b\x07\x1bXc\x1b\\x", {"Char x"}},
      {"8-bit OSC",
       "\x9d"
       "0;t\x07x",
       {"Char x"}},
      {"a very long sequence", "\x1b[" + std::string(5000, '1') + "~x", {"Char x"}},
      {"a lone C1 control",
       "a\xc2\x85"
       "b",
       {"Char a", "Char b"}},
  });
}

TEST(KeyDecoderTest, AnEscapeInsideASequenceStartsAnother) {
  // An Esc ends the sequence in progress without an event and starts a new one. A control such as
  // CR ends it and is then decoded itself. CAN (0x18) cancels it outright.
  ExpectDecoded({
      {"CSI cut by Esc", "\x1b[1\x1b[4~", {"End"}},
      {"OSC cut by Esc", "\x1b]0;title\x1b[A", {"Up"}},
      {"CSI cut by a control", "\x1b[1\r", {"Enter"}},
      {"CSI cancelled", "\x1b[1\x18x", {"Char x"}},
  });
}

TEST(KeyDecoderTest, EscapeAloneAltWithAKeyAndControls) {
  // After Expire, an unfinished "Esc [", "Esc O" or "Esc P" becomes Alt with that character rather
  // than being lost. CR and LF both give Enter, and DEL and BS both give Backspace.
  ExpectDecoded({
      {"Esc alone", "\x1b", {"Escape"}},
      {"Esc twice is one Esc", "\x1b\x1b", {"Escape"}},
      {"Alt+W", "\x1bw", {"Alt+Char w"}},
      {"Alt+Shift+X", "\x1bX", {"Alt+Char X"}},
      {"Alt with a non-ASCII letter", "\x1b\xc3\xa9", {"Alt+Char \xc3\xa9"}},
      {"Esc [ alone is Alt+[", "\x1b[", {"Alt+Char ["}},
      {"Esc O alone is Alt+O", "\x1bO", {"Alt+Char O"}},
      {"Esc P alone is Alt+P", "\x1bP", {"Alt+Char P"}},
      {"Enter, Tab, Backspace",
       "\r\n\t\x7f\x08",
       {"Enter", "Enter", "Tab", "Backspace", "Backspace"}},
      {"Ctrl+W, Ctrl+L, Ctrl+U", "\x17\x0c\x15", {"Control 23", "Control 12", "Control 21"}},
  });
}

TEST(KeyDecoderTest, TextInUtf8) {
  // Malformed UTF-8 (a stray continuation byte, a truncated character or the overlong C0 AF) is
  // dropped, and the byte after it is still decoded. A character cut off by the end of input is
  // dropped at Expire.
  ExpectDecoded({
      {"two, three and four bytes",
       "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80",
       {"Char \xc3\xa9", "Char \xe2\x82\xac", "Char \xf0\x9f\x98\x80"}},
      {"a stray continuation byte",
       "a\xbf"
       "b",
       {"Char a", "Char b"}},
      {"a character cut short",
       "\xe2\x82"
       "x",
       {"Char x"}},
      {"an overlong form",
       "\xc0\xaf"
       "x",
       {"Char x"}},
      {"a character cut by the end of input", "x\xe2\x82", {"Char x"}},
  });
}

TEST(KeyDecoderTest, MouseReportsInEachEncoding) {
  // The button, column and row bytes are each offset by 32, and positions on the wire are 1-based.
  // So column 10 is sent as 43, and x10(0, 10, 4) reads "Mouse Press 4,10".
  auto x10 = [](int button, int col, int row) {
    return std::string("\x1b[M") + static_cast<char>(32 + button) + static_cast<char>(33 + col) +
           static_cast<char>(33 + row);
  };
  // Button 3 is a release and yields nothing. A column byte of 183 is read as column 150, not as
  // UTF-8. SGR reports are 1-based, so "0;11;5M" is row 4, column 10. A lowercase m (release), the
  // middle button and motion are dropped. Ctrl (+16) still counts as a press. In urxvt's form, 32
  // minus 32 is button 0.
  ExpectDecoded({
      {"X10 press and release", x10(0, 10, 4) + x10(3, 10, 4), {"Mouse Press 4,10"}},
      {"X10 wheel", x10(64, 1, 2) + x10(65, 1, 2), {"Mouse WheelUp 2,1", "Mouse WheelDown 2,1"}},
      {"X10 right button and motion", x10(2, 1, 1) + x10(32, 1, 1) + "x", {"Char x"}},
      {"X10 with bytes past ASCII", x10(0, 150, 3), {"Mouse Press 3,150"}},
      {"SGR press and release", "\x1b[<0;11;5M\x1b[<0;11;5m", {"Mouse Press 4,10"}},
      {"SGR wide screen", "\x1b[<0;300;5M", {"Mouse Press 4,299"}},
      {"SGR wheel", "\x1b[<64;3;2M\x1b[<65;3;2M", {"Mouse WheelUp 1,2", "Mouse WheelDown 1,2"}},
      {"SGR with Ctrl", "\x1b[<16;3;2M", {"Mouse Press 1,2"}},
      {"SGR middle button", "\x1b[<1;3;2M", {}},
      {"urxvt press", "\x1b[32;11;5M", {"Mouse Press 4,10"}},
      {"a report cut short", "\x1b[M ", {}},
  });
}

TEST(KeyDecoderTest, ASequenceSplitAcrossReadsIsStillOne) {
  // "Esc [1" is incomplete, so Pending is true and Take yields nothing.
  KeyDecoder decoder;
  for (char byte : std::string("\x1b[1"))
    decoder.Feed(static_cast<unsigned char>(byte));
  EXPECT_TRUE(decoder.Pending());
  EXPECT_FALSE(decoder.Take().has_value()) << "nothing until the sequence is whole";
  // The '~' completes the sequence without any call to Expire.
  decoder.Feed('~');
  EXPECT_FALSE(decoder.Pending());
  std::optional<InputEvent> event = decoder.Take();
  ASSERT_TRUE(event.has_value());
  EXPECT_EQ(Describe(*event), "Home");
}

TEST(KeyDecoderTest, TheLocaleEncodingDecodesItsOwnCharacters) {
  // The locale is process-wide. If "C.UTF-8" is missing, the ASSERT stops the test before anything
  // is changed.
  ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr);
  EXPECT_EQ(Decode("\xc3\xa9\x1b[4~x", KeyDecoder::Encoding::Locale),
            (Events{"Char \xc3\xa9", "End", "Char x"}));
  // Puts the locale back so the change does not outlast this test.
  std::setlocale(LC_ALL, "C");
}

}  // namespace
}  // namespace terminal::keys
