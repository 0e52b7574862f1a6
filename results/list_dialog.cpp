/*
 * Builds the results dialog, maps each control notification to its handler, and carries out the
 * SearchWindow calls that the search driver makes on each timer tick. The constructor parses the
 * patterns and fixes the line format from the search string. DoModal and the destructor both
 * detach the shared search state from this dialog, so a later tick finds no owner. ScanFile puts
 * scanner output below a given list index, and ResultsList and SelectedLine hand the browsing
 * handlers their list.
 */
#include "results/list_dialog.h"

#include <utility>

#include "engine/content_scanner.h"
#include "framework/message_box.h"
#include "res/resource.h"
#include "res/templates.h"
#include "results/search_driver.h"

// lineFormat reads searchString, which is declared before it and so already holds the moved-in
// value; reordering those members would hand it an empty string.
CListDialog::CListDialog(std::string startDirectoryValue, std::string patternText,
                         std::string searchStringValue, int searchSubdirectoriesValue,
                         int ignoreCaseValue)
    : CDialog(res::ListFilesTemplate()),
      searchString(std::move(searchStringValue)),
      startDirectory(std::move(startDirectoryValue)),
      lineFormat(searchString) {
  // The result is ignored: a failed split shows its message, yet the dialog is still built.
  ParsePatterns(std::move(patternText));
  searchSubdirectories = searchSubdirectoriesValue;
  ignoreCase = ignoreCaseValue;
  anotherSearch = 0;
  profileSection = "List Files Dialog";

  using framework::BN_CLICKED;
  MapCommand(res::IDC_EDIT_FILE, BN_CLICKED, &CListDialog::OnEditFile);
  // A double-click on a line acts exactly as the Expand button.
  MapCommand(res::IDC_RESULTS_LIST, framework::LBN_DBLCLK, &CListDialog::OnExpand);
  MapCommand(res::IDC_RESULTS_LIST, framework::LBN_SELCHANGE, &CListDialog::UpdateControls);
  MapCommand(res::IDC_BROWSE, BN_CLICKED, &CListDialog::OnBrowse);
  MapCommand(res::IDC_EXPAND, BN_CLICKED, &CListDialog::OnExpand);
  MapCommand(res::IDC_ANOTHER_SEARCH, BN_CLICKED, &CListDialog::OnAnotherSearch);
  MapCommand(res::IDC_EDITOR_PATH, framework::EN_CHANGE, &CListDialog::UpdateControls);
  MapCommand(res::IDC_NARROW, BN_CLICKED, &CListDialog::OnNarrow);
  MapCommand(res::IDC_WIDEN, BN_CLICKED, &CListDialog::OnWiden);
  MapCommand(res::IDC_STOP, BN_CLICKED, &CListDialog::OnStop);
}

CListDialog::~CListDialog() {
  // Only clears the search state when this dialog owns it, so a search started by another window
  // is left running.
  AbandonSearch(*this);
}

int CListDialog::DoModal() {
  int result = CDialog::DoModal();
  // However the dialog ended, a search still running belongs to a window
  // that is gone.
  AbandonSearch(*this);
  return result;
}

int CListDialog::IsAnotherSearch() const {
  return anotherSearch;
}

void CListDialog::DoDataExchange(framework::CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  framework::DDX_Text(pDX, res::IDC_EDITOR_PATH, editorPath);
}

bool CListDialog::ParsePatterns(std::string text) {
  // Returns false when the text holds more than kMaxPatterns entries.
  if (engine::SplitPatterns(text, patternList))
    return true;
  // The text is built from the constant; nothing the user typed is a format.
  framework::AfxMessageBox("Too many filename patterns (" +
                           std::to_string(engine::PatternList::kMaxPatterns) + " max)");
  return false;
}

int CListDialog::ScanFile(std::string_view searchText, const std::string& path,
                          engine::ScanMode mode, int index, std::string_view marker) {
  framework::ListBox* list = ResultsList();
  // Pre-incremented below, so with index 4 the entries land at 5, 6, 7 in order.
  int insertAt = index;
  // The files of the results lie below the search's start folder and are
  // read from it, as the search read them.
  return engine::ScanFile(SearchFolder(), searchText, path, mode, ignoreCase != 0,
                          ListLineFormat::kContentIndent, marker,
                          [list, &insertAt](std::string_view entry) {
                            // Without a list the scan still runs and returns its result; only the
                            // entries are dropped.
                            if (list)
                              list->InsertString(++insertAt, entry);
                          });
}

bool CListDialog::IsOpen() const {
  return GetSafeWindow() != nullptr;
}

void CListDialog::ShowStatus(const std::string& text) {
  // While a note stands, every status the search sends is dropped, the empty one that clears the
  // line included.
  if (statusNote)
    return;
  if (framework::Control* status = GetDlgItem(res::IDC_STATUS))
    status->SetWindowText(text);
}

void CListDialog::RemoveStopButton() {
  // The button is destroyed rather than disabled, so Stop cannot be clicked again.
  if (framework::Control* stop = GetDlgItem(res::IDC_STOP))
    stop->DestroyWindow();
}

void CListDialog::ListFoundFile(std::string_view path) {
  // AddString goes through the sort key set at init, so each found file takes its place by path.
  if (framework::ListBox* list = ResultsList())
    list->AddString(lineFormat.FoundFileLine(path));
}

void CListDialog::SetSearchTimer(std::uintptr_t id, unsigned periodMs, framework::TIMERPROC tick) {
  SetTimer(id, periodMs, tick);
}

void CListDialog::KillSearchTimer(std::uintptr_t id) {
  KillTimer(id);
}

framework::ListBox* CListDialog::ResultsList() const {
  return GetListBox(res::IDC_RESULTS_LIST);
}

std::optional<std::pair<framework::ListBox*, int>> CListDialog::SelectedLine() const {
  framework::ListBox* list = ResultsList();
  // LB_ERR from GetCurSel means no line is selected.
  if (!list || list->GetCurSel() == framework::LB_ERR)
    return std::nullopt;
  return std::make_pair(list, list->GetCurSel());
}
