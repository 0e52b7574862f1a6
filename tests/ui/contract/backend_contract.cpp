// What every backend promises, tested once and run against each backend
// through its driver (backend_driver.h): the program's writes show without a
// notification, the user's actions reach the models and notify, a control
// that is disabled or hidden takes no input, the close box asks the window to
// close, and window timers fire in the backend's loop and die with their window.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "framework/timers.h"
#include "tests/ui/contract/backend_contract.h"

namespace contract {

// Built once as a function-local static and shared by every test, so each test's window gets the
// same five controls at the same ids.
const framework::DialogTemplate& ContractTemplate() {
  using framework::ControlKind;
  static const framework::DialogTemplate dialog{
      990,
      "Contract",
      240,
      150,
      "MS Sans Serif",
      8,
      framework::kDialogCaption | framework::kDialogSystemMenu | framework::kDialogModalFrame,
      {
          {kFieldId,
           ControlKind::Edit,
           "",
           {8, 8, 120, 12},
           framework::kStyleBorder | framework::kStyleAutoHScroll | framework::kStyleTabStop},
          {kComboId,
           ControlKind::ComboBox,
           "",
           {8, 26, 120, 60},
           framework::kStyleDropDown | framework::kStyleSorted | framework::kStyleAutoHScroll |
               framework::kStyleVScroll | framework::kStyleTabStop},
          {kCheckId,
           ControlKind::CheckBox,
           "&Tick",
           {8, 44, 80, 10},
           framework::kStyleAutoCheckBox | framework::kStyleTabStop},
          {kButtonId,
           ControlKind::PushButton,
           "&Press",
           {160, 8, 60, 14},
           framework::kStyleTabStop},
          {kListId,
           ControlKind::ListBox,
           "",
           {8, 60, 220, 80},
           framework::kStyleBorder | framework::kStyleNotify | framework::kStyleVScroll |
               framework::kStyleNoIntegralHeight | framework::kStyleTabStop},
      }};
  return dialog;
}

void PrintTo(const Notification& notification, std::ostream* out) {
  *out << "{" << notification.id << ", " << notification.code << "}";
}

// Returns the codes from that control id in the order they arrived; a control that sent nothing
// gives an empty vector.
std::vector<int> Recorder::CodesFrom(int id) const {
  std::vector<int> codes;
  for (const Notification& notification : notifications) {
    if (notification.id == id)
      codes.push_back(notification.code);
  }
  return codes;
}

// Runs the backend's modal loop, calling EachPass on each pass, until done holds or 10 seconds
// pass. The pulse timer gives the loop an event every 20 ms, so the condition is checked again
// even when nothing else happens. done() is asked once more after the loop, so a timeout returns
// false.
bool BackendDriver::RunUntil(framework::Window& window, const std::function<bool()>& done) {
  constexpr std::uintptr_t kPulseTimer = 0x7e57;
  const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  framework::SetWindowTimer(window, kPulseTimer, 20,
                            [](framework::Window*, unsigned, std::uintptr_t, std::uint32_t) {});
  Backend().RunModalLoop(window, [&] {
    EachPass();
    return done() || std::chrono::steady_clock::now() > bound;
  });
  // The pulse timer is killed here, so it does not outlive the call or show up in AnyTimerSet.
  framework::KillWindowTimer(window, kPulseTimer);
  return done();
}

std::string DriverName(const ::testing::TestParamInfo<DriverMaker>& info) {
  return info.param.name;
}

void PrintTo(const DriverMaker& maker, std::ostream* out) {
  *out << maker.name;
}

// The driver's backend is made current before the window is built and shown. TearDown undoes these
// steps in reverse order.
void BackendContract::SetUp() {
  driver_ = GetParam().make();
  ASSERT_NE(driver_, nullptr);
  framework::SetCurrentBackend(&driver_->Backend());
  window_ = std::make_unique<framework::Window>(framework::WindowKind::Dialog, ContractTemplate(),
                                                &recorder_);
  window_->Show(true);
}

void BackendContract::TearDown() {
  // A test may already have destroyed the window itself, as the timer test does.
  if (window_ && !window_->IsDestroyed())
    window_->Destroy();
  window_.reset();
  framework::SetCurrentBackend(nullptr);
  driver_.reset();
}

// Index -1 appends, so the rows end up at 0, 1 and 2 as "zero", "one", "two".
void BackendContract::FillList() {
  for (const char* row : {"zero", "one", "two"})
    List().InsertString(-1, row);
}

std::vector<std::string> BackendContract::ShownRows(int count) {
  std::vector<std::string> rows;
  for (int row = 0; row < count; ++row)
    rows.push_back(driver_->ShownRow(List(), row));
  return rows;
}

namespace {

using framework::BN_CLICKED;
using framework::BST_CHECKED;
using framework::BST_UNCHECKED;
using framework::CBN_EDITCHANGE;
using framework::CBN_EDITUPDATE;
using framework::EN_CHANGE;
using framework::EN_UPDATE;
using framework::LBN_DBLCLK;
using framework::LBN_SELCHANGE;

// The counter is a global because the timer callback is a plain function pointer that cannot
// capture state; the timer test resets it first.
int ticks = 0;
void CountTick(framework::Window*, unsigned, std::uintptr_t, std::uint32_t) {
  ++ticks;
}

// Tracing the list: appending gives first, second, third; deleting 1 leaves first, third;
// inserting at 0 gives zero, first, third.
TEST_P(BackendContract, ProgramWritesShowWithoutANotification) {
  Get(kFieldId).SetWindowText("written");
  Combo().AddString("/b");
  Combo().AddString("/a");
  Combo().SetWindowText("/typed/by/the/program");
  Get(kCheckId).SetCheck(BST_CHECKED);
  for (const char* row : {"first", "second", "third"})
    List().InsertString(-1, row);
  List().DeleteString(1);
  List().InsertString(0, "zero");
  List().SetCurSel(1);

  EXPECT_EQ(driver_->ShownText(Get(kFieldId)), "written");
  EXPECT_EQ(driver_->ShownText(Combo()), "/typed/by/the/program");
  EXPECT_TRUE(driver_->ShownChecked(Get(kCheckId)));
  EXPECT_EQ(ShownRows(3), (std::vector<std::string>{"zero", "first", "third"}));

  Get(kFieldId).SetWindowText("");
  Get(kCheckId).SetCheck(BST_UNCHECKED);
  List().ResetContent();
  EXPECT_EQ(driver_->ShownText(Get(kFieldId)), "");
  EXPECT_FALSE(driver_->ShownChecked(Get(kCheckId)));
  // The test expects the driver to report row 0 of the emptied list as empty text.
  EXPECT_EQ(ShownRows(1), (std::vector<std::string>{""}));
  // None of the program's writes above, including clearing the controls, may notify.
  EXPECT_EQ(recorder_.notifications, std::vector<Notification>{});
}

TEST_P(BackendContract, TypingReachesTheModelAndNotifiesEachChange) {
  const struct {
    int id;
    int update;
    int change;
  } fields[] = {{kFieldId, EN_UPDATE, EN_CHANGE}, {kComboId, CBN_EDITUPDATE, CBN_EDITCHANGE}};
  for (const auto& field : fields) {
    SCOPED_TRACE(field.id);
    Get(field.id).SetWindowText("old text");
    // Cleared after the program's write, so only notifications caused by typing are counted.
    recorder_.notifications.clear();
    driver_->Type(Get(field.id), "typed");
    EXPECT_EQ(Get(field.id).Text(), "typed");
    EXPECT_EQ(driver_->ShownText(Get(field.id)), "typed");
    // Each change is told as an update, then a change, however many keys it took.
    std::vector<int> codes = recorder_.CodesFrom(field.id);
    ASSERT_FALSE(codes.empty());
    // An odd count would mean an update without its change, or the reverse.
    ASSERT_EQ(codes.size() % 2, 0u);
    for (std::size_t i = 0; i < codes.size(); i += 2) {
      EXPECT_EQ(codes[i], field.update);
      EXPECT_EQ(codes[i + 1], field.change);
    }
  }
}

TEST_P(BackendContract, AClickNotifiesAndTogglesACheckBox) {
  driver_->Click(Get(kButtonId));
  EXPECT_EQ(recorder_.notifications, (std::vector<Notification>{{kButtonId, BN_CLICKED}}));

  // The check box starts unchecked, so the first click checks it and the second unchecks it.
  for (int expected : {BST_CHECKED, BST_UNCHECKED}) {
    recorder_.notifications.clear();
    driver_->Click(Get(kCheckId));
    EXPECT_EQ(Get(kCheckId).GetCheck(), expected);
    EXPECT_EQ(driver_->ShownChecked(Get(kCheckId)), expected == BST_CHECKED);
    EXPECT_EQ(recorder_.notifications, (std::vector<Notification>{{kCheckId, BN_CLICKED}}));
  }
}

TEST_P(BackendContract, PickingARowSelectsItAndADoubleClickNotifiesToo) {
  FillList();
  driver_->Select(List(), 1);
  EXPECT_EQ(List().GetCurSel(), 1);
  EXPECT_EQ(recorder_.notifications, (std::vector<Notification>{{kListId, LBN_SELCHANGE}}));

  recorder_.notifications.clear();
  // Double-clicking row 2 moves the selection first, so LBN_SELCHANGE comes before LBN_DBLCLK, and
  // every notification must come from the list.
  driver_->DoubleClick(List(), 2);
  EXPECT_EQ(List().GetCurSel(), 2);
  std::vector<int> codes = recorder_.CodesFrom(kListId);
  ASSERT_FALSE(codes.empty());
  EXPECT_EQ(codes.front(), LBN_SELCHANGE);
  EXPECT_EQ(codes.back(), LBN_DBLCLK);
  EXPECT_EQ(recorder_.notifications.size(), codes.size());
}

TEST_P(BackendContract, AControlThatIsDisabledOrHiddenTakesNoInput) {
  FillList();
  const struct {
    const char* how;
    void (*off)(framework::Control&);
    void (*on)(framework::Control&);
  } ways[] = {
      {"disabled", [](framework::Control& c) { c.EnableWindow(false); },
       [](framework::Control& c) { c.EnableWindow(true); }},
      {"hidden", [](framework::Control& c) { c.ShowWindow(framework::SW_HIDE); },
       [](framework::Control& c) { c.ShowWindow(framework::SW_SHOW); }},
  };
  for (const auto& way : ways) {
    for (int id : {kFieldId, kComboId, kCheckId, kButtonId, kListId}) {
      SCOPED_TRACE(std::string(way.how) + " control " + std::to_string(id));
      // Every control is reset on each round, so the state left by one case cannot leak into the
      // next.
      Get(kFieldId).SetWindowText("before");
      Combo().SetWindowText("before");
      Get(kCheckId).SetCheck(BST_UNCHECKED);
      List().SetCurSel(-1);
      framework::Control& control = Get(id);
      way.off(control);
      recorder_.notifications.clear();
      // What the user does goes elsewhere, or nowhere.
      if (id == kFieldId || id == kComboId) {
        driver_->Type(control, "typed");
        EXPECT_EQ(control.Text(), "before");
      } else if (id == kListId) {
        driver_->Select(List(), 1);
        // -1 means no row is selected; the selection must stay as the reset left it.
        EXPECT_EQ(List().GetCurSel(), -1);
      } else {
        driver_->Click(control);
        // This branch handles both the check box and the button, and in both cases the check box
        // must stay unchecked.
        EXPECT_EQ(Get(kCheckId).GetCheck(), BST_UNCHECKED);
      }
      EXPECT_EQ(recorder_.CodesFrom(id), std::vector<int>{});
      // The control is switched back on, so the next case starts with every control enabled and
      // shown.
      way.on(control);
    }
  }
}

TEST_P(BackendContract, TheCloseBoxAsksTheWindowToClose) {
  driver_->Close(*window_);
  EXPECT_EQ(recorder_.closeRequests, 1);
  EXPECT_EQ(recorder_.notifications, std::vector<Notification>{});
}

TEST_P(BackendContract, TimersFireInTheLoopAndDieWithTheirWindow) {
  ticks = 0;
  framework::SetWindowTimer(*window_, 1, 10, CountTick);
  ASSERT_TRUE(driver_->RunUntil(*window_, [] { return ticks >= 3; }));
  // Exactly three ticks, because the loop stops on the pass where done first holds, before a
  // fourth tick can fire.
  EXPECT_EQ(ticks, 3);
  window_->Destroy();
  // Destroying the window must remove its own timer; RunUntil has already killed the pulse timer,
  // so no timer of any kind may remain.
  EXPECT_FALSE(framework::AnyTimerSet());
}

}  // namespace
}  // namespace contract
