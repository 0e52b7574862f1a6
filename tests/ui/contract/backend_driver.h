#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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

  // The backend under test, the current one while the driver lives.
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
  // did not within a bound.
  virtual bool RunUntil(framework::Window& window, const std::function<bool()>& done) = 0;

  // The text an edit or a combo box's field shows.
  virtual std::string ShownText(const framework::Control& field) = 0;
  // Whether a check box shows its tick.
  virtual bool ShownChecked(const framework::Control& checkBox) = 0;
  // The first `count` rows a list box shows, from its first; a row past the
  // end of the list reads empty.
  virtual std::vector<std::string> ShownRows(const framework::ListBox& list, int count) = 0;
};

// One backend the suite runs against: its name in the tests' names, and how
// to make its driver.
struct DriverMaker {
  const char* name;
  std::unique_ptr<BackendDriver> (*make)();
};

// The dialog every contract test shows: one control of each kind a user acts on.
const framework::DialogTemplate& ContractTemplate();

// Its control ids.
constexpr int kFieldId = 101;
constexpr int kComboId = 102;
constexpr int kCheckId = 103;
constexpr int kButtonId = 104;
constexpr int kListId = 105;

}  // namespace contract
