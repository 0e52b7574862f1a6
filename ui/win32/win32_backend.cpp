#include "ui/win32/win32_backend.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "framework/handler_depth.h"
#include "framework/timers.h"
#include "framework/user_input.h"
#include "framework/window.h"
#include "ui/win32/system_dialogs.h"

// The framework names its constants as the system does; the system's headers
// make them macros. Taken here, before those headers come in.
namespace win32ui {
namespace {
constexpr int kIdOk = framework::IDOK;
constexpr int kIdCancel = framework::IDCANCEL;
constexpr int kChecked = framework::BST_CHECKED;
constexpr int kUnchecked = framework::BST_UNCHECKED;
constexpr int kNoItem = framework::CB_ERR;
constexpr framework::WindowKind kMessageBoxKind = framework::WindowKind::MessageBox;
constexpr framework::WindowKind kDialogKind = framework::WindowKind::Dialog;
}  // namespace
}  // namespace win32ui

#include <windows.h>

#include "ui/win32/dialog_resource.h"
#include "ui/win32/list_row_text.h"

namespace win32ui {

namespace {

// The system's untyped procedure address as the function it is.
template <typename Function>
Function ProcedureOf(HMODULE module, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(::GetProcAddress(module, name)));
}

constexpr UINT_PTR kTimerId = 1;

struct View {
  framework::Window* model = nullptr;
  HWND dialog = nullptr;
  // The control windows in template order; null once a control is destroyed.
  std::vector<HWND> controls;
  bool shownOnce = false;
};

View* ViewOf(const framework::Window& window) {
  return static_cast<View*>(window.backendData);
}

// Not sized by WM_GETTEXTLENGTH alone: a combo box may report less than its field holds.
std::string TextOf(HWND hwnd) {
  std::size_t size =
      std::max<std::size_t>(256, static_cast<std::size_t>(::GetWindowTextLengthA(hwnd)) + 1);
  for (;;) {
    std::string text(size, '\0');
    int got = ::GetWindowTextA(hwnd, text.data(), static_cast<int>(size));
    if (got < 0)
      got = 0;
    if (static_cast<std::size_t>(got) + 1 < size) {
      text.resize(static_cast<std::size_t>(got));
      return text;
    }
    size *= 2;
  }
}

std::string ComboItem(HWND combo, int index) {
  LRESULT length = ::SendMessageA(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length == CB_ERR)
    return {};
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  ::SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(text.data()));
  // The length the system gives an ANSI caller for a Unicode list may be
  // more than the text takes; the text ends at its terminator.
  text.resize(std::strlen(text.c_str()));
  return text;
}

int IndexOfControl(const framework::Window& window, const framework::Control& control) {
  const auto& controls = window.Controls();
  for (std::size_t i = 0; i < controls.size(); ++i) {
    if (controls[i].get() == &control)
      return static_cast<int>(i);
  }
  return -1;
}

HWND HandleOf(const framework::Control& control) {
  View* view = ViewOf(control.Owner());
  int index = view ? IndexOfControl(control.Owner(), control) : -1;
  return index < 0 ? nullptr : view->controls[static_cast<std::size_t>(index)];
}

// A list box that takes many rows in or out at once is drawn once at the end,
// not after each row.
class RedrawPause {
 public:
  RedrawPause(HWND list, int rows) : list_(rows > 16 ? list : nullptr) {
    if (list_)
      ::SendMessageA(list_, WM_SETREDRAW, FALSE, 0);
  }
  ~RedrawPause() { End(); }
  RedrawPause(const RedrawPause&) = delete;
  RedrawPause& operator=(const RedrawPause&) = delete;

  void End() {
    if (!list_)
      return;
    ::SendMessageA(list_, WM_SETREDRAW, TRUE, 0);
    ::InvalidateRect(list_, nullptr, TRUE);
    list_ = nullptr;
  }

 private:
  HWND list_;
};

// The first icon group among the program's resources: its id, or a copy of
// its name, which is valid only during the enumeration.
struct FirstIconGroup {
  std::uintptr_t id = 0;
  std::wstring name;
};

BOOL CALLBACK TakeFirstIconGroup(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR context) {
  auto* first = reinterpret_cast<FirstIconGroup*>(context);
  if (IS_INTRESOURCE(name))
    first->id = reinterpret_cast<std::uintptr_t>(name);
  else
    first->name = name;
  return FALSE;  // the first is the one
}

