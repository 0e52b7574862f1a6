/*
 * Builds an in-memory dialog template, a header followed by one item per control, from the
 * framework's DialogTemplate, and maps its style flags and control kinds to the system's window
 * styles and predefined classes. A Writer collects 16-bit words in order and hands them back as
 * DWORDs, so the buffer starts on a 4-byte boundary. Each item is padded to such a boundary before
 * it is written. ClassAtom is the one mapping from kind to class, used both for the atom written
 * into each item and for ControlClassName.
 */
#include "ui/win32/dialog_resource.h"

#include <cstring>

namespace win32ui {
namespace {

using framework::ControlKind;

// Atoms of the predefined control classes in a dialog item template.
WORD ClassAtom(ControlKind kind) {
  // Push buttons, check boxes and group boxes share the button class. Any value not listed falls
  // to the static class below.
  switch (kind) {
    case ControlKind::PushButton:
    case ControlKind::CheckBox:
    case ControlKind::GroupBox:
      return 0x0080;
    case ControlKind::Edit:
      return 0x0081;
    case ControlKind::Static:
      return 0x0082;
    case ControlKind::ListBox:
      return 0x0083;
    case ControlKind::ComboBox:
      return 0x0085;
  }
  return 0x0082;
}

// Double writes the low word first, the order a DWORD has in memory on this platform.
class Writer {
 public:
  void Word(WORD value) { words_.push_back(value); }
  void Double(DWORD value) {
    Word(LOWORD(value));
    Word(HIWORD(value));
  }
  // 8-bit text in the system's code page, as the resource's wide string.
  void Text(const std::string& text) {
    // Empty text still writes its terminator: "" takes one word, and "OK" takes three ('O', 'K',
    // 0).
    if (!text.empty()) {
      int length =
          ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
      std::wstring wide(static_cast<std::size_t>(length), L'\0');
      ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                            length);
      for (wchar_t c : wide)
        Word(static_cast<WORD>(c));
    }
    Word(0);
  }
  // Pads one zero word when the count is odd, so the next field starts on a 4-byte boundary: seven
  // words become eight.
  void AlignToDouble() {
    if (words_.size() % 2 != 0)
      Word(0);
  }
  std::vector<DWORD> Finish() {
    AlignToDouble();
    // After the padding the word count is even, so halving it loses nothing.
    std::vector<DWORD> out(words_.size() / 2);
    std::memcpy(out.data(), words_.data(), words_.size() * sizeof(WORD));
    return out;
  }

 private:
  std::vector<WORD> words_;
};

}  // namespace

DWORD DialogStyle(const framework::DialogTemplate& dialog) {
  // Never visible on creation: the framework shows a dialog once it is initialised.
  DWORD style = WS_POPUP | DS_SETFONT;
  if (dialog.styles & framework::kDialogCaption)
    style |= WS_CAPTION;
  if (dialog.styles & framework::kDialogSystemMenu)
    style |= WS_SYSMENU;
  if (dialog.styles & framework::kDialogMinimizeBox)
    style |= WS_MINIMIZEBOX;
  if (dialog.styles & framework::kDialogModalFrame)
    style |= DS_MODALFRAME;
  return style;
}

DWORD ControlStyle(const framework::ControlTemplate& control) {
  const unsigned s = control.styles;
  // Controls are visible at creation, unlike the dialog itself.
  DWORD style = WS_CHILD | WS_VISIBLE;
  if (s & framework::kStyleTabStop)
    style |= WS_TABSTOP;
  if (s & framework::kStyleVScroll)
    style |= WS_VSCROLL;
  if (s & framework::kStyleHScroll)
    style |= WS_HSCROLL;
  if (s & framework::kStyleBorder)
    style |= WS_BORDER;
  switch (control.kind) {
    case ControlKind::PushButton:
      style |= (s & framework::kStyleDefaultButton) ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
      break;
    case ControlKind::CheckBox:
      style |= BS_AUTOCHECKBOX;
      break;
    case ControlKind::GroupBox:
      style |= BS_GROUPBOX;
      break;
    case ControlKind::Edit:
      if (s & framework::kStyleAutoHScroll)
        style |= ES_AUTOHSCROLL;
      break;
    case ControlKind::ComboBox:
      // Without kStyleDropDown the combo box has no editable field, only its list.
      style |= (s & framework::kStyleDropDown) ? CBS_DROPDOWN : CBS_DROPDOWNLIST;
      if (s & framework::kStyleSorted)
        style |= CBS_SORT;
      if (s & framework::kStyleAutoHScroll)
        style |= CBS_AUTOHSCROLL;
      break;
    case ControlKind::ListBox:
      if (s & framework::kStyleSorted)
        style |= LBS_SORT;
      if (s & framework::kStyleNotify)
        style |= LBS_NOTIFY;
      if (s & framework::kStyleUseTabStops)
        style |= LBS_USETABSTOPS;
      if (s & framework::kStyleNoIntegralHeight)
        style |= LBS_NOINTEGRALHEIGHT;
      break;
    case ControlKind::Static:
      style |= SS_LEFT;
      if (s & framework::kStylePathEllipsis)
        style |= SS_PATHELLIPSIS;
      break;
  }
  return style;
}

const char* ControlClassName(ControlKind kind) {
  // Going through ClassAtom keeps these names in step with the atoms written into the templates.
  switch (ClassAtom(kind)) {
    case 0x0080:
      return "Button";
    case 0x0081:
      return "Edit";
    case 0x0083:
      return "ListBox";
    case 0x0085:
      return "ComboBox";
    default:
      return "Static";
  }
}

// The header is written in the template's fixed order: style, extended style, item count, x, y,
// width, height, menu, class, caption, then the font.
std::vector<DWORD> BuildDialogResource(const framework::DialogTemplate& dialog) {
  Writer out;
  DWORD style = DialogStyle(dialog);
  out.Double(style);
  out.Double(0);  // extended style
  out.Word(static_cast<WORD>(dialog.controls.size()));
  out.Word(0);  // x and y: the system centres nothing; the backend places it
  out.Word(0);
  out.Word(static_cast<WORD>(dialog.width));
  out.Word(static_cast<WORD>(dialog.height));
  out.Word(0);  // no menu
  out.Word(0);  // the dialog class
  out.Text(dialog.caption);
  out.Word(static_cast<WORD>(dialog.fontPoints));
  // An empty font name falls back to "MS Sans Serif", since the header always carries a face name.
  out.Text(dialog.fontName.empty() ? std::string("MS Sans Serif") : dialog.fontName);
  for (const framework::ControlTemplate& control : dialog.controls) {
    // Each item must start on a 4-byte boundary, and the previous caption may have left an odd
    // word count.
    out.AlignToDouble();
    out.Double(ControlStyle(control));
    out.Double(0);
    out.Word(static_cast<WORD>(control.rect.x));
    out.Word(static_cast<WORD>(control.rect.y));
    out.Word(static_cast<WORD>(control.rect.width));
    out.Word(static_cast<WORD>(control.rect.height));
    out.Word(static_cast<WORD>(control.id));
    // 0xFFFF says that the next word is a class atom rather than a class name.
    out.Word(0xFFFF);
    out.Word(ClassAtom(control.kind));
    out.Text(control.caption);
    // This word gives the size of the creation data, here zero.
    out.Word(0);  // no creation data
  }
  return out.Finish();
}

}  // namespace win32ui
