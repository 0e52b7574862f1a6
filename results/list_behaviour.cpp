/*
 * Sets up the results dialog when it opens and keeps its buttons in step with the selection and
 * the editor path. OnInitDialog loads the saved editor, disables the buttons that act on a line,
 * and installs the sort key. It then starts the search from the members that the controls just
 * wrote back. UpdateControls runs again on each selection or editor-path change. Stop only raises
 * a flag that the next timer tick acts on, and Another Search records the choice and closes the
 * window.
 */
#include <string_view>

#include "framework/app.h"
#include "framework/program_launch.h"
#include "platform/process/default_editor.h"
#include "res/resource.h"
#include "results/list_dialog.h"
#include "results/search_driver.h"

namespace {

constexpr int kListExtentPixels = 1000;

void Enable(framework::CDialog& dialog, int id, bool enable) {
  if (framework::Control* control = dialog.GetDlgItem(id))
    control->EnableWindow(enable);
}

}  // namespace

std::string CListDialog::DefaultEditor() {
  return platform::DefaultEditor(framework::ProgramsRunInForeground());
}

bool CListDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  // A saved editor wins; DefaultEditor only fills in when the profile holds no entry.
  editorPath = framework::AfxGetApp()->GetProfileString(profileSection, "Editor", DefaultEditor());
  Enable(*this, res::IDC_EDIT_FILE, false);
  Enable(*this, res::IDC_WIDEN, false);
  Enable(*this, res::IDC_NARROW, false);
  // Plain path lines can never be expanded, so the button stays off for the dialog's life.
  if (lineFormat.PlainPaths())
    Enable(*this, res::IDC_EXPAND, false);
  UpdateData(false);

  framework::ListBox* list = ResultsList();
  // The key reads lineFormat through this, so the list must not sort after the dialog is gone.
  list->SetSortKey([this](std::string_view text) { return lineFormat.SortKeyOf(text); });

  // As the search starts, the members hold what the controls show.
  UpdateData(true);
  StartSearch(*this, {.startDirectory = startDirectory,
                      .patterns = patternList,
                      .searchText = searchString,
                      .searchSubdirectories = searchSubdirectories != 0,
                      .ignoreCase = ignoreCase != 0});
  list->SetHorizontalExtent(kListExtentPixels);
  return true;
}

void CListDialog::UpdateControls() {
  UpdateData(true);
  // Edit File depends only on a non-empty editor path, not on which line is selected.
  Enable(*this, res::IDC_EDIT_FILE, !editorPath.empty());

  std::string_view selected;
  if (framework::ListBox* list = ResultsList(); list && list->GetCurSel() != framework::LB_ERR)
    selected = list->ItemText(list->GetCurSel());

  if (framework::Control* expand = GetDlgItem(res::IDC_EXPAND))
    expand->SetWindowText(lineFormat.IsCollapsedFileLine(selected) ? "E&xpand" : "&Contract");
  // An empty selection is no content line either, so Narrow and Widen stay disabled.
  bool onContentLine = lineFormat.IsContentLine(selected);
  Enable(*this, res::IDC_NARROW, onContentLine);
  Enable(*this, res::IDC_WIDEN, onContentLine);
}

void CListDialog::OnStop() {
  // Nothing ends here; the next timer tick sees the flag, disarms the timer and finishes the
  // search.
  StopSearch();
}

void CListDialog::OnAnotherSearch() {
  anotherSearch = 1;
  DestroyWindow();
}
