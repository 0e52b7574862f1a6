/*
 * Collects the start directory, filename patterns, search string and two check boxes, then runs
 * the results dialog. OnInitDialog loads every field and the directory history from the "Find
 * Files Dialog" profile section. Edit notifications keep two controls in step with the fields:
 * Search is enabled only when both directory and patterns are non-empty, and Ignore Case only when
 * a search string is given. OnSearch writes the fields and history back to the profile before the
 * results dialog opens, so the next dialog starts from this search.
 */
#include "criteria/find_dialog.h"

#include "criteria/support_dialog.h"
#include "framework/app.h"
#include "platform/path/path.h"
#include "res/resource.h"
#include "res/templates.h"
#include "results/list_dialog.h"

using framework::CDataExchange;

namespace {
// History values are numbered from 0, and only the first 20 are read when the dialog opens.
constexpr int kHistoryValuesRead = 20;

std::string HistoryValueName(int number) {
  return "Saved directory #" + std::to_string(number);
}
}  // namespace

CFindDialog::CFindDialog(std::string title, framework::CDialog* parent)
    : CDialog(res::FindFilesTemplate(), parent),
      profileSection("Find Files Dialog"),
      windowTitle(std::move(title)) {
  MapCommand(res::IDC_SEARCH, framework::BN_CLICKED, &CFindDialog::OnSearch);
  MapCommand(res::IDC_START_DIRECTORY, framework::CBN_EDITCHANGE, &CFindDialog::OnDirectoryEdited);
  MapCommand(res::IDC_START_DIRECTORY, framework::CBN_EDITUPDATE, &CFindDialog::OnDirectoryEdited);
  MapCommand(res::IDC_START_DIRECTORY, framework::CBN_SELCHANGE, &CFindDialog::OnDirectorySelected);
  MapCommand(res::IDC_FILENAME_PATTERN, framework::EN_CHANGE, &CFindDialog::OnPatternChanged);
  MapCommand(res::IDC_SEARCH_STRING, framework::EN_CHANGE, &CFindDialog::OnSearchStringChanged);
  MapCommand(res::IDC_SUPPORT_INFO, framework::BN_CLICKED, &CFindDialog::OnSupportInfo);
}

int CFindDialog::DoModal() {
  return CDialog::DoModal();
}

bool CFindDialog::DestroyWindow() {
  return CDialog::DestroyWindow();
}

void CFindDialog::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  framework::DDX_Text(pDX, res::IDC_START_DIRECTORY, startDirectory);
  framework::DDX_Text(pDX, res::IDC_FILENAME_PATTERN, filenamePatterns);
  framework::DDX_Text(pDX, res::IDC_SEARCH_STRING, searchString);
  framework::DDX_Check(pDX, res::IDC_SEARCH_SUBDIRECTORIES, searchSubdirectories);
  framework::DDX_Check(pDX, res::IDC_IGNORE_CASE, ignoreCase);
}

bool CFindDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  framework::CWinApp* app = framework::AfxGetApp();
  startDirectory = app->GetProfileString(profileSection, "Search Directory");
  filenamePatterns = app->GetProfileString(profileSection, "Filename Search Pattern");
  searchString = app->GetProfileString(profileSection, "Search Pattern");
  // The stored integers become the check states; a missing value reads as 0, unchecked.
  searchSubdirectories = app->GetProfileInt(profileSection, "Subdirectory Flag", 0);
  ignoreCase = app->GetProfileInt(profileSection, "Ignore Case Flag", 0);

  framework::ComboBox* history = GetComboBox(res::IDC_START_DIRECTORY);
  for (int number = 0; number < kHistoryValuesRead; ++number) {
    std::string directory = app->GetProfileString(profileSection, HistoryValueName(number));
    if (directory.empty())
      continue;
    // Empty slots and values already in the list are skipped, so a directory saved under two
    // numbers appears once.
    if (history->FindStringExact(-1, directory) == framework::CB_ERR) {
      history->AddString(directory);
    }
  }
  history->SelectString(-1, startDirectory);

  // Pushes the loaded fields into the controls first: the two calls below run UpdateData(true),
  // which without this would read the still-empty controls back over the profile values.
  UpdateData(false);
  OnSearchStringChanged();
  UpdateSearchButton();
  SetWindowText(windowTitle);
  return true;
}

void CFindDialog::UpdateSearchButton() {
  // Reads the controls into the fields so the check sees the text as just edited, not the last
  // exchanged value.
  UpdateData(true);
  GetDlgItem(res::IDC_SEARCH)->EnableWindow(!startDirectory.empty() && !filenamePatterns.empty());
}

void CFindDialog::OnDirectoryEdited() {
  UpdateSearchButton();
}

void CFindDialog::OnPatternChanged() {
  UpdateSearchButton();
}

void CFindDialog::OnSearchStringChanged() {
  UpdateData(true);
  GetDlgItem(res::IDC_IGNORE_CASE)->EnableWindow(!searchString.empty());
}

void CFindDialog::OnDirectorySelected() {
  framework::ComboBox* history = GetComboBox(res::IDC_START_DIRECTORY);
  int selection = history->GetCurSel();
  if (selection != framework::CB_ERR)
    startDirectory = history->GetLBText(selection);
  UpdateData(false);
  UpdateSearchButton();
}

void CFindDialog::NormalizeDirectory(std::string& directory) {
  platform::NormalizeDirectory(directory);
}

void CFindDialog::OnSupportInfo() {
  CSupportDialog support(nullptr);
  support.DoModal();
}

void CFindDialog::SaveHistory() {
  framework::CWinApp* app = framework::AfxGetApp();
  framework::ComboBox* history = GetComboBox(res::IDC_START_DIRECTORY);
  for (int i = 0; i < history->GetCount(); ++i) {
    app->WriteProfileString(profileSection, HistoryValueName(i), history->GetLBText(i));
  }
}

void CFindDialog::OnSearch() {
  UpdateData(true);
  // Normalized before it is saved or compared, so the profile and the history hold the same form
  // of the directory.
  NormalizeDirectory(startDirectory);

  framework::CWinApp* app = framework::AfxGetApp();
  app->WriteProfileString(profileSection, "Search Directory", startDirectory);
  app->WriteProfileString(profileSection, "Filename Search Pattern", filenamePatterns);
  app->WriteProfileString(profileSection, "Search Pattern", searchString);
  app->WriteProfileInt(profileSection, "Subdirectory Flag", searchSubdirectories);
  app->WriteProfileInt(profileSection, "Ignore Case Flag", ignoreCase);

  framework::ComboBox* history = GetComboBox(res::IDC_START_DIRECTORY);
  // Adds the directory only if no entry matches it exactly, so repeated searches from one
  // directory add one entry.
  if (history->FindStringExact(-1, startDirectory) == framework::CB_ERR) {
    history->AddString(startDirectory);
  }
  SaveHistory();

  // The dialog is hidden while the modal results dialog runs; on another search it reappears with
  // its fields as they were, otherwise it is destroyed.
  ShowWindow(framework::SW_HIDE);
  CListDialog results(startDirectory, filenamePatterns, searchString, searchSubdirectories,
                      ignoreCase);
  results.DoModal();
  if (results.IsAnotherSearch()) {
    ShowWindow(framework::SW_SHOWNORMAL);
  } else {
    DestroyWindow();
  }
}
