// The contract suite against the Windows backend's real dialogs: the user's
// actions are keyboard and mouse input given to the system (SendInput), which
// reaches the control under the pointer or with the focus as a person's
// does; what it shows is what the system's controls hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ui/contract/backend_contract.h"
#include "ui/win32/win32_backend.h"

namespace {
constexpr auto kComboKind = framework::ControlKind::ComboBox;
}  // namespace

// After the framework: the system's headers make its names macros.
#include <windows.h>

namespace {

std::string Utf8(const std::wstring& text) {
  int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr,
                                   0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                        nullptr, nullptr);
  return bytes;
}

INPUT Key(WORD key, bool up) {
  INPUT input = {};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  return input;
}

INPUT Character(wchar_t c, bool up) {
  INPUT input = {};
  input.type = INPUT_KEYBOARD;
  input.ki.wScan = c;
  input.ki.dwFlags = KEYEVENTF_UNICODE | (up ? KEYEVENTF_KEYUP : 0);
  return input;
}

// The pointer on a point of the screen, with the left button going down or up.
INPUT Mouse(POINT at, DWORD button) {
  INPUT input = {};
  input.type = INPUT_MOUSE;
  input.mi.dx = MulDiv(at.x, 65535, ::GetSystemMetrics(SM_CXSCREEN) - 1);
  input.mi.dy = MulDiv(at.y, 65535, ::GetSystemMetrics(SM_CYSCREEN) - 1);
  input.mi.dwFlags = MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE | button;
  return input;
}

class Win32Driver : public contract::BackendDriver {
 public:
  Win32Driver() : backend_(win32ui::CreateWin32Backend()) {}

  framework::Backend& Backend() override { return *backend_; }

  void Type(framework::Control& field, std::string_view text) override {
    // A click in the field gives it the focus; Home and Shift+End select its
    // text, which the typed text replaces. The keys go where the focus is.
    HWND target = HandleOf(field);
    if (field.Kind() == kComboKind)
      target = ::GetWindow(target, GW_CHILD);
    RECT box = {};
    ::GetClientRect(target, &box);
    std::vector<INPUT> input = PressAt(target, {2, box.bottom / 2});
    for (INPUT key : {Key(VK_HOME, false), Key(VK_HOME, true), Key(VK_SHIFT, false),
                      Key(VK_END, false), Key(VK_END, true), Key(VK_SHIFT, true)})
      input.push_back(key);
    for (char c : text) {
      input.push_back(Character(static_cast<unsigned char>(c), false));
      input.push_back(Character(static_cast<unsigned char>(c), true));
    }
    Send(input);
  }

  void Click(framework::Control& control) override {
    HWND target = HandleOf(control);
    RECT box = {};
    ::GetClientRect(target, &box);
    Send(PressAt(target, {box.right / 2, box.bottom / 2}));
  }

  void Select(framework::ListBox& list, int row) override { Send(RowClick(list, row)); }

  void DoubleClick(framework::ListBox& list, int row) override {
    std::vector<INPUT> input = RowClick(list, row);
    std::vector<INPUT> twice = input;
    twice.insert(twice.end(), input.begin(), input.end());
    Send(twice);
  }

  void Close(framework::Window& window) override {
    // What the close box tells its window.
    ::SendMessageW(DialogOf(window), WM_SYSCOMMAND, SC_CLOSE, 0);
    Pump();
  }

  std::string ShownText(const framework::Control& field) override {
    HWND hwnd = HandleOf(field);
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(hwnd)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        ::GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
    return Utf8(text);
  }

  bool ShownChecked(const framework::Control& checkBox) override {
    return ::SendMessageW(HandleOf(checkBox), BM_GETCHECK, 0, 0) == BST_CHECKED;
  }

  std::string ShownRow(const framework::ListBox& list, int row) override {
    HWND hwnd = HandleOf(list);
    LRESULT length = ::SendMessageW(hwnd, LB_GETTEXTLEN, static_cast<WPARAM>(row), 0);
    if (length == LB_ERR)
      return {};
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    ::SendMessageW(hwnd, LB_GETTEXT, static_cast<WPARAM>(row),
                   reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    return Utf8(text);
  }

 private:
  static HWND DialogOf(const framework::Window& window) {
    return static_cast<HWND>(win32ui::DialogHandle(window));
  }

  static HWND HandleOf(const framework::Control& control) {
    return ::GetDlgItem(DialogOf(control.Owner()), control.Id());
  }

  // A press and release of the left button on a point of a window.
  static std::vector<INPUT> PressAt(HWND window, POINT at) {
    ::ClientToScreen(window, &at);
    return {Mouse(at, MOUSEEVENTF_LEFTDOWN), Mouse(at, MOUSEEVENTF_LEFTUP)};
  }

  static std::vector<INPUT> RowClick(framework::ListBox& list, int row) {
    HWND hwnd = HandleOf(list);
    RECT item = {};
    ::SendMessageW(hwnd, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return PressAt(hwnd, {(item.left + item.right) / 2, (item.top + item.bottom) / 2});
  }

  // Gives the input to the system, and lets the dialogs take every message it made.
  static void Send(std::vector<INPUT> input) {
    ::SendInput(static_cast<UINT>(input.size()), input.data(), sizeof(INPUT));
    Pump();
  }

  static void Pump() {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      HWND dialog = message.hwnd ? ::GetAncestor(message.hwnd, GA_ROOT) : nullptr;
      if (!dialog || !::IsDialogMessageW(dialog, &message)) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
      }
    }
  }

  std::unique_ptr<framework::Backend> backend_;
};

using contract::BackendContract;
INSTANTIATE_TEST_SUITE_P(Contract, BackendContract,
                         ::testing::Values(contract::MakerOf<Win32Driver>("Win32")),
                         contract::DriverName);

}  // namespace
