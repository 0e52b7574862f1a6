// The Windows backend with real windows: dialogs from the templates, the
// system's controls with the templates' styles, and the model kept in step.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "framework/backend.h"
#include "framework/timers.h"
#include "framework/window.h"
#include "res/resource.h"
#include "res/templates.h"
#include "ui/win32/list_row_text.h"
#include "ui/win32/win32_backend.h"

namespace {
using framework::ControlKind;
constexpr int kEnChange = framework::EN_CHANGE;
constexpr int kComboEditChange = framework::CBN_EDITCHANGE;
constexpr auto kDialogKind = framework::WindowKind::Dialog;
}  // namespace

// After the framework: the system's headers make its names macros.
#include <windows.h>
#undef SetWindowText

namespace {

struct Recorder : framework::WindowEvents {
  void OnNotify(int id, int code) override { notes.push_back({id, code}); }
  void OnCloseRequest() override { ++closes; }
  std::vector<std::pair<int, int>> notes;
  int closes = 0;
};

class Win32BackendTest : public ::testing::Test {
 protected:
  void SetUp() override { framework::SetCurrentBackend(backend_.get()); }
  void TearDown() override { framework::SetCurrentBackend(nullptr); }

  static HWND HandleOf(const framework::Window& window) {
    return static_cast<HWND>(win32ui::DialogHandle(window));
  }
  static std::string ClassOf(HWND hwnd) {
    char name[64] = {};
    ::GetClassNameA(hwnd, name, sizeof name);
    std::string text = name;
    for (char& c : text)
      c = static_cast<char>(::toupper(static_cast<unsigned char>(c)));
    return text;
  }
  static std::string TextOf(HWND hwnd) {
    char text[256] = {};
    ::GetWindowTextA(hwnd, text, sizeof text);
    return text;
  }
  static std::vector<HWND> Children(HWND dialog) {
    std::vector<HWND> children;
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
      children.push_back(child);
    return children;
  }

  std::unique_ptr<framework::Backend> backend_ = win32ui::CreateWin32Backend();
};

// The system's class and the style bits each kind of control must carry.
struct Expected {
  const char* className;
  DWORD styleMask;
  DWORD style;
};

Expected ExpectedFor(const framework::ControlTemplate& control) {
  switch (control.kind) {
    case ControlKind::PushButton:
      return {"BUTTON", 0xF,
              (control.styles & framework::kStyleDefaultButton) ? DWORD(BS_DEFPUSHBUTTON)
                                                                : DWORD(BS_PUSHBUTTON)};
    case ControlKind::CheckBox:
      return {"BUTTON", 0xF, BS_AUTOCHECKBOX};
    case ControlKind::GroupBox:
      return {"BUTTON", 0xF, BS_GROUPBOX};
    case ControlKind::Edit:
      return {"EDIT", ES_AUTOHSCROLL, ES_AUTOHSCROLL};
    case ControlKind::ComboBox:
      return {"COMBOBOX", CBS_DROPDOWN | CBS_DROPDOWNLIST | CBS_SORT | CBS_AUTOHSCROLL,
              CBS_DROPDOWN | CBS_SORT | CBS_AUTOHSCROLL};
    case ControlKind::ListBox:
      return {"LISTBOX", LBS_SORT | LBS_NOTIFY | LBS_USETABSTOPS | LBS_NOINTEGRALHEIGHT,
              LBS_SORT | LBS_NOTIFY | LBS_USETABSTOPS | LBS_NOINTEGRALHEIGHT};
    case ControlKind::Static:
      return {"STATIC", SS_ELLIPSISMASK,
              (control.styles & framework::kStylePathEllipsis) ? DWORD(SS_PATHELLIPSIS) : 0};
  }
  return {"", 0, 0};
}

TEST_F(Win32BackendTest, EachDialogIsMadeFromItsTemplate) {
  for (const framework::DialogTemplate* dialogTemplate :
       {&res::FindFilesTemplate(), &res::ListFilesTemplate(), &res::SupportInfoTemplate()}) {
    SCOPED_TRACE(dialogTemplate->caption);
    framework::Window window(kDialogKind, *dialogTemplate, nullptr);
    HWND dialog = HandleOf(window);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(ClassOf(dialog), "#32770");
    EXPECT_EQ(TextOf(dialog), dialogTemplate->caption);
    EXPECT_FALSE(::IsWindowVisible(dialog));  // shown only once initialised
    // The program's icon stands in the title bar and the taskbar.
    EXPECT_NE(::SendMessageW(dialog, WM_GETICON, ICON_BIG, 0), 0);
    EXPECT_NE(::SendMessageW(dialog, WM_GETICON, ICON_SMALL, 0), 0);
    DWORD style = static_cast<DWORD>(::GetWindowLongA(dialog, GWL_STYLE));
    EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU), DWORD(WS_CAPTION | WS_SYSMENU));
    LOGFONTA font = {};
    ::GetObjectA(reinterpret_cast<HFONT>(::SendMessageA(dialog, WM_GETFONT, 0, 0)), sizeof font,
                 &font);
    EXPECT_STREQ(font.lfFaceName, "MS Sans Serif");

