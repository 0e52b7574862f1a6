/*
 * Runs CDialog subclasses modally against a headless script backend, which reads its commands from
 * a string and writes window dumps to one stream and refusals to another. ScriptedRun installs
 * that backend for as long as it lives. EchoDialog ties an edit, a check box and a push button to
 * handlers that exchange data and open nested modal windows. ObservingBackend logs busy spells and
 * visibility changes in order, so the tests can check when a dialog is first shown. The last test
 * checks how file filter strings are split.
 */
#include "framework/dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

#include "framework/backend.h"
#include "framework/file_dialog.h"
#include "framework/message_box.h"
#include "ui/headless/script_backend.h"

namespace {

using namespace framework;

// Ids 21 to 24 and IDCANCEL are the ids the scripts name; 23 carries the default-button style.
DialogTemplate EchoTemplate() {
  DialogTemplate dialog;
  dialog.id = 901;
  dialog.caption = "Echo";
  dialog.controls = {
      {21, ControlKind::Edit, "", {0, 0, 40, 12}, kStyleTabStop},
      {22, ControlKind::CheckBox, "Flag", {0, 20, 40, 12}, kStyleTabStop},
      {23, ControlKind::PushButton, "&Copy", {0, 40, 40, 12}, kStyleDefaultButton},
      {24, ControlKind::Static, "", {0, 60, 40, 12}, kStyleNone},
      {IDCANCEL, ControlKind::PushButton, "Cancel", {50, 40, 40, 12}, kStyleTabStop},
  };
  return dialog;
}

// Copies the edit's text to the static on every change; the copy itself
// writes controls through UpdateData, which must not come back as a change.
class EchoDialog : public CDialog {
 public:
  // Each MapCommand binds a control id and notification to a member: a change in edit 21 calls
  // OnTextChanged, a click on button 23 calls OnCopy.
  EchoDialog() : CDialog(templateData) {
    MapCommand(21, EN_CHANGE, &EchoDialog::OnTextChanged);
    MapCommand(23, BN_CLICKED, &EchoDialog::OnCopy);
  }
  bool OnInitDialog() override {
    CDialog::OnInitDialog();
    text = "initial";
    // This writes "initial" into the edit before any script runs; the first test still counts one
    // change, so this write raises no notification.
    UpdateData(false);
    return true;
  }
  // One map serves both directions: UpdateData(true) reads controls into text, flag and copy, and
  // UpdateData(false) writes them back.
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Text(pDX, 21, text);
    DDX_Check(pDX, 22, flag);
    DDX_Text(pDX, 24, copy);
  }
  void OnTextChanged() {
    ++changes;
    UpdateData(true);
    // Traced with the first test's script: the click on 22 sets flag to 1 and typing "abc" gives
    // copy "abc!". The edit is then rewritten as "abc+", which is what the dump shows.
    copy = text + (flag ? "!" : "");
    text += "+";  // written back below; a notification from it would recurse
    UpdateData(false);
  }
  void OnCopy() {
    AfxMessageBox("copied");
    // The message box and the file dialog each run a modal loop inside this handler, so the script
    // answers them in turn.
    CFileDialog files(true, nullptr, nullptr, OFN_EXECUTABLES, "Programs|*||");
    // chosen is read only on IDOK, so a cancelled file dialog leaves it empty.
    if (files.DoModal() == IDOK)
      chosen = files.GetPathName();
  }

  // A single static template, shared by EchoDialog and InitDialog.
  static inline DialogTemplate templateData = EchoTemplate();
  std::string text;
  std::string copy;
  std::string chosen;
  int flag = 0;
  int changes = 0;
};

struct ScriptedRun {
  // Members are built in declaration order, so the streams exist before the backend that takes
  // references to them.
  explicit ScriptedRun(const std::string& script) : input(script), backend(input, output, errors) {
    SetCurrentBackend(&backend);
  }
  // Clears the current backend so no later test reaches this one after it is destroyed.
  ~ScriptedRun() { SetCurrentBackend(nullptr); }
  std::istringstream input;
  std::ostringstream output;
  std::ostringstream errors;
  headless::ScriptBackend backend;
};

TEST(DialogTest, DataExchangeWritesNeverReenterChangeHandlers) {
  // Clicks the check box, types into the edit, dumps the windows and ends the dialog with Escape.
  ScriptedRun run("click 22\ntype 21 abc\ndump\nkey escape\n");
  EchoDialog dialog;
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(dialog.changes, 1);
  EXPECT_EQ(dialog.copy, "abc!");
  EXPECT_NE(run.output.str().find("  edit 21 \"abc+\" enabled\n"), std::string::npos)
      << run.output.str();
  EXPECT_EQ(run.errors.str(), "");
}

TEST(DialogTest, NestedMessageBoxAndFileDialogRunInsideTheHandler) {
  // The click opens the message box, Enter presses its default OK, the file answer goes to the
  // open dialog, and the last click presses Cancel (IDCANCEL is 2) on dialog 901.
  ScriptedRun run(
      "click 23\n"
      "dump\n"
      "key enter\n"
      "dump\n"
      "file /usr/bin/vi\n"
      "window 901\n"
      "click 2\n");
  EchoDialog dialog;
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(dialog.chosen, "/usr/bin/vi");
  const std::string out = run.output.str();
  EXPECT_NE(out.find("window message \"\" shown\n  static -1 \"copied\" enabled\n"
                     "  button 1 \"OK\" enabled default\nend\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("window file \"Open\" shown\nend\n"), std::string::npos) << out;
}

