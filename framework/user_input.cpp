/*
 * Acts out a user's actions on a window's controls. Each control function first checks through
 * Acceptable that the control is interactive and its window is not destroyed, changes the
 * control's model through its own setters, and then hands the notification code for that action to
 * the owner window's WindowEvents, if it has any. DoubleClick builds on Select, and PressEnter
 * builds on Click.
 */
#include "framework/user_input.h"

namespace framework::user {

namespace {

void Notify(Control& control, int code) {
  if (WindowEvents* events = control.Owner().Events())
    events->OnNotify(control.Id(), code);
}

bool Acceptable(const Control& control) {
  return control.IsInteractive() && !control.Owner().IsDestroyed();
}

}  // namespace

bool TypeText(Control& control, std::string text) {
  if (!Acceptable(control))
    return false;
  if (control.Kind() != ControlKind::Edit && control.Kind() != ControlKind::ComboBox)
    return false;
  // Identical text counts as typed, but no update or change notice goes out because nothing
  // changed.
  if (control.Text() == text)
    return true;
  control.SetWindowText(std::move(text));
  // Both kinds get the update notice before the change notice.
  if (control.Kind() == ControlKind::Edit) {
    Notify(control, EN_UPDATE);
    Notify(control, EN_CHANGE);
  } else {
    Notify(control, CBN_EDITUPDATE);
    Notify(control, CBN_EDITCHANGE);
  }
  return true;
}

bool Click(Control& control) {
  if (!Acceptable(control))
    return false;
  // Any state other than BST_CHECKED counts as unchecked, so it becomes checked; push buttons hold
  // no state and only notify.
  if (control.Kind() == ControlKind::CheckBox) {
    control.SetCheck(control.GetCheck() == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
  } else if (control.Kind() != ControlKind::PushButton) {
    return false;
  }
  Notify(control, BN_CLICKED);
  return true;
}

bool Select(Control& control, int index) {
  if (!Acceptable(control))
    return false;
  // A list box sends LBN_SELCHANGE only with kStyleNotify, while a combo box always sends
  // CBN_SELCHANGE; an index out of range changes nothing.
  if (auto* list = dynamic_cast<ListBox*>(&control)) {
    if (index < 0 || index >= list->GetCount())
      return false;
    list->SetCurSel(index);
    if (list->HasStyle(kStyleNotify))
      Notify(control, LBN_SELCHANGE);
    return true;
  }
  if (auto* combo = dynamic_cast<ComboBox*>(&control)) {
    if (index < 0 || index >= combo->GetCount())
      return false;
    combo->SetCurSel(index);
    Notify(control, CBN_SELCHANGE);
    return true;
  }
  return false;
}

bool DoubleClick(Control& control, int index) {
  auto* list = dynamic_cast<ListBox*>(&control);
  // A notifying list box hears LBN_SELCHANGE from Select first, then LBN_DBLCLK.
  if (!list || !Select(control, index))
    return false;
  if (list->HasStyle(kStyleNotify))
    Notify(control, LBN_DBLCLK);
  return true;
}

bool PressEnter(Window& window) {
  if (window.IsDestroyed())
    return false;
  Control* focus = window.Focus();
  // A default button that is disabled or hidden makes Enter return false rather than fall through
  // to IDOK.
  if (focus && focus->IsPushButton() && focus->IsInteractive())
    return Click(*focus);
  if (Control* button = window.DefaultButton())
    return Click(*button);
  // Still returns true when the window has no events.
  if (WindowEvents* events = window.Events())
    events->OnNotify(IDOK, BN_CLICKED);
  return true;
}

bool RequestClose(Window& window) {
  if (window.IsDestroyed())
    return false;
  if (WindowEvents* events = window.Events())
    events->OnCloseRequest();
  return true;
}

std::optional<std::string> Copy(Control& control) {
  if (!Acceptable(control))
    return std::nullopt;
  WindowEvents* events = control.Owner().Events();
  return events ? events->TextToCopy(control.Id()) : std::nullopt;
}

}  // namespace framework::user
