#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "framework/file_chooser.h"
#include "framework/window.h"
#include "platform/text/ascii_case.h"
#include "ui/terminal/layout.h"

// What the terminal backend keeps about each window besides the framework's
// models, and the small rules its drawing and input share.

namespace terminal {

// What the screen keeps about one control besides the model.
struct ControlView {
  // Edits and combo fields: the cursor as a byte offset into the text, the
  // first column shown, and the text the cursor was placed in.
  std::size_t cursor = 0;
  int scroll = 0;
  std::string seenText;
  // The whole text is selected (the field was tabbed into): typing replaces it.
  bool allSelected = false;
  // Lists: the first row and column shown, and the selection last brought into view.
  int top = 0;
  int column = 0;
  int seenSelection = -2;
  int rows = 1;  // rows inside the list box as last drawn
  bool moreToTheRight = false;
  // Where it was last drawn, in screen cells, and where a field's text starts.
  CellRect hit;
  int textCol = 0;
};

struct WindowView {
  std::vector<ControlView> controls;
  WindowShape shape;
  CellRect frame;
  bool shown = false;
  // The combo box whose list is open, its highlighted item and first item shown.
  int dropDown = -1;
  int dropHighlight = 0;
  int dropTop = 0;
  CellRect dropRect;
  // An open-file chooser shown in this window.
  std::unique_ptr<framework::FileChooser> chooser;
  // The first entry shown, and the folder it was for: a new folder starts at its top.
  int chooserTop = 0;
  std::string chooserFolder;
  bool chooserDone = false;
  std::optional<std::string> chosen;
  CellRect chooserList;
  CellRect openButton;
  CellRect cancelButton;
  // Screen row -> the column spans [start, end) taken by controls drawn on it
  // so far, so that no two captions run together or cover each other.
  std::unordered_map<int, std::vector<std::pair<int, int>>> taken;
  // Buttons are drawn "[ Cancel ]", or all "[Cancel]" where more fit so; the
  // buttons drawn so far.
  bool paddedButtons = true;
  int buttonsShown = 0;
};

constexpr int kWheelRows = 3;
constexpr int kDropDownRows = 8;
constexpr int kComboButtonWidth = 3;

// Edits and combo boxes take typed text; letters there are not access keys.
inline bool TakesText(const framework::Control& control) {
  return control.Kind() == framework::ControlKind::Edit ||
         control.Kind() == framework::ControlKind::ComboBox;
}

inline bool Drawn(const framework::Control& control) {
  return control.IsVisible() && !control.IsDestroyed();
}

// The key as a lower-case ASCII letter for access keys; 0 for anything else.
inline char AsciiKey(char32_t c) {
  return c < 0x80 ? platform::FoldAscii(static_cast<char>(c)) : 0;
}

// Keeps `top` such that `row` is among the `rows` rows shown from it.
inline int ScrolledTo(int top, int row, int rows) {
  if (row < top)
    return row;
  if (row >= top + rows)
    return row - rows + 1;
  return top;
}

inline int ClampTop(int top, int count, int rows) {
  return std::clamp(top, 0, std::max(0, count - rows));
}

}  // namespace terminal
