#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "framework/window.h"
#include "tests/ui/contract/backend_driver.h"

namespace contract {

struct Notification {
  int id;
  int code;
  bool operator==(const Notification&) const = default;
};
void PrintTo(const Notification& notification, std::ostream* out);

// Records what the user's actions on the window send to it.
class Recorder : public framework::WindowEvents {
 public:
  void OnNotify(int id, int code) override { notifications.push_back({id, code}); }
  void OnCloseRequest() override { ++closeRequests; }

  // The codes one control sent, in order.
  std::vector<int> CodesFrom(int id) const;

  std::vector<Notification> notifications;
  int closeRequests = 0;
};

// The suite every backend runs: each test shows the contract dialog and acts
// on it through the driver its parameter makes. A backend's test folder runs
// it with INSTANTIATE_TEST_SUITE_P(Contract, BackendContract,
// ::testing::Values(contract::MakerOf<ItsDriver>("Name")), contract::DriverName),
// the class named without its namespace.
class BackendContract : public ::testing::TestWithParam<DriverMaker> {
 protected:
  void SetUp() override;
  void TearDown() override;

  framework::Control& Get(int id) { return *window_->Find(id); }
  framework::ComboBox& Combo() { return static_cast<framework::ComboBox&>(Get(kComboId)); }
  framework::ListBox& List() { return static_cast<framework::ListBox&>(Get(kListId)); }
  // Three rows: "zero", "one", "two".
  void FillList();
  // The first `count` rows the list shows.
  std::vector<std::string> ShownRows(int count);

  std::unique_ptr<BackendDriver> driver_;
  Recorder recorder_;
  std::unique_ptr<framework::Window> window_;
};

// The backend's name, for the names of its tests and where a test prints its parameter.
std::string DriverName(const ::testing::TestParamInfo<DriverMaker>& info);
void PrintTo(const DriverMaker& maker, std::ostream* out);

}  // namespace contract