    std::vector<HWND> children = Children(dialog);
    ASSERT_EQ(children.size(), dialogTemplate->controls.size());
    std::vector<HWND> tabStops;
    for (std::size_t i = 0; i < children.size(); ++i) {
      const framework::ControlTemplate& control = dialogTemplate->controls[i];
      SCOPED_TRACE(control.id);
      HWND child = children[i];
      Expected expected = ExpectedFor(control);
      EXPECT_EQ(static_cast<WORD>(::GetDlgCtrlID(child)), static_cast<WORD>(control.id));
      EXPECT_EQ(ClassOf(child), expected.className);
      DWORD childStyle = static_cast<DWORD>(::GetWindowLongA(child, GWL_STYLE));
      EXPECT_EQ(childStyle & expected.styleMask, expected.style);
      EXPECT_EQ((childStyle & WS_TABSTOP) != 0, (control.styles & framework::kStyleTabStop) != 0);
      // The dialog manager may draw a template's border as a sunken edge.
      DWORD exStyle = static_cast<DWORD>(::GetWindowLongA(child, GWL_EXSTYLE));
      EXPECT_EQ((childStyle & WS_BORDER) != 0 || (exStyle & WS_EX_CLIENTEDGE) != 0,
                (control.styles & framework::kStyleBorder) != 0);
      if (control.kind != ControlKind::ComboBox && control.kind != ControlKind::ListBox &&
          control.kind != ControlKind::Edit) {
        EXPECT_EQ(TextOf(child), control.caption);
      }
      if (childStyle & WS_TABSTOP)
        tabStops.push_back(child);
    }
    // Tab walks the tab stops in template order and comes round again.
    ASSERT_FALSE(tabStops.empty());
    HWND at = tabStops.front();
    for (std::size_t i = 1; i <= tabStops.size(); ++i) {
      at = ::GetNextDlgTabItem(dialog, at, FALSE);
      EXPECT_EQ(at, tabStops[i % tabStops.size()]) << "tab step " << i;
    }
  }
}

TEST_F(Win32BackendTest, ProgramWritesShowWithoutNotificationsUserTypingNotifies) {
  Recorder recorder;
  framework::Window window(kDialogKind, res::ListFilesTemplate(), &recorder);
  HWND dialog = HandleOf(window);
  HWND editor = ::GetDlgItem(dialog, res::IDC_EDITOR_PATH);
  HWND list = ::GetDlgItem(dialog, res::IDC_RESULTS_LIST);

  window.Find(res::IDC_EDITOR_PATH)->SetWindowText("C:\\editor.exe");
  window.Find(res::IDC_EDIT_FILE)->EnableWindow(false);
  auto* results = static_cast<framework::ListBox*>(window.Find(res::IDC_RESULTS_LIST));
  results->AddString("+ C:\\b.c");
  results->AddString("+ C:\\a.c");
  results->SetCurSel(1);
  results->SetHorizontalExtent(1000);
  window.Find(res::IDC_STOP)->DestroyWindow();

  EXPECT_EQ(TextOf(editor), "C:\\editor.exe");
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dialog, res::IDC_EDIT_FILE)));
  EXPECT_EQ(::GetDlgItem(dialog, res::IDC_STOP), nullptr);
  ASSERT_EQ(::SendMessageA(list, LB_GETCOUNT, 0, 0), 2);
  char row[64] = {};
  ::SendMessageA(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(row));
  EXPECT_STREQ(row, "+ C:\\a.c");  // the model's order
  EXPECT_EQ(::SendMessageA(list, LB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(::SendMessageA(list, LB_GETHORIZONTALEXTENT, 0, 0), 1000);
  EXPECT_TRUE(recorder.notes.empty());

  // A keystroke in the field is the user's: the model follows and hears of it.
  window.Show(true);
  ::SetFocus(editor);
  ::SendMessageA(editor, EM_SETSEL, 0, 0);
  // What a keystroke does inside the control: the edit changes its own text.
  ::SendMessageA(editor, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("x"));
  EXPECT_EQ(TextOf(editor), "xC:\\editor.exe");
  EXPECT_EQ(window.Find(res::IDC_EDITOR_PATH)->Text(), "xC:\\editor.exe");
  EXPECT_NE(std::find(recorder.notes.begin(), recorder.notes.end(),
                      std::make_pair(static_cast<int>(res::IDC_EDITOR_PATH), kEnChange)),
            recorder.notes.end());

  // The close box asks the dialog to close.
  ::SendMessageA(dialog, WM_CLOSE, 0, 0);
  EXPECT_EQ(recorder.closes, 1);
}

// The row a list box shows, as the system holds it.
std::wstring RowOf(HWND list, int index) {
  LRESULT length = ::SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length == LB_ERR)
    return L"<no row>";
  std::wstring row(static_cast<std::size_t>(length) + 1, L'\0');
  ::SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(row.data()));
  row.resize(static_cast<std::size_t>(length));
  return row;
}

