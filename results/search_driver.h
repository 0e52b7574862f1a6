#pragma once

#include <cstdint>

#include "engine/search.h"
#include "framework/timers.h"
#include "results/search_window.h"

// The search driver: runs a search inside the window that shows it, one file
// per tick of the window's search timer, so that the window stays usable.

// The search timer: window timer 1 of the results dialog.
inline constexpr std::uintptr_t kSearchTimerId = 1;

// The running search, one for the process: the timer callback gets no
// context and reaches the search and its window only through this record.
struct SearchState {
  // The search itself: its criteria and folder, its pattern, its walker,
  // stopped or not.
  engine::Search search;
  // The window whose search is running; never one that has closed.
  SearchWindow* ownerDialog = nullptr;
  // 1 while the search timer is set.
  std::int32_t timerRunning = 0;
};

extern SearchState searchState;

// Starts a search for `criteria` in `window`, from a clean state: opens the
// start directory and builds the walker of the first pattern, whose whole
// walk runs now, and sets the search timer.
void StartSearch(SearchWindow& window, engine::SearchCriteria criteria);

// One tick of the search: examines the next file of the current pattern, or
// moves on to the next pattern, or finishes; shows the path in the status
// line and lists the file when it qualifies. The arguments are ignored.
void SearchTimerProc(framework::Window* window, unsigned message, std::uintptr_t id,
                     std::uint32_t time);

// Ends the search: the walker goes, the STOP button with it, and the status
// line is cleared. The lines found stay.
void FinishSearch();

// STOP: the next tick ends the search.
void StopSearch();

// The start folder of the search, from which the files of its results are
// read also after it has finished.
const engine::StartFolder& SearchFolder();

// Lets go of the search if it runs in `window`, so that the search state
// never points at a window that has closed.
void AbandonSearch(const SearchWindow& window);
