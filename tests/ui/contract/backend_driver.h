#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "framework/backend.h"
#include "framework/window.h"

namespace contract {

// What the contract suite (backend_contract.cpp) needs of one backend: the
// backend itself, what a user does through its own input path (keys, pointer,
// system messages, script commands), and what it shows. Each backend's test
// folder makes one and instantiates the suite with it.
class BackendDriver {
 public:
  virtual ~BackendDriver() = default;

  // The backend under test; the suite makes it the current one.
  virtual framework::Backend& Backend() = 0;

  // Each action returns once the backend has taken it in and drawn what followed.
  // Replaces the text of an edit or of a combo box's field, typing it.
  virtual void Type(framework::Control& field, std::string_view text) = 0;
  // Presses a push button, or toggles a check box, with the pointer.
  virtual void Click(framework::Control& control) = 0;
  // Picks a row of a list box with the pointer, or double-clicks it.
  virtual void Select(framework::ListBox& list, int row) = 0;
  virtual void DoubleClick(framework::ListBox& list, int row) = 0;
  // The close box of the window.
  virtual void Close(framework::Window& window) = 0;

  // Runs the backend's loop for `window` until `done` holds; false when it
  // did not within ten seconds. By default the backend's modal loop, which a
  // timer of the driver's own makes look at `done` at least every 20 ms.
  virtual bool RunUntil(framework::Window& window, const std::function<bool()>& done);

  // The text an edit or a combo box's field shows.
  virtual std::string ShownText(const framework::Control& field) = 0;
  // Whether a check box shows its tick.
  virtual bool ShownChecked(const framework::Control& checkBox) = 0;
  // The text a list box shows in a row, counted from its first; a row past
  // the end of the list reads empty.
  virtual std::string ShownRow(const framework::ListBox& list, int row) = 0;

 protected:
  // What the driver does on each pass of the loop RunUntil runs.
  virtual void EachPass() {}
};

// One backend the suite runs against: its name in the tests' names, and how
// to make its driver (null when it cannot be had).
struct DriverMaker {
  const char* name;
  std::unique_ptr<BackendDriver> (*make)();
};

// The maker of a driver that its default constructor makes.
template <typename Driver>
DriverMaker MakerOf(const char* name) {
  return {name, []() -> std::unique_ptr<BackendDriver> { return std::make_unique<Driver>(); }};
}

// The dialog every contract test shows: one control of each kind a user acts on.
const framework::DialogTemplate& ContractTemplate();

// Its control ids.
constexpr int kFieldId = 101;
constexpr int kComboId = 102;
constexpr int kCheckId = 103;
constexpr int kButtonId = 104;
constexpr int kListId = 105;

}  // namespace contract