// A NUL in a file's line used to end the row there, and a row of a megabyte
// showed nothing at all.
TEST_F(Win32BackendTest, ListRowsShowEveryByteAndALongLineItsBeginning) {
  using namespace std::string_literals;
  framework::Window window(kDialogKind, res::ListFilesTemplate(), nullptr);
  HWND list = ::GetDlgItem(HandleOf(window), res::IDC_RESULTS_LIST);
  auto* results = static_cast<framework::ListBox*>(window.Find(res::IDC_RESULTS_LIST));
  results->AddString("+ C:\\a.c");
  results->InsertString(1, "     . 1 before\0after \x1b[1mneedle"s);
  results->InsertString(2, "     . 2 " + std::string(1 << 20, 'x') + "needle");
  results->InsertString(3, "     . 3 \xE6\x97\xA5\xE6\x9C\xAC needle");
  ASSERT_EQ(::SendMessageW(list, LB_GETCOUNT, 0, 0), 4);
  EXPECT_EQ(RowOf(list, 0), L"+ C:\\a.c");
  EXPECT_EQ(RowOf(list, 1), L"     . 1 before^@after ^[[1mneedle");
  const std::wstring longRow = RowOf(list, 2);
  EXPECT_EQ(longRow.size(), win32ui::kLongestListRow + 1);
  EXPECT_EQ(longRow.substr(0, 12), L"     . 2 xxx");
  // The item's bytes read in the system's code page, whichever it is.
  EXPECT_EQ(RowOf(list, 3),
            win32ui::ListRowText("     . 3 \xE6\x97\xA5\xE6\x9C\xAC needle", ::GetACP()));
}

// Types each character through the system's keyboard input, as a person
// would, and lets the dialog take the messages.
void TypeKeys(HWND dialog, std::string_view keys) {
  for (char c : keys) {
    INPUT press[2] = {};
    for (INPUT& input : press) {
      input.type = INPUT_KEYBOARD;
      input.ki.wScan = static_cast<unsigned char>(c);
      input.ki.dwFlags = KEYEVENTF_UNICODE;
    }
    press[1].ki.dwFlags |= KEYEVENTF_KEYUP;
    ::SendInput(2, press, sizeof(INPUT));
    MSG message;
    while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (!::IsDialogMessageA(dialog, &message)) {
        ::TranslateMessage(&message);
        ::DispatchMessageA(&message);
      }
    }
  }
}

TEST_F(Win32BackendTest, TypedTextArrivesInOrderInTheComboBoxAndTheEdit) {
  Recorder recorder;
  framework::Window window(kDialogKind, res::FindFilesTemplate(), &recorder);
  HWND dialog = HandleOf(window);
  auto* directory = static_cast<framework::ComboBox*>(window.Find(res::IDC_START_DIRECTORY));
  // Earlier directories, the last one chosen: the field starts with it.
  directory->AddString("Z:\\tmp\\three");
  directory->AddString("Z:\\other");
  directory->AddString("Z:\\tmp");
  // Typing passes through the chosen item's text and goes on past its end.
  directory->SetCurSel(directory->FindStringExact(-1, "Z:\\tmp"));
  window.Show(true);
  ::SetForegroundWindow(dialog);

  HWND combo = ::GetDlgItem(dialog, res::IDC_START_DIRECTORY);
  HWND comboField = ::GetWindow(combo, GW_CHILD);
  ASSERT_NE(comboField, nullptr);
  // As Tab does: the focus comes with the whole text selected, so typing replaces it.
  ::SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(combo), TRUE);
  TypeKeys(dialog, "Z:\\tmp\\twee");
  EXPECT_EQ(TextOf(combo), "Z:\\tmp\\twee");
  EXPECT_EQ(directory->Text(), "Z:\\tmp\\twee");

  HWND pattern = ::GetDlgItem(dialog, res::IDC_SEARCH_STRING);
  window.Find(res::IDC_SEARCH_STRING)->SetWindowText("old");
  ::SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(pattern), TRUE);
  TypeKeys(dialog, "needle");
  EXPECT_EQ(TextOf(pattern), "needle");
  EXPECT_EQ(window.Find(res::IDC_SEARCH_STRING)->Text(), "needle");
  EXPECT_NE(std::find(recorder.notes.begin(), recorder.notes.end(),
                      std::make_pair(static_cast<int>(res::IDC_START_DIRECTORY), kComboEditChange)),
            recorder.notes.end());
}