TEST(DialogTest, FileDialogCancelAndRefusedAnswers) {
  // The first file answer arrives before any file dialog is open, so it is refused. file-cancel
  // then cancels the real one and chosen stays empty.
  ScriptedRun run("file /nowhere\nclick 23\nkey enter\nfile-cancel\nkey escape\n");
  EchoDialog dialog;
  dialog.DoModal();
  EXPECT_EQ(dialog.chosen, "");
  EXPECT_NE(run.errors.str().find("no open-file dialog is waiting"), std::string::npos);
}

TEST(DialogTest, ActionsOnUnusableControlsAreRefusedOnStandardError) {
  // Five refusals: a control that does not exist, a click on a static, typing into a check box,
  // advance without a number and an unknown command. Only Escape is acted on.
  ScriptedRun run("click 99\nclick 24\ntype 22 x\nadvance x\nbogus\nkey escape\n");
  EchoDialog dialog;
  dialog.DoModal();
  std::istringstream lines(run.errors.str());
  std::string line;
  int refusals = 0;
  while (std::getline(lines, line)) {
    // rfind from position 0 returns 0 only when the line begins with the prefix.
    EXPECT_EQ(line.rfind("morvel: script: ", 0), 0u) << line;
    ++refusals;
  }
  EXPECT_EQ(refusals, 5);
  EXPECT_EQ(dialog.changes, 0);
}

// Tells what the backend saw, in order: busy spells and the window's
// visibility with its caption.
class ObservingBackend : public headless::ScriptBackend {
 public:
  using ScriptBackend::ScriptBackend;
  void SetBusy(bool busy) override { seen += busy ? "busy;" : "idle;"; }
  void WindowChanged(Window& window) override {
    // Only transitions are logged, so repeated notifications with unchanged visibility add
    // nothing.
    if (window.IsVisible() != visible) {
      visible = window.IsVisible();
      seen += (visible ? "shown " : "hidden ") + window.Caption() + ";";
    }
  }
  std::string seen;
  bool visible = false;
};

class InitDialog : public CDialog {
 public:
  explicit InitDialog(std::function<void(InitDialog&)> init)
      : CDialog(EchoDialog::templateData), init_(std::move(init)) {}
  bool OnInitDialog() override {
    CDialog::OnInitDialog();
    init_(*this);
    return true;
  }

 private:
  std::function<void(InitDialog&)> init_;
};

TEST(DialogTest, InitialisedWhileBusyAndShownAfterUnlessHiddenOrDestroyed) {
  struct Case {
    std::function<void(InitDialog&)> init;
    std::string seen;
  };
  // The first three cases show a dialog after the busy spell, or never. Hiding and then showing it
  // during initialisation shows it while still busy, under the template's caption.
  const Case cases[] = {
      {[](InitDialog& self) { self.SetWindowText("Ready"); }, "busy;idle;shown Ready;"},
      {[](InitDialog& self) { self.ShowWindow(SW_HIDE); }, "busy;idle;"},
      {[](InitDialog& self) { self.DestroyWindow(); }, "busy;idle;"},
      {[](InitDialog& self) {
         self.ShowWindow(SW_HIDE);
         self.ShowWindow(SW_SHOWNORMAL);
       },
       "busy;shown Echo;idle;"},
  };
  for (const Case& c : cases) {
    // advance 50 moves the clock past the 10 ms timer, which ends a dialog that Escape cannot
    // reach.
    std::istringstream input("advance 50\nkey escape\n");
    std::ostringstream output;
    std::ostringstream errors;
    ObservingBackend backend(input, output, errors);
    SetCurrentBackend(&backend);
    InitDialog dialog([&c](InitDialog& self) {
      c.init(self);
      // A hidden dialog takes no keys: a timer ends it.
      self.SetTimer(1, 10, [](Window* window, unsigned, std::uintptr_t, std::uint32_t) {
        static_cast<CDialog*>(window->Events())->EndDialog(IDCANCEL);
      });
    });
    dialog.DoModal();
    SetCurrentBackend(nullptr);
    // Only the start of the log is compared, since events after the expected prefix, such as
    // closing, may add more.
    EXPECT_EQ(backend.seen.substr(0, c.seen.size()), c.seen);
    EXPECT_EQ(backend.seen.find("hidden"), std::string::npos) << backend.seen;
  }
}

TEST(DialogTest, ParseFilterSplitsPairsUntilDoubleBar) {
  // Pairs are split on "|" until "||", and the spaces around each part are kept, so "ignored|x"
  // never becomes a filter.
  auto filters = CFileDialog::ParseFilter("Executable Files (*.exe) | *.exe||ignored|x");
  ASSERT_EQ(filters.size(), 1u);
  EXPECT_EQ(filters[0].description, "Executable Files (*.exe) ");
  EXPECT_EQ(filters[0].pattern, " *.exe");
}

}  // namespace