// The program's own icon at one size, the one Explorer shows; null when the
// program has none.
HICON ProgramIcon(int size) {
  HMODULE module = ::GetModuleHandleW(nullptr);
  FirstIconGroup first;
  ::EnumResourceNamesW(module, MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */, TakeFirstIconGroup,
                       reinterpret_cast<LONG_PTR>(&first));
  if (first.id == 0 && first.name.empty())
    return nullptr;
  LPCWSTR resource = first.id != 0 ? MAKEINTRESOURCEW(first.id) : first.name.c_str();
  return static_cast<HICON>(
      ::LoadImageW(module, resource, IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
}

// Keeps a view of each dialog, the timer window that runs the window timers,
// and the handler depth that keeps user input and timer callbacks out of each
// other.
class Win32Backend : public framework::Backend {
 public:
  Win32Backend() {
    ::QueryPerformanceFrequency(&frequency_);
    ::QueryPerformanceCounter(&start_);
    instance_ = this;
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = ::DefWindowProcA;
    windowClass.hInstance = ::GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "MorvelTimerWindow";
    ::RegisterClassA(&windowClass);
    timerWindow_ = ::CreateWindowExA(0, "MorvelTimerWindow", "", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                     nullptr, windowClass.hInstance, nullptr);
    bigIcon_ = ProgramIcon(::GetSystemMetrics(SM_CXICON));
    smallIcon_ = ProgramIcon(::GetSystemMetrics(SM_CXSMICON));
  }

  ~Win32Backend() override {
    ::KillTimer(timerWindow_, kTimerId);
    ::DestroyWindow(timerWindow_);
    DeleteDeadViews();
    if (ctl3d_) {
      using Unregister = BOOL(WINAPI*)(HINSTANCE);
      if (auto unregister = ProcedureOf<Unregister>(ctl3d_, "Ctl3dUnregister"))
        unregister(::GetModuleHandleA(nullptr));
      ::FreeLibrary(ctl3d_);
    }
    for (HICON icon : {bigIcon_, smallIcon_}) {
      if (icon)
        ::DestroyIcon(icon);
    }
    instance_ = nullptr;
  }

  std::int64_t NowMs() override {
    LARGE_INTEGER now;
    ::QueryPerformanceCounter(&now);
    return (now.QuadPart - start_.QuadPart) * 1000 / frequency_.QuadPart;
  }

  // Loads CTL3D32.DLL and registers the program with it when the library is
  // present; does nothing otherwise.
  bool Enable3dControls() override {
    if (ctl3d_)
      return true;
    HMODULE library = ::LoadLibraryA("CTL3D32.DLL");
    if (!library)
      return false;
    using Register = BOOL(WINAPI*)(HINSTANCE);
    auto registerApp = ProcedureOf<Register>(library, "Ctl3dRegister");
    auto autoSubclass = ProcedureOf<Register>(library, "Ctl3dAutoSubclass");
    HINSTANCE self = ::GetModuleHandleA(nullptr);
    if (!registerApp || !autoSubclass || !registerApp(self)) {
      ::FreeLibrary(library);
      return false;
    }
    autoSubclass(self);
    ctl3d_ = library;
    return true;
  }

  void WindowCreated(framework::Window& window) override {
    if (window.Kind() != kDialogKind)
      return;  // message boxes and file dialogs are the system's own
    auto* view = new View;
    view->model = &window;
    std::vector<DWORD> resource = BuildDialogResource(window.Template());
    // Unicode windows: the list rows are handed over as UTF-16 and keep every
    // character, whatever the ANSI code page; the ANSI messages the rest of
    // the backend sends are converted by the system.
    view->dialog = ::CreateDialogIndirectParamW(
        ::GetModuleHandleW(nullptr), reinterpret_cast<LPCDLGTEMPLATEW>(resource.data()), nullptr,
        DialogProc, reinterpret_cast<LPARAM>(view));
    if (!view->dialog) {
      delete view;
      return;
    }
    window.backendData = view;
    // The title bar, the taskbar and Alt+Tab show the program's icon.
    if (bigIcon_)
      ::SendMessageW(view->dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon_));
    if (smallIcon_)
      ::SendMessageW(view->dialog, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_));
    // The children come in template order.
    for (HWND child = ::GetWindow(view->dialog, GW_CHILD); child;
         child = ::GetWindow(child, GW_HWNDNEXT))
      view->controls.push_back(child);
    view->controls.resize(window.Controls().size(), nullptr);
    Place(view->dialog);
    for (const auto& control : window.Controls())
      SyncControl(*control);
    SyncWindow(window);
  }

  void WindowDestroyed(framework::Window& window) override {
    View* view = ViewOf(window);
    if (!view)
      return;
    window.backendData = nullptr;
    view->model = nullptr;
    // The destruction may come from a handler inside the dialog's own
    // procedure: the view lives on until the loop is back on top.
    ::SetWindowLongPtrA(view->dialog, DWLP_USER, 0);
    ++syncing_;
    ::DestroyWindow(view->dialog);
    --syncing_;
    deadViews_.push_back(view);
  }

  void WindowChanged(framework::Window& window) override { SyncWindow(window); }

  void ControlChanged(framework::Control& control) override { SyncControl(control); }

  void SyncWindow(framework::Window& window) {
    View* view = ViewOf(window);
    if (!view)
      return;
    ++syncing_;
    if (TextOf(view->dialog) != window.Caption())
      ::SetWindowTextA(view->dialog, window.Caption().c_str());
    bool visible = ::IsWindowVisible(view->dialog) != 0;
    if (window.IsVisible() && !visible) {
      ::ShowWindow(view->dialog, SW_SHOW);
      ::SetForegroundWindow(view->dialog);
    } else if (!window.IsVisible() && visible) {
      ::ShowWindow(view->dialog, SW_HIDE);
    }
    if (window.IsVisible()) {
      if (framework::Control* focus = window.Focus()) {
        HWND target = HandleOf(*focus);
        if (target && ::GetFocus() != target)
          ::SendMessageA(view->dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(target), TRUE);
      }
    }
    --syncing_;
  }

  void SyncControl(framework::Control& control) {
    HWND hwnd = HandleOf(control);
    if (!hwnd)
      return;
    ++syncing_;
    if (control.IsDestroyed()) {
      View* view = ViewOf(control.Owner());
      MoveFocusFrom(view->dialog, hwnd);
      ::DestroyWindow(hwnd);
      view->controls[static_cast<std::size_t>(IndexOfControl(control.Owner(), control))] = nullptr;
      --syncing_;
      return;
    }
    using framework::ControlKind;
    switch (control.Kind()) {
      case ControlKind::ComboBox:
        SyncCombo(static_cast<framework::ComboBox&>(control), hwnd);
        break;
      case ControlKind::ListBox:
        SyncListState(static_cast<framework::ListBox&>(control), hwnd);
        break;
      case ControlKind::CheckBox:
        ::SendMessageA(hwnd, BM_SETCHECK,
                       control.GetCheck() == kChecked ? BST_CHECKED : BST_UNCHECKED, 0);
        [[fallthrough]];
      default:
        if (TextOf(hwnd) != control.Text())
          ::SetWindowTextA(hwnd, control.Text().c_str());
        break;
    }
    bool enabled = ::IsWindowEnabled(hwnd) != 0;
    if (enabled != control.IsEnabled()) {
      if (!control.IsEnabled())
        MoveFocusFrom(::GetParent(hwnd), hwnd);
      ::EnableWindow(hwnd, control.IsEnabled());
    }
    bool visible = (::GetWindowLongA(hwnd, GWL_STYLE) & WS_VISIBLE) != 0;
    if (visible != control.IsVisible()) {
      if (!control.IsVisible())
        MoveFocusFrom(::GetParent(hwnd), hwnd);
      ::ShowWindow(hwnd, control.IsVisible() ? SW_SHOWNA : SW_HIDE);
    }
    --syncing_;
  }

  void ListRowsInserted(framework::ListBox& list, int index, int count) override {
    HWND hwnd = HandleOf(list);
    if (!hwnd)
      return;
    ++syncing_;
    RedrawPause pause(hwnd, count);
    // LB_INSERTSTRING keeps the model's place even in a sorted list box. The
    // row shows every byte of the item, a NUL too, as the other front ends do.
    const unsigned codePage = ::GetACP();
    for (int i = 0; i < count; ++i) {
      const std::wstring row = ListRowText(list.ItemText(index + i), codePage);
      ::SendMessageW(hwnd, LB_INSERTSTRING, static_cast<WPARAM>(index + i),
                     reinterpret_cast<LPARAM>(row.c_str()));
    }
    pause.End();
    SyncListState(list, hwnd);
    --syncing_;
  }

  void ListRowsRemoved(framework::ListBox& list, int index, int count) override {
    HWND hwnd = HandleOf(list);
    if (!hwnd)
      return;
    ++syncing_;
    if (list.GetCount() == 0) {
      ::SendMessageA(hwnd, LB_RESETCONTENT, 0, 0);
    } else {
      // From the last row up, so that no row of the range moves before it goes.
      RedrawPause pause(hwnd, count);
      for (int i = index + count - 1; i >= index; --i)
        ::SendMessageA(hwnd, LB_DELETESTRING, static_cast<WPARAM>(i), 0);
    }
    SyncListState(list, hwnd);
    --syncing_;
  }

  void RunModalLoop(framework::Window& window, const std::function<bool()>& finished) override {
    framework::HandlerDepth::NestedLoop nested(depth_);
    if (window.Kind() == kMessageBoxKind) {
      RunMessageBox(window);
    } else {
      ArmTimer();
      MSG message;
      while (!finished()) {
        // Unicode messages for the Unicode dialogs: a typed character
        // reaches its field whole, whatever the ANSI code page.
        if (::GetMessageW(&message, nullptr, 0, 0) <= 0)
          break;
        HWND dialog = DialogFor(message.hwnd);
        if (!dialog || !::IsDialogMessageW(dialog, &message)) {
          ::TranslateMessage(&message);
          ::DispatchMessageW(&message);
        }
        AfterDispatch();
      }
    }
  }

  std::optional<std::string> RunOpenFileDialog(framework::Window& window,
                                               const framework::OpenFileRequest& request) override {
    framework::HandlerDepth::NestedLoop nested(depth_);
    ArmTimer();
    if (window.IsDestroyed())
      return std::nullopt;
    return AskOpenFileName(request);
  }

  void TimersChanged() override { ArmTimer(); }

 private:
  void ArmTimer() {
    std::optional<std::int64_t> due = framework::NextTimerDue();
    if (!due) {
      if (armed_) {
        ::KillTimer(timerWindow_, kTimerId);
        armed_ = false;
      }
      return;
    }
    if (armed_ && armedFor_ == *due)
      return;
    std::int64_t wait = std::clamp<std::int64_t>(*due - NowMs(), USER_TIMER_MINIMUM, INT_MAX);
    ::SetTimer(timerWindow_, kTimerId, static_cast<UINT>(wait), TimerProc);
    armed_ = true;
    armedFor_ = *due;
  }

  static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
      ::SetWindowLongPtrA(hwnd, DWLP_USER, lParam);
      return TRUE;
    }
    auto* view = reinterpret_cast<View*>(::GetWindowLongPtrA(hwnd, DWLP_USER));
    Win32Backend* core = instance_;
    if (!view || !view->model || !core)
      return FALSE;
    switch (message) {
      case WM_COMMAND:
        core->Command(*view, LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
        return TRUE;
      case WM_CLOSE:
        core->Deliver(*view, [&] { framework::user::RequestClose(*view->model); });
        return TRUE;
      default:
        return FALSE;
    }
  }

  static void CALLBACK TimerProc(HWND, UINT, UINT_PTR, DWORD) {
    if (Win32Backend* core = instance_)
      core->OnTimer();
  }

  void OnTimer() {
    ::KillTimer(timerWindow_, kTimerId);
    armed_ = false;
    // Inside a handler the timers wait; the handler's end arms them again.
    if (depth_.FireTimers(NowMs()))
      ArmTimer();
  }

  template <typename Action>
  void Deliver(View& view, Action action) {
    if (syncing_ > 0 || !view.model || view.model->IsDestroyed())
      return;
    if (depth_.RunHandler(action))
      ArmTimer();
  }

  // A user action on a control: the model takes the control's new state, and
  // the framework sends the notification. Changes the program itself made
  // come here too while syncing_ is set, and are dropped.
  void Command(View& view, int id, int code, HWND from) {
    if (syncing_ > 0)
      return;
    framework::Window& window = *view.model;
    framework::Control* control = nullptr;
    for (std::size_t i = 0; i < view.controls.size(); ++i) {
      if (from ? view.controls[i] == from : window.Controls()[i]->Id() == id) {
        control = window.Controls()[i].get();
        break;
      }
    }
    using framework::ControlKind;
    Deliver(view, [&] {
      if (!control) {
        // Enter with no default button, Esc with no Cancel button.
        if (id == kIdCancel)
          framework::user::RequestClose(window);
        else if (id == kIdOk)
          framework::user::PressEnter(window);
        return;
      }
      HWND hwnd = HandleOf(*control);
      switch (control->Kind()) {
        case ControlKind::PushButton:
          if (code == BN_CLICKED)
            framework::user::Click(*control);
          break;
        case ControlKind::CheckBox:
          if (code == BN_CLICKED) {
            int checked =
                ::SendMessageA(hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED ? kChecked : kUnchecked;
            if (checked != control->GetCheck())
              framework::user::Click(*control);
          }
          break;
        case ControlKind::Edit:
          if (code == EN_CHANGE)
            framework::user::TypeText(*control, TextOf(hwnd));
          break;
        case ControlKind::ComboBox: {
          auto& combo = static_cast<framework::ComboBox&>(*control);
          if (code == CBN_EDITCHANGE) {
            framework::user::TypeText(combo, TextOf(hwnd));
          } else if (code == CBN_SELCHANGE) {
            // The system's list and the model may sort alike-but-not-equal
            // texts differently: the item is found by its text.
            int shown = static_cast<int>(::SendMessageA(hwnd, CB_GETCURSEL, 0, 0));
            int index =
                shown == CB_ERR ? kNoItem : combo.FindStringExact(-1, ComboItem(hwnd, shown));
            if (index != kNoItem)
              framework::user::Select(combo, index);
          }
          break;
        }
        case ControlKind::ListBox: {
          int index = static_cast<int>(::SendMessageA(hwnd, LB_GETCURSEL, 0, 0));
          if (code == LBN_SELCHANGE && index != LB_ERR)
            framework::user::Select(*control, index);
          else if (code == LBN_DBLCLK && index != LB_ERR)
            framework::user::DoubleClick(*control, index);
          break;
        }
        default:
          break;
      }
    });
    // A check box ticks itself before it tells; where the model refused the
    // click the box shows the model again.
    if (control && view.model && control->Kind() == ControlKind::CheckBox && code == BN_CLICKED)
      SyncControl(*control);
  }

  void RunMessageBox(framework::Window& window) {
    ArmTimer();
    ShowMessageBox(window);
    // Closing the system's box is pressing OK.
    framework::Control* ok = window.Find(kIdOk);
    if (ok && !window.IsDestroyed())
      depth_.RunHandler([ok] { framework::user::Click(*ok); });
  }

  void AfterDispatch() {
    DeleteDeadViews();
    ArmTimer();
  }

  void DeleteDeadViews() {
    for (View* view : deadViews_)
      delete view;
    deadViews_.clear();
  }

  // The framework dialog that a message's window belongs to.
  static HWND DialogFor(HWND hwnd) {
    HWND top = hwnd ? ::GetAncestor(hwnd, GA_ROOT) : nullptr;
    if (!top)
      return nullptr;
    auto* view = reinterpret_cast<View*>(::GetWindowLongPtrA(top, DWLP_USER));
    return view ? top : nullptr;
  }

  static void Place(HWND dialog) {
    RECT frame;
    RECT work;
    if (!::GetWindowRect(dialog, &frame) || !::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0))
      return;
    int width = frame.right - frame.left;
    int height = frame.bottom - frame.top;
    int x = work.left + std::max(0L, (work.right - work.left - width) / 2);
    int y = work.top + std::max(0L, (work.bottom - work.top - height) / 3);
    ::SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

  // Moves the keyboard focus on before its control is disabled, hidden or
  // destroyed, so the dialog keeps a focus.
  static void MoveFocusFrom(HWND dialog, HWND control) {
    if (::GetFocus() == control)
      ::SendMessageA(dialog, WM_NEXTDLGCTL, 0, FALSE);
  }

  // The combo box's field as the user left it: text, caret and selection. A
  // program write that must pass through the field (the system's list reset or
  // its highlight cleared) puts it back, so typing goes on where it was.
  struct ComboField {
    std::string text;
    DWORD selection = 0;
  };
  static ComboField FieldOf(HWND combo) {
    return {TextOf(combo), static_cast<DWORD>(::SendMessageA(combo, CB_GETEDITSEL, 0, 0))};
  }
  static void Restore(HWND combo, const ComboField& field) {
    ::SetWindowTextA(combo, field.text.c_str());
    ::SendMessageA(combo, CB_SETEDITSEL, 0,
                   MAKELPARAM(LOWORD(field.selection), HIWORD(field.selection)));
  }

  void SyncCombo(framework::ComboBox& combo, HWND hwnd) {
    int count = static_cast<int>(::SendMessageA(hwnd, CB_GETCOUNT, 0, 0));
    bool same = count == combo.GetCount();
    for (int i = 0; same && i < count; ++i)
      same = combo.FindStringExact(-1, ComboItem(hwnd, i)) != kNoItem;
    if (!same) {
      const ComboField field = FieldOf(hwnd);
      ::SendMessageA(hwnd, CB_RESETCONTENT, 0, 0);
      for (int i = 0; i < combo.GetCount(); ++i)
        ::SendMessageA(hwnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(combo.GetLBText(i).c_str()));
      Restore(hwnd, field);
    }
    int selection = combo.GetCurSel();
    int shown = static_cast<int>(::SendMessageA(hwnd, CB_GETCURSEL, 0, 0));
    // The model keeps its chosen item while the user types over it; the system
    // clears its own. Choosing the item again would write it into the field
    // under the user's fingers: only a field that shows the item is matched.
    const bool fieldIsItem = selection != kNoItem && combo.GetLBText(selection) == combo.Text();
    if (!fieldIsItem) {
      // While the user types, the system may highlight the first item the text
      // begins with; the field is the user's and stays as typed. Only a text
      // the program wrote clears that highlight.
      if (shown != CB_ERR && TextOf(hwnd) != combo.Text()) {
        const ComboField field = FieldOf(hwnd);
        ::SendMessageA(hwnd, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        Restore(hwnd, field);
      }
    } else {
      const std::string text = combo.GetLBText(selection);
      if (shown == CB_ERR || ComboItem(hwnd, shown) != text) {
        LRESULT at = ::SendMessageA(hwnd, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                    reinterpret_cast<LPARAM>(text.c_str()));
        // Choosing the item selects the whole field; where the field already
        // shows it (typed to the end of an earlier directory) typing goes on.
        const bool typed = TextOf(hwnd) == text;
        const ComboField field = FieldOf(hwnd);
        ::SendMessageA(hwnd, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
        if (typed)
          Restore(hwnd, field);
      }
    }
    if (TextOf(hwnd) != combo.Text())
      ::SetWindowTextA(hwnd, combo.Text().c_str());
  }

  void SyncListState(framework::ListBox& list, HWND hwnd) {
    int shown = static_cast<int>(::SendMessageA(hwnd, LB_GETCURSEL, 0, 0));
    if (shown != list.GetCurSel())
      ::SendMessageA(hwnd, LB_SETCURSEL, static_cast<WPARAM>(list.GetCurSel()), 0);
    int extent = static_cast<int>(::SendMessageA(hwnd, LB_GETHORIZONTALEXTENT, 0, 0));
    if (extent != list.GetHorizontalExtent())
      ::SendMessageA(hwnd, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(list.GetHorizontalExtent()),
                     0);
  }

  static inline Win32Backend* instance_ = nullptr;
  LARGE_INTEGER frequency_{};
  LARGE_INTEGER start_{};
  HWND timerWindow_ = nullptr;
  HMODULE ctl3d_ = nullptr;
  HICON bigIcon_ = nullptr;
  HICON smallIcon_ = nullptr;
  std::vector<View*> deadViews_;
  framework::HandlerDepth depth_;
  int syncing_ = 0;
  bool armed_ = false;
  std::int64_t armedFor_ = 0;
};

}  // namespace

std::unique_ptr<framework::Backend> CreateWin32Backend() {
  return std::make_unique<Win32Backend>();
}

void* DialogHandle(const framework::Window& window) {
  View* view = ViewOf(window);
  return view ? view->dialog : nullptr;
}

}  // namespace win32ui