// A directory of any script in the history: the user's pick selects it in
// the model, though the system's list holds it in UTF-16.
TEST_F(Win32BackendTest, PickingAHistoryItemOfAnyScriptSelectsIt) {
  if (::GetACP() != CP_UTF8)
    GTEST_SKIP() << "this system keeps its own ANSI code page, " << ::GetACP();
  framework::Window window(kDialogKind, res::FindFilesTemplate(), nullptr);
  HWND dialog = HandleOf(window);
  auto* directory = static_cast<framework::ComboBox*>(window.Find(res::IDC_START_DIRECTORY));
  const std::string cyrillic = "Z:\\\xD0\xB6\xD1\x83\xD0\xBA";
  directory->AddString("Z:\\tmp");
  directory->AddString(cyrillic);
  directory->AddString("Z:\\\xE6\x97\xA5\xE6\x9C\xAC");
  HWND combo = ::GetDlgItem(dialog, res::IDC_START_DIRECTORY);
  const LRESULT shown = ::SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                       reinterpret_cast<LPARAM>(L"Z:\\\u0436\u0443\u043A"));
  ASSERT_NE(shown, CB_ERR);
  // What the combo box does and tells its dialog when the user picks an item.
  ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(shown), 0);
  ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(res::IDC_START_DIRECTORY, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(combo));
  EXPECT_EQ(directory->GetCurSel(), directory->FindStringExact(-1, cyrillic));
  EXPECT_EQ(directory->Text(), cyrillic);
}

int ticks = 0;
void CountTick(framework::Window*, unsigned, std::uintptr_t, std::uint32_t) {
  ++ticks;
}

// A character outside the ANSI code page, typed as a person types it, goes
// through the backend's own loop into the Unicode dialog whole; the field
// then holds it in the code page the program runs with (UTF-8 by its
// manifest).
TEST_F(Win32BackendTest, TypedCharactersOfAnyScriptReachTheModel) {
  if (::GetACP() != CP_UTF8)
    GTEST_SKIP() << "this system keeps its own ANSI code page, " << ::GetACP();
  framework::Window window(kDialogKind, res::FindFilesTemplate(), nullptr);
  HWND dialog = HandleOf(window);
  window.Show(true);
  ::SetForegroundWindow(dialog);
  HWND text = ::GetDlgItem(dialog, res::IDC_SEARCH_STRING);
  ::SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(text), TRUE);
  const std::wstring typed = L"\u65E5\u672C \u0436";
  std::vector<INPUT> keys;
  for (wchar_t c : typed) {
    for (DWORD up : {DWORD(0), DWORD(KEYEVENTF_KEYUP)}) {
      INPUT input = {};
      input.type = INPUT_KEYBOARD;
      input.ki.wScan = c;
      input.ki.dwFlags = KEYEVENTF_UNICODE | up;
      keys.push_back(input);
    }
  }
  ::SendInput(static_cast<UINT>(keys.size()), keys.data(), sizeof(INPUT));
  const std::string expected = "\xE6\x97\xA5\xE6\x9C\xAC \xD0\xB6";
  // The loop ends when the field holds the text, or after a second of ticks.
  ticks = 0;
  framework::SetWindowTimer(window, 1, 20, CountTick);
  backend_->RunModalLoop(window, [&] {
    return window.Find(res::IDC_SEARCH_STRING)->Text() == expected || ticks >= 50;
  });
  EXPECT_EQ(window.Find(res::IDC_SEARCH_STRING)->Text(), expected);
  window.Destroy();
}

TEST_F(Win32BackendTest, TimersTickInTheModalLoopAndDieWithTheWindow) {
  auto window =
      std::make_unique<framework::Window>(kDialogKind, res::SupportInfoTemplate(), nullptr);
  ticks = 0;
  framework::SetWindowTimer(*window, 1, 20, CountTick);
  backend_->RunModalLoop(*window, [] { return ticks >= 3; });
  EXPECT_EQ(ticks, 3);
  window->Destroy();
  EXPECT_FALSE(framework::AnyTimerSet());
}

}  // namespace
