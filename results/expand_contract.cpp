// Expand and Contract: one handler that opens a collapsed file line into its
// match lines, or folds an expanded file's block back into its file line.
#include <new>

#include "framework/window.h"
#include "res/resource.h"
#include "results/list_box_lines.h"
#include "results/list_dialog.h"
#include "results/out_of_memory.h"
#include "results/pending_lines.h"

namespace {

// Puts text in place of the line at index. The new line goes in before the
// old one goes, so that when memory runs out the old line is still there.
void ReplaceLine(framework::ListBox& list, int index, std::string_view text) {
  list.InsertString(index, text);
  list.DeleteString(index + 1);
}

}  // namespace

void CListDialog::OnExpand() {
  // Without a search string there is nothing to list inside a file.
  if (lineFormat.PlainPaths())
    return;
  // Enter reaches the default button before anything is selected.
  auto selection = SelectedLine();
  if (!selection)
    return;
  auto [list, selected] = *selection;

  // Whether to expand or contract is decided by the file line, not by the
  // caption of button 4.
  int fileLine = lineFormat.FindFileLine(ListBoxLines(*list), selected);
  std::string_view text = list->ItemText(fileLine);
  const bool expand = lineFormat.IsCollapsedFileLine(text);
  if (!expand && !lineFormat.IsExpandedFileLine(text))
    return;
  std::string path;
  try {
    path = lineFormat.PathOfFileLine(text);
    if (expand) {
      // The match lines go in below the file line first, and the file line is
      // rewritten last: when memory runs out part way, the lines that went in
      // go again and the file stays collapsed.
      PendingLines matches(*list, fileLine + 1);
      ScanFile(searchString, path, engine::ScanMode::ListMatches(), fileLine,
               ListLineFormat::kMatchMarker);
      ReplaceLine(*list, fileLine, ListLineFormat::ExpandedFileLine(path));
      matches.Keep();
    } else {
      // Every content line of the block goes, context lines included; the
      // next file's line or the end of the list stops it. They go in one
      // step, after the file line was rewritten: a file can have millions.
      ReplaceLine(*list, fileLine, ListLineFormat::CollapsedFileLine(path));
      int end = fileLine + 1;
      while (end < list->GetCount() && lineFormat.IsContentLine(list->ItemText(end)))
        ++end;
      if (end > fileLine + 1)
        list->DeleteStrings(fileLine + 1, end - fileLine - 1);
    }
  } catch (const std::bad_alloc&) {
    // The list is as it was: its file line names the file without a copy.
    ReportOutOfMemory(expand ? "expand" : "contract",
                      lineFormat.PathViewOf(list->ItemText(fileLine)),
                      expand ? "it stays collapsed" : "it stays expanded");
    return;
  }
  list->SetCurSel(fileLine);
  UpdateControls();
}
