#pragma once

#include <cstddef>
#include <cwchar>
#include <deque>
#include <optional>
#include <string>

#include "ui/terminal/keys.h"

namespace terminal::keys {

// Turns what a terminal sends into key and mouse events, one byte at a time,
// by the grammar terminals write in: characters (UTF-8, or the locale's own
// encoding), control characters, and escape sequences read whole. A CSI
// sequence runs through its parameter and intermediate bytes to its final
// byte, SS3 to the character after it, and OSC, DCS, SOS, PM and APC to their
// terminator. The sequences that xterm, rxvt, the Linux console, PuTTY, tmux
// and screen send for keys and mouse reports become events; any other
// sequence is dropped whole, so none of it ever arrives as typed text.
//
// It keeps no clock: the reader calls Expire when the rest of a begun
// sequence did not follow in time, which is how a lone Esc is told from the
// start of a sequence or from Alt with a key.
class KeyDecoder {
 public:
  enum class Encoding { Utf8, Locale };
  explicit KeyDecoder(Encoding encoding = Encoding::Utf8) : encoding_(encoding) {}

  void Feed(unsigned char byte);
  // Whether a begun sequence or character waits for more bytes.
  bool Pending() const { return state_ != State::Ground; }
  // The rest of what has begun did not come: Esc alone is the Escape key, Esc
  // and one introducer alone ("Esc [", "Esc O") are Alt with that character,
  // and anything else begun is dropped.
  void Expire();
  // The next event decoded, oldest first.
  std::optional<InputEvent> Take();

 private:
  enum class State {
    Ground,
    Escape,         // after Esc
    Csi,            // after Esc [ or the byte 0x9B
    Ss3,            // after Esc O or the byte 0x8F
    String,         // inside OSC, DCS, SOS, PM or APC
    StringEscape,   // an Esc inside one: a terminator when "\" follows
    LinuxFunction,  // after Esc [ [: the Linux console's F1 to F5
    MouseX10,       // after Esc [ M: three bytes of a mouse report
    Character,      // inside a character of more than one byte
  };

  void Ground(unsigned char byte);
  void AfterEscape(unsigned char byte);
  void InCsi(unsigned char byte);
  void InSs3(unsigned char byte);
  void InString(unsigned char byte);
  void InCharacter(unsigned char byte);
  // A whole character, from a byte or from several.
  void Character(char32_t ch);
  // The C1 control characters: introducers, or nothing.
  void C1(char32_t ch);
  void FinishCsi(unsigned char final);
  void FinishSs3(unsigned char final);
  void FinishMouse(int button, int col, int row, bool released);
  void Emit(InputEvent event);
  void Emit(Key key);
  void Reset();

  Encoding encoding_;
  State state_ = State::Ground;
  // Esc came before what is being read: Alt was held.
  bool alt_ = false;
  // What started the sequence being read: "[", "O", "]" ..., or 0 for a C1 byte.
  unsigned char introducer_ = 0;
  // The parameter and intermediate bytes of a CSI or SS3 sequence, or the
  // bytes of a mouse report or of a character so far.
  std::string collected_;
  // Set once a sequence has more bytes than any key or report needs: it is
  // read to its end and dropped.
  bool overlong_ = false;
  // A string sequence has had bytes after its introducer.
  bool stringBody_ = false;
  // Characters in the locale's encoding are decoded with this state.
  std::mbstate_t localeState_{};
  std::deque<InputEvent> events_;
};

}  // namespace terminal::keys
