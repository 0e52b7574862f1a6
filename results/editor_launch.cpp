// Edit File and Browse: opening the selected entry's file in the editor
// program, and choosing that program.
#include <utility>
#include <vector>

#include "framework/app.h"
#include "framework/file_dialog.h"
#include "framework/program_launch.h"
#include "framework/window.h"
#include "platform/process/process.h"
#include "res/resource.h"
#include "results/editor_arguments.h"
#include "results/list_box_lines.h"
#include "results/list_dialog.h"

void CListDialog::OnEditFile() {
  UpdateData(true);
  // The path field can enable Edit File before any line is selected; with
  // no file to open, nothing is saved or started.
  auto selection = SelectedLine();
  if (!selection)
    return;
  auto [list, selected] = *selection;
  // Made safe before the line number joins it, so that "-g ./rel/a.c:12"
  // keeps the path whole and the editor never takes it for an option.
  std::string path = platform::SafePathArgument(lineFormat.PathOfFileLine(
      list->GetText(lineFormat.FindFileLine(ListBoxLines(*list), selected))));
  std::string selectedText = list->GetText(selected);
  std::int64_t lineNumber =
      lineFormat.IsContentLine(selectedText) ? ListLineFormat::LineNumberOf(selectedText) : 0;
  std::vector<std::string> args = EditorArguments(editorPath, path, lineNumber);

  // Saved before the launch, whether or not the editor then starts.
  framework::AfxGetApp()->WriteProfileString(profileSection, "Editor", editorPath);
  std::string whyNot;
  if (LaunchEditor(editorPath, std::move(args), &whyNot))
    return;
  // A press with nothing to show for it would read as success.
  statusNote = true;
  if (framework::Control* status = GetDlgItem(res::IDC_STATUS))
    status->SetWindowText("Cannot start editor: " + editorPath + ": " + whyNot);
}

void CListDialog::OnNotify(int controlId, int code) {
  if (statusNote && GetSafeWindow()) {
    statusNote = false;
    if (framework::Control* status = GetDlgItem(res::IDC_STATUS))
      status->SetWindowText("");
  }
  CDialog::OnNotify(controlId, code);
}

int CListDialog::LaunchEditor(std::string program, std::vector<std::string> args,
                              std::string* whyNot) {
  if (program.empty()) {
    if (whyNot)
      *whyNot = "no editor named";
    return 0;
  }
  // Each argument reaches the program as one argument, whatever spaces or
  // other bytes it holds; no shell and no command line stand in between.
  platform::StartResult start =
      framework::StartProgram(program, args, EditorNeedsTerminal(program));
  if (!start && whyNot)
    *whyNot = start.whyNot;
  return start ? 1 : 0;
}

void CListDialog::OnBrowse() {
  // Programs carry no extension here, so the dialog lists directories and
  // executable files instead of filtering by name.
  framework::CFileDialog dialog(true, nullptr, nullptr, framework::OFN_EXECUTABLES,
                                "Executable Files|*||");
  if (dialog.DoModal() != framework::IDOK)
    return;
  editorPath = dialog.GetPathName();
  UpdateData(false);
}
