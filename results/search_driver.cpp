// The search driver's work on the results dialog: the timer that steps the
// search, the status line, the lines it lists and the STOP button.
#include "results/search_driver.h"

#include <new>

#include "res/resource.h"
#include "results/list_dialog.h"

SearchState searchState;

void SearchTimerProc(framework::Window* /*window*/, unsigned /*message*/, std::uintptr_t /*id*/,
                     std::uint32_t /*time*/) {
  CListDialog* dialog = searchState.ownerDialog;
  engine::Search& search = searchState.search;
  if (!dialog || !dialog->GetSafeWindow() || !search.currentWalker)
    return;
  if (search.stopRequested) {
    dialog->DisarmTimer();
    dialog->FinishSearch();
    return;
  }
  dialog->DisarmTimer();

  try {
    std::optional<std::string> entry = search.NextPath(dialog->patternList);
    if (!entry) {
      dialog->FinishSearch();
      return;
    }

    // A note for the user keeps the status line until their next action.
    framework::Control* status = dialog->GetDlgItem(res::IDC_STATUS);
    if (status && !dialog->statusNote)
      status->SetWindowText(*entry);
    if (!entry->empty() &&
        dialog->ScanFile(dialog->searchString, *entry, engine::ScanMode::Test(), 0, "") != 0) {
      if (framework::ListBox* list = dialog->ResultsList()) {
        list->AddString(dialog->lineFormat.FoundFileLine(*entry));
      }
    }
    dialog->ArmTimer();
  } catch (const std::bad_alloc&) {
    // A file that cannot be listed, or a walk that cannot be held, ends the
    // search: going on would leave files out without a word.
    dialog->EndSearchOutOfMemory();
  }
}

void CListDialog::StartSearch() {
  UpdateData(true);
  try {
    searchState.search.Start(startDirectory, patternList, searchSubdirectories != 0);
    searchState.ownerDialog = this;
    ArmTimer();
  } catch (const std::bad_alloc&) {
    EndSearchOutOfMemory();
  }
}

void CListDialog::ArmTimer() {
  if (searchState.timerRunning)
    return;
  SetTimer(kSearchTimerId, engine::kSearchTimerPeriodMs, SearchTimerProc);
  searchState.timerRunning = 1;
}

void CListDialog::DisarmTimer() {
  if (!searchState.timerRunning)
    return;
  KillTimer(kSearchTimerId);
  searchState.timerRunning = 0;
}

void CListDialog::FinishSearch() {
  if (searchState.search.Finish()) {
    if (framework::Control* stop = GetDlgItem(res::IDC_STOP))
      stop->DestroyWindow();
  }
  framework::Control* status = GetDlgItem(res::IDC_STATUS);
  if (status && !statusNote)
    status->SetWindowText("");
}

void CListDialog::EndSearchOutOfMemory() {
  // The walker may be gone already, when building the next one failed: the
  // STOP button goes whether or not one was left.
  searchState.search.Finish();
  if (framework::Control* stop = GetDlgItem(res::IDC_STOP))
    stop->DestroyWindow();
  framework::Control* status = GetDlgItem(res::IDC_STATUS);
  if (status && !statusNote)
    status->SetWindowText("");
  ReportOutOfMemory("list more files", "", "the search has stopped");
}

void CListDialog::AbandonSearch() {
  if (searchState.ownerDialog != this)
    return;
  // The timer went with the window; what is left is the walker and the
  // pointer back to this dialog.
  searchState.search.Finish();
  searchState.search.stopRequested = 0;
  searchState.ownerDialog = nullptr;
  searchState.timerRunning = 0;
}
