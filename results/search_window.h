#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/timers.h"

// What the search driver needs of the dialog its search runs in, and all it
// reaches of it: the status line, the STOP button, the results list and the
// search timer. The results dialog is one; the driver names no dialog class.
class SearchWindow {
 public:
  virtual ~SearchWindow() = default;

  // Whether the window still exists: a tick for one that is gone does nothing.
  virtual bool IsOpen() const = 0;
  // Shows text in the status line; "" clears it.
  virtual void ShowStatus(const std::string& text) = 0;
  // Removes the STOP button for the rest of the dialog's life.
  virtual void RemoveStopButton() = 0;
  // Lists a file the search found, in its sorted place.
  virtual void ListFoundFile(std::string_view path) = 0;
  // Sets, or kills, a timer of the window that calls tick every periodMs.
  virtual void SetSearchTimer(std::uintptr_t id, unsigned periodMs, framework::TIMERPROC tick) = 0;
  virtual void KillSearchTimer(std::uintptr_t id) = 0;
};
