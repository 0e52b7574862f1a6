#pragma once

#include <cstdint>

// Reading the keyboard and the mouse: what the terminal sends is decoded here
// (key_decoder.h) and turned into the named keys below, so nothing else sees
// a terminal's byte sequences.
namespace terminal::keys {

enum class Key {
  None,     // nothing arrived in time
  Char,     // a character, in `ch`
  Control,  // a control character other than the named ones, in `ch` (Ctrl+W is 0x17)
  Enter,
  Escape,
  Tab,
  BackTab,
  Backspace,
  Delete,
  Insert,
  Left,
  Right,
  Up,
  Down,
  Home,
  End,
  PageUp,
  PageDown,
  Function,    // a function key, F1 to F20, its number in `number`
  OpenList,    // F4 or Alt+Down: open a combo box's list
  NextWindow,  // F6 or Ctrl+W: make the next shown window active
  Redraw,      // Ctrl+L
  ClearField,  // Ctrl+U
  Resize,
  Mouse,
  Gone,  // the terminal went away: reading it ends or fails for good
};

enum class MouseAction { Press, DoublePress, WheelUp, WheelDown };

struct InputEvent {
  Key key = Key::None;
  char32_t ch = 0;
  // Alt (or Esc) was held with the key: Alt+S arrives as Key::Char 's', alt.
  bool alt = false;
  int number = 0;
  MouseAction mouse = MouseAction::Press;
  int row = 0;
  int col = 0;
};

// Two presses on one cell this close together make a double press.
constexpr std::int64_t kDoublePressMs = 400;

// How long the rest of a begun sequence may take to follow, as terminal
// editors wait: over a slow link Alt+W arrives as Esc and "w" some tens of
// milliseconds apart, and only a lone Esc is the Escape key.
constexpr int kSequenceWaitMs = 100;

// Waits at most timeoutMs (forever when negative) for one event. It never
// waits longer for the rest of a sequence: what has begun is kept for the
// next call.
InputEvent Read(int timeoutMs);

}  // namespace terminal::keys
