#include "results/search_driver.h"

#include <new>
#include <optional>
#include <string>
#include <utility>

#include "results/out_of_memory.h"

SearchState searchState;

namespace {

// The one place the search state is reset: before a search starts and when
// the window of the running search goes.
void ResetSearchState() {
  searchState = SearchState{};
}

// Ends the search when memory ran out for it; the list keeps what it holds.
void EndSearchOutOfMemory(SearchWindow& window) {
  // The walker may be gone already, when building the next one failed: the
  // STOP button goes whether or not one was left.
  searchState.search.Finish();
  window.RemoveStopButton();
  window.ShowStatus("");
  ReportOutOfMemory("list more files", "", "the search has stopped");
}

// Sets the search timer unless it is set, and kills it if it is.
void ArmTimer() {
  if (searchState.timerRunning || !searchState.ownerDialog)
    return;
  searchState.ownerDialog->SetSearchTimer(kSearchTimerId, engine::kSearchTimerPeriodMs,
                                          SearchTimerProc);
  searchState.timerRunning = 1;
}

void DisarmTimer() {
  if (!searchState.timerRunning || !searchState.ownerDialog)
    return;
  searchState.ownerDialog->KillSearchTimer(kSearchTimerId);
  searchState.timerRunning = 0;
}

}  // namespace

void StartSearch(SearchWindow& window, engine::SearchCriteria criteria) {
  ResetSearchState();
  searchState.ownerDialog = &window;
  try {
    searchState.search.Start(std::move(criteria));
    ArmTimer();
  } catch (const std::bad_alloc&) {
    EndSearchOutOfMemory(window);
  }
}

void SearchTimerProc(framework::Window* /*window*/, unsigned /*message*/, std::uintptr_t /*id*/,
                     std::uint32_t /*time*/) {
  SearchWindow* window = searchState.ownerDialog;
  engine::Search& search = searchState.search;
  if (!window || !window->IsOpen() || !search.currentWalker)
    return;
  if (search.stopRequested) {
    DisarmTimer();
    FinishSearch();
    return;
  }
  DisarmTimer();

  try {
    std::optional<std::string> entry = search.NextPath();
    if (!entry) {
      FinishSearch();
      return;
    }
    window->ShowStatus(*entry);
    if (!entry->empty() && search.Qualifies(*entry))
      window->ListFoundFile(*entry);
    ArmTimer();
  } catch (const std::bad_alloc&) {
    // A file that cannot be listed, or a walk that cannot be held, ends the
    // search: going on would leave files out without a word.
    EndSearchOutOfMemory(*window);
  }
}

void FinishSearch() {
  SearchWindow* window = searchState.ownerDialog;
  if (!window)
    return;
  if (searchState.search.Finish())
    window->RemoveStopButton();
  window->ShowStatus("");
}

void StopSearch() {
  searchState.search.stopRequested = 1;
}

const engine::StartFolder& SearchFolder() {
  return searchState.search.searchDirectory;
}

void AbandonSearch(const SearchWindow& window) {
  // The timer went with the window; what is left is the walker, the folder
  // and the pointer back to the window.
  if (searchState.ownerDialog == &window)
    ResetSearchState();
}
