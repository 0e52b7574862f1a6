/*
 * Tests the dialog control models built from a template. It covers combo and list box lookups and
 * how their selection moves. Writes made by the program send no notifications, while user::
 * actions reach the RecordingEvents recorder. Disabled, hidden or destroyed controls refuse user
 * actions, and a registered backend is told of combo changes. The fixture builds one Window from
 * TestTemplate and finds each control by its id.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/backend.h"
#include "framework/user_input.h"
#include "framework/window.h"

namespace {

using namespace framework;

// The combo and the list are sorted, so an item's index depends on its text. Button 14 is the
// default button, which PressEnter clicks.
DialogTemplate TestTemplate() {
  DialogTemplate dialog;
  dialog.id = 900;
  dialog.caption = "Test";
  dialog.controls = {
      {10, ControlKind::ComboBox, "", {0, 0, 10, 10}, kStyleSorted | kStyleTabStop},
      {11, ControlKind::ListBox, "", {0, 0, 10, 10}, kStyleSorted | kStyleNotify | kStyleTabStop},
      {12, ControlKind::Edit, "", {0, 0, 10, 10}, kStyleTabStop},
      {13, ControlKind::CheckBox, "Box", {0, 0, 10, 10}, kStyleTabStop},
      {14, ControlKind::PushButton, "&Go", {0, 0, 10, 10}, kStyleDefaultButton},
  };
  return dialog;
}

class RecordingEvents : public WindowEvents {
 public:
  void OnNotify(int controlId, int code) override { notifications.emplace_back(controlId, code); }
  void OnCloseRequest() override { ++closeRequests; }
  // Only list 11 offers text to copy; every other control gets nullopt, which the Copy test relies
  // on.
  std::optional<std::string> TextToCopy(int controlId) override {
    if (controlId != 11)
      return std::nullopt;
    return "copied from " + std::to_string(controlId);
  }
  std::vector<std::pair<int, int>> notifications;
  int closeRequests = 0;
};

class ControlsTest : public ::testing::Test {
 protected:
  RecordingEvents events;
  Window window{WindowKind::Dialog, TestTemplate(), &events};
  // Ids 10 and 11 must stay a combo box and a list box in TestTemplate for these casts to reach
  // their types.
  ComboBox& combo = *dynamic_cast<ComboBox*>(window.Find(10));
  ListBox& list = *dynamic_cast<ListBox*>(window.Find(11));
  Control& edit = *window.Find(12);
  Control& check = *window.Find(13);
  Control& button = *window.Find(14);
};

TEST_F(ControlsTest, ComboFindsAndSelectsIgnoringCase) {
  // Sorting ignores case: "c:\a" lands at index 0, "C:\Work" at 1 and "D:\B" at 2.
  combo.AddString("D:\\B");
  combo.AddString("c:\\a");
  combo.AddString("C:\\Work");
  EXPECT_EQ(combo.GetLBText(0), "c:\\a");
  EXPECT_EQ(combo.FindStringExact(-1, "C:\\A"), 0);
  // FindStringExact matches the whole text, so the prefix "C:\" finds nothing.
  EXPECT_EQ(combo.FindStringExact(-1, "C:\\"), CB_ERR);
  // The search starts after `start` and wraps round.
  EXPECT_EQ(combo.FindStringExact(1, "c:\\A"), 0);
  // SelectString matches a prefix ignoring case: "c:\w" selects "C:\Work" at index 1, and Text
  // gives the stored spelling.
  EXPECT_EQ(combo.SelectString(-1, "c:\\w"), 1);
  EXPECT_EQ(combo.GetCurSel(), 1);
  EXPECT_EQ(combo.Text(), "C:\\Work");
  // A failed SelectString leaves the selection where it was.
  EXPECT_EQ(combo.SelectString(-1, "e:"), CB_ERR);
  EXPECT_EQ(combo.GetCurSel(), 1);
}

TEST_F(ControlsTest, ListSelectionFollowsItsItem) {
  for (const char* text : {"b", "d", "f"})
    list.AddString(text);
  // Sorted as b, d, f, so index 1 is "d". Inserting at 0 pushes it to index 2.
  list.SetCurSel(1);
  list.InsertString(0, "a");
  EXPECT_EQ(list.GetCurSel(), 2);
  list.DeleteString(0);
  EXPECT_EQ(list.GetCurSel(), 1);
  list.InsertString(2, "e");  // below: no change
  EXPECT_EQ(list.GetCurSel(), 1);
  list.DeleteString(1);  // the selected item itself
  EXPECT_EQ(list.GetCurSel(), LB_ERR);
  // Indexes outside the list give LB_ERR, or "" for text.
  EXPECT_EQ(list.SetCurSel(7), LB_ERR);
  EXPECT_EQ(list.DeleteString(9), LB_ERR);
  EXPECT_EQ(list.GetText(9), "");
  EXPECT_EQ(list.ItemText(-1), "");
}

// A stretch of lines goes in one step; the selection follows its line, or
// goes with it.
TEST_F(ControlsTest, DeletingAStretchOfLinesMovesTheSelectionAsSingleDeletesWould) {
  const struct {
    int selected;
    int index;
    int count;
    int remaining;
    int selection;
  } cases[] = {
      {7, 2, 3, 7, 4},         // below the stretch: moves up by three
      {3, 2, 3, 7, LB_ERR},    // inside it: gone
      {1, 2, 3, 7, 1},         // above it: stays
      {9, 5, 100, 5, LB_ERR},  // the stretch runs past the end: cut there
      {0, 10, 1, LB_ERR, 0},   // outside the list: nothing happens
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    list.ResetContent();
    for (int i = 0; i < 10; ++i)
      list.InsertString(-1, "line " + std::to_string(i));
    list.SetCurSel(c.selected);
    EXPECT_EQ(list.DeleteStrings(c.index, c.count), c.remaining);
    EXPECT_EQ(list.GetCurSel(), c.selection);
    std::vector<std::string> expected;
    for (int i = 0; i < 10; ++i) {
      // When DeleteStrings fails, no line is removed and all ten are expected.
      if (c.remaining == LB_ERR || i < c.index || i >= c.index + c.count)
        expected.push_back("line " + std::to_string(i));
    }
    std::vector<std::string> lines;
    for (int i = 0; i < list.GetCount(); ++i)
      lines.push_back(list.GetText(i));
    EXPECT_EQ(lines, expected);
  }
}

// Changes made through the model's own setters must never reach OnNotify; only user:: actions do.
TEST_F(ControlsTest, ProgramWritesSendNoNotifications) {
  edit.SetWindowText("typed by the program");
  check.SetCheck(BST_CHECKED);
  list.AddString("x");
  list.SetCurSel(0);
  combo.AddString("y");
  combo.SetCurSel(0);
  EXPECT_TRUE(events.notifications.empty());
}

// Counts what the models tell a backend; every other hook keeps its empty default.
class CountingBackend : public Backend {
 public:
  // Registers itself as the current backend for its lifetime and unregisters on destruction.
  CountingBackend() { SetCurrentBackend(this); }
  ~CountingBackend() override { SetCurrentBackend(nullptr); }
  void ControlChanged(Control&) override { ++controlChanges; }
  void RunModalLoop(Window&, const std::function<bool()>&) override {}
  std::optional<std::string> RunOpenFileDialog(Window&, const OpenFileRequest&) override {
    return {};
  }
  std::int64_t NowMs() override { return 0; }
  int controlChanges = 0;
};

TEST_F(ControlsTest, ComboSelectionTellsTheBackendOnce) {
  combo.AddString("a");
  combo.AddString("b");
  // Created after the adds, so only the SetCurSel calls below are counted.
  CountingBackend backend;
  struct Case {
    int index;
    int selection;
  } cases[] = {{0, 0}, {1, 1}, {1, 1}, {5, CB_ERR}};  // the field changes, stays, clears nothing
  for (const Case& c : cases) {
    combo.SetCurSel(c.index);
    EXPECT_EQ(combo.GetCurSel(), c.selection);
    EXPECT_EQ(backend.controlChanges, 1) << "selecting " << c.index;
    backend.controlChanges = 0;
  }
}

TEST_F(ControlsTest, UserActionsChangeTheModelAndNotify) {
  ASSERT_TRUE(user::TypeText(edit, "abc"));
  ASSERT_TRUE(user::TypeText(combo, "/tmp"));
  ASSERT_TRUE(user::Click(check));
  list.AddString("one");
  list.AddString("two");
  ASSERT_TRUE(user::DoubleClick(list, 1));
  ASSERT_TRUE(user::Click(button));
  EXPECT_EQ(edit.Text(), "abc");
  EXPECT_EQ(combo.Text(), "/tmp");
  EXPECT_EQ(check.GetCheck(), BST_CHECKED);
  EXPECT_EQ(list.GetCurSel(), 1);
  // Each TypeText call sends one update then change pair for the whole text. DoubleClick first
  // selects, sending LBN_SELCHANGE, then sends LBN_DBLCLK.
  std::vector<std::pair<int, int>> expected = {
      {12, EN_UPDATE},  {12, EN_CHANGE},     {10, CBN_EDITUPDATE}, {10, CBN_EDITCHANGE},
      {13, BN_CLICKED}, {11, LBN_SELCHANGE}, {11, LBN_DBLCLK},     {14, BN_CLICKED}};
  EXPECT_EQ(events.notifications, expected);
}

TEST_F(ControlsTest, UnusableControlsTakeNoUserAction) {
  button.EnableWindow(false);
  check.ShowWindow(SW_HIDE);
  edit.DestroyWindow();
  EXPECT_FALSE(user::Click(button));
  EXPECT_FALSE(user::Click(check));
  EXPECT_FALSE(user::TypeText(edit, "x"));
  // The list is empty, so index 0 is no item.
  EXPECT_FALSE(user::Select(list, 0));     // no such item
  EXPECT_FALSE(user::PressEnter(window));  // the default button is disabled
  EXPECT_EQ(check.GetCheck(), BST_UNCHECKED);
  EXPECT_EQ(edit.Text(), "");
  EXPECT_TRUE(events.notifications.empty());
}

TEST_F(ControlsTest, EnterPressesTheDefaultButtonAndEscapeAsksToClose) {
  // Enter clicks default button 14. RequestClose reaches OnCloseRequest and adds no notification.
  EXPECT_TRUE(user::PressEnter(window));
  EXPECT_TRUE(user::RequestClose(window));
  EXPECT_EQ(events.notifications, (std::vector<std::pair<int, int>>{{14, BN_CLICKED}}));
  EXPECT_EQ(events.closeRequests, 1);
}

TEST_F(ControlsTest, CopyTakesTheTextTheWindowGivesForAUsableControl) {
  // Copy takes the window's TextToCopy answer. The edit gets nullopt, and a disabled list gets
  // nothing even though TextToCopy would answer for it.
  EXPECT_EQ(user::Copy(list), std::optional<std::string>("copied from 11"));
  EXPECT_EQ(user::Copy(edit), std::nullopt);
  list.EnableWindow(false);
  EXPECT_EQ(user::Copy(list), std::nullopt);
  EXPECT_TRUE(events.notifications.empty());
}

TEST_F(ControlsTest, DestroyedWindowLeavesTheWindowList) {
  // Destroy removes the window from AllWindows, and its controls then take no clicks.
  auto count = AllWindows().size();
  window.Destroy();
  EXPECT_EQ(AllWindows().size(), count - 1);
  EXPECT_FALSE(user::Click(button));
}

}  // namespace
