#pragma once

#include <cstdint>

#include "engine/search.h"
#include "framework/timers.h"

class CListDialog;

// The search timer: window timer 1 of the results dialog.
inline constexpr std::uintptr_t kSearchTimerId = 1;

// The running search, one for the process: the timer callback gets no
// context and reaches the search and its dialog only through this record.
struct SearchState {
  // The search itself: its pattern, its walker, stopped or not.
  engine::Search search;
  // The dialog whose search is running; never a dialog that has closed.
  CListDialog* ownerDialog = nullptr;
  // 1 while the search timer is set.
  std::int32_t timerRunning = 0;
};

extern SearchState searchState;

// One tick of the search: examines the next file of the current pattern, or
// moves on to the next pattern, or finishes; shows the path in the status
// line and lists the file when it qualifies. The arguments are ignored.
void SearchTimerProc(framework::Window* window, unsigned message, std::uintptr_t id,
                     std::uint32_t time);
