/*
 * Models the windows and controls that backends display. Setters change the model only when the
 * value differs, then tell the current backend, if any, through Control::Changed or the Window
 * calls; changes made after a window is destroyed go unreported. Each Window joins a process-wide
 * list when built and leaves it on Destroy, and AllWindows reads that list. Combo boxes keep their
 * items in a vector, list boxes keep theirs in an OrderedList, and both move their selection as
 * rows come and go.
 */
#include "framework/window.h"

#include <algorithm>

#include "framework/backend.h"
#include "framework/timers.h"
#include "platform/text/ascii_case.h"

namespace framework {

namespace {

// The list is built on first use, so it is ready whenever the first Window is constructed.
std::vector<Window*>& WindowList() {
  static std::vector<Window*> windows;
  return windows;
}

// Each Show(true) takes the next serial, so a higher shownSerial_ marks the window shown last.
std::uint64_t nextShownSerial = 1;

// Windows-style search: from the item after start to the end, then from the top.
template <typename Predicate>
int SearchFrom(const std::vector<std::string>& items, int start, Predicate matches) {
  int count = static_cast<int>(items.size());
  if (count == 0)
    return CB_ERR;
  // With start 2 of 5 items, the search visits 3, 4, 0, 1, 2, so the start item is checked last; a
  // start that is negative or out of range searches from 0.
  int first = (start < 0 || start >= count) ? 0 : start + 1;
  for (int step = 0; step < count; ++step) {
    int index = (first + step) % count;
    if (matches(items[static_cast<std::size_t>(index)]))
      return index;
  }
  return CB_ERR;
}

}  // namespace

// ---- Control

Control::Control(Window& owner, const ControlTemplate& controlTemplate)
    : owner_(owner), template_(controlTemplate), text_(controlTemplate.caption) {}

void Control::Changed() {
  if (Backend* backend = CurrentBackend(); backend && !owner_.IsDestroyed()) {
    backend->ControlChanged(*this);
  }
}

void Control::SetWindowText(std::string text) {
  if (text == text_)
    return;
  text_ = std::move(text);
  Changed();
}

void Control::EnableWindow(bool enable) {
  if (enable == enabled_)
    return;
  enabled_ = enable;
  // The window's focus is cleared before this control reports, and the window tells the backend
  // through WindowChanged.
  if (!enabled_ && owner_.Focus() == this)
    owner_.SetFocus(nullptr);
  Changed();
}

void Control::ShowWindow(int command) {
  // Any command other than SW_HIDE shows the control.
  bool visible = command != SW_HIDE;
  if (visible == visible_)
    return;
  visible_ = visible;
  if (!visible_ && owner_.Focus() == this)
    owner_.SetFocus(nullptr);
  Changed();
}

void Control::DestroyWindow() {
  if (destroyed_)
    return;
  destroyed_ = true;
  // The control stays in its window's list and is only flagged; Find still returns it, but
  // DefaultButton skips it.
  if (owner_.Focus() == this)
    owner_.SetFocus(nullptr);
  Changed();
}

void Control::SetCheck(int state) {
  // Any state other than BST_CHECKED clears the check.
  bool checked = state == BST_CHECKED;
  if (checked == checked_)
    return;
  checked_ = checked;
  Changed();
}

// ---- ComboBox

std::string ComboBox::GetLBText(int index) const {
  // An index out of range gives an empty string.
  if (index < 0 || index >= GetCount())
    return {};
  return items_[static_cast<std::size_t>(index)];
}

int ComboBox::AddString(std::string text) {
  auto position = items_.end();
  if (HasStyle(kStyleSorted)) {
    // upper_bound places the new item after equal ones. For example, adding "b" to {"A","B","c"}:
    // "B" and "b" fold equal, the byte tie puts "B" first, so "b" lands at 2.
    position = std::upper_bound(items_.begin(), items_.end(), text,
                                [](const std::string& a, const std::string& b) {
                                  return OrderedList::CompareKeys(a, b) < 0;
                                });
  }
  int index = static_cast<int>(position - items_.begin());
  items_.insert(position, std::move(text));
  // An item inserted at or before the selected one pushes the selection down by one.
  if (selection_ >= index)
    ++selection_;
  Changed();
  return index;
}

int ComboBox::FindStringExact(int start, std::string_view text) const {
  return SearchFrom(items_, start, [text](const std::string& item) {
    // Only whole items match, with ASCII case ignored; SelectString matches by prefix.
    return platform::EqualIgnoringAsciiCase(item, text);
  });
}

int ComboBox::SelectString(int start, std::string_view text) {
  int index = SearchFrom(items_, start, [text](const std::string& item) {
    return platform::StartsWithIgnoringAsciiCase(item, text);
  });
  // When nothing matches, the selection stays as it was.
  if (index != CB_ERR)
    SetCurSel(index);
  return index;
}

int ComboBox::SetCurSel(int index) {
  // An out-of-range index clears the selection and still notifies the backend.
  if (index < 0 || index >= GetCount()) {
    selection_ = CB_ERR;
    Changed();
    return CB_ERR;
  }
  selection_ = index;
  // One notice to the backend, whether or not the field's text changes.
  const std::string& item = items_[static_cast<std::size_t>(index)];
  if (item == Text())
    Changed();
  else
    SetWindowText(item);
  return index;
}

// ---- ListBox

std::string_view ListBox::ItemText(int index) const {
  if (index < 0 || index >= GetCount())
    return {};
  return items_.Text(index);
}

int ListBox::AddString(std::string_view text) {
  // A sorted list box places the item through the list's own key function, and both paths share
  // InsertString's notices.
  int index = HasStyle(kStyleSorted) ? items_.SortedIndexFor(text) : GetCount();
  return InsertString(index, text);
}

int ListBox::InsertString(int index, std::string_view text) {
  int count = GetCount();
  // A negative index appends; an index past the end fails.
  if (index < 0)
    index = count;
  if (index > count)
    return LB_ERR;
  Backend* backend = Owner().IsDestroyed() ? nullptr : CurrentBackend();
  // The backend hears of the row only once it can no longer fail to come:
  // running out of memory leaves list and backend as they were.
  items_.Insert(index, text, [this, backend, index] {
    if (backend)
      backend->ListRowsAboutToInsert(*this, index, 1);
  });
  if (selection_ >= index)
    ++selection_;
  if (backend)
    backend->ListRowsInserted(*this, index, 1);
  return index;
}

int ListBox::DeleteString(int index) {
  return DeleteStrings(index, 1);
}

int ListBox::DeleteStrings(int index, int count) {
  if (index < 0 || index >= GetCount() || count < 1)
    return LB_ERR;
  // With 10 items, index 8 and count 5 erase only 2.
  count = std::min(count, GetCount() - index);
  Backend* backend = Owner().IsDestroyed() ? nullptr : CurrentBackend();
  if (backend)
    backend->ListRowsAboutToRemove(*this, index, count);
  items_.Erase(index, count);
  // Erasing 2 at index 3 moves selection 7 to 5, while selection 4 was erased and becomes LB_ERR.
  if (selection_ >= index + count) {
    selection_ -= count;
  } else if (selection_ >= index) {
    selection_ = LB_ERR;
  }
  if (backend)
    backend->ListRowsRemoved(*this, index, count);
  // Returns the number of items left.
  return GetCount();
}

void ListBox::ResetContent() {
  int count = GetCount();
  if (count == 0)
    return;
  Backend* backend = Owner().IsDestroyed() ? nullptr : CurrentBackend();
  if (backend)
    backend->ListRowsAboutToRemove(*this, 0, count);
  items_.Clear();
  selection_ = LB_ERR;
  if (backend)
    backend->ListRowsRemoved(*this, 0, count);
}

int ListBox::SetCurSel(int index) {
  // An index of -1 clears the selection and returns LB_ERR; the backend hears only of a real
  // change.
  if (index < -1 || index >= GetCount())
    return LB_ERR;
  if (index != selection_) {
    selection_ = index;
    Changed();
  }
  return index == -1 ? LB_ERR : index;
}

void ListBox::SetHorizontalExtent(int pixels) {
  if (pixels == horizontalExtent_)
    return;
  horizontalExtent_ = pixels;
  Changed();
}

// ---- Window

Window::Window(WindowKind kind, const DialogTemplate& dialogTemplate, WindowEvents* events)
    : kind_(kind), template_(dialogTemplate), events_(events), caption_(dialogTemplate.caption) {
  // Controls follow template order; combo boxes and list boxes get their own classes, and every
  // other kind is a plain Control.
  controls_.reserve(template_.controls.size());
  for (const ControlTemplate& control : template_.controls) {
    switch (control.kind) {
      case ControlKind::ComboBox:
        controls_.push_back(std::make_unique<ComboBox>(*this, control));
        break;
      case ControlKind::ListBox:
        controls_.push_back(std::make_unique<ListBox>(*this, control));
        break;
      default:
        controls_.push_back(std::make_unique<Control>(*this, control));
        break;
    }
  }
  // The window is in AllWindows before the backend hears of it.
  WindowList().push_back(this);
  if (Backend* backend = CurrentBackend())
    backend->WindowCreated(*this);
}

Window::~Window() {
  // Destroying here takes the window out of the shared list, so the list keeps no pointer to freed
  // memory.
  if (!destroyed_)
    Destroy();
}

void Window::SetCaption(std::string caption) {
  if (caption == caption_)
    return;
  caption_ = std::move(caption);
  if (Backend* backend = CurrentBackend(); backend && !destroyed_)
    backend->WindowChanged(*this);
}

void Window::Show(bool visible) {
  if (destroyed_)
    return;
  // Showing an already visible window still takes a new serial but does not notify the backend.
  if (visible)
    shownSerial_ = nextShownSerial++;
  if (visible == visible_)
    return;
  visible_ = visible;
  if (Backend* backend = CurrentBackend())
    backend->WindowChanged(*this);
}

void Window::Destroy() {
  if (destroyed_)
    return;
  visible_ = false;
  destroyed_ = true;
  // The window's timers stop, so none fire for a window that is gone.
  KillWindowTimers(*this);
  auto& windows = WindowList();
  windows.erase(std::remove(windows.begin(), windows.end(), this), windows.end());
  if (Backend* backend = CurrentBackend())
    backend->WindowDestroyed(*this);
}

Control* Window::Find(int id) const {
  // Returns the first control with the id, destroyed or not.
  for (const auto& control : controls_) {
    if (control->Id() == id)
      return control.get();
  }
  return nullptr;
}

int Window::IndexOf(const Control& control) const {
  for (std::size_t i = 0; i < controls_.size(); ++i) {
    if (controls_[i].get() == &control)
      return static_cast<int>(i);
  }
  return -1;
}

Control* Window::DefaultButton() const {
  for (const auto& control : controls_) {
    // The first default push button in template order wins.
    if (control->IsPushButton() && control->IsDefaultButton() && !control->IsDestroyed()) {
      return control.get();
    }
  }
  return nullptr;
}

void Window::SetFocus(Control* control) {
  if (control == focus_)
    return;
  focus_ = control;
  if (Backend* backend = CurrentBackend(); backend && !destroyed_)
    backend->WindowChanged(*this);
}

Control* Window::FirstTabStop() const {
  for (const auto& control : controls_) {
    // Disabled and hidden controls are skipped even when they have a tab stop.
    if (control->HasStyle(kStyleTabStop) && control->IsInteractive())
      return control.get();
  }
  return nullptr;
}

const std::vector<Window*>& AllWindows() {
  return WindowList();
}

}  // namespace framework
