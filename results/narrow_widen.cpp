// Narrow and Widen: one file line less or more of context on each side of
// the group that the selected content line belongs to. The context of a
// group is exactly the context lines the list holds for it; nothing else is
// remembered.
#include <new>

#include "framework/window.h"
#include "res/resource.h"
#include "results/list_box_lines.h"
#include "results/list_dialog.h"
#include "results/out_of_memory.h"
#include "results/pending_lines.h"

void CListDialog::OnWiden() {
  auto selection = SelectedLine();
  if (!selection)
    return;
  auto [list, selected] = *selection;
  const ListLineFormat::WiderContext context =
      lineFormat.WidenedContext(ListBoxLines(*list), selected);
  const int fileLine = lineFormat.FindFileLine(ListBoxLines(*list), context.first);
  try {
    std::string path = lineFormat.PathOfFileLine(list->ItemText(fileLine));
    // A file that shrank or vanished since it was expanded yields no line;
    // only a line really inserted moves the group down. When memory runs out
    // for the line below, the line above goes again: Widen adds both or none.
    // A context line is asked for by its number; no search text is read.
    PendingLines lineAbove(*list, context.first);
    if (context.before) {
      ScanFile("", path, engine::ScanMode::ContextLine(*context.before), context.first - 1,
               ListLineFormat::kBeforeMarker);
    }
    const int moved = lineAbove.Count();
    PendingLines lineBelow(*list, context.last + moved + 1);
    if (context.after) {
      ScanFile("", path, engine::ScanMode::ContextLine(*context.after), context.last + moved,
               ListLineFormat::kAfterMarker);
    }
    lineBelow.Keep();
    lineAbove.Keep();
    selected += moved;
  } catch (const std::bad_alloc&) {
    ReportOutOfMemory("widen the context in", lineFormat.PathViewOf(list->ItemText(fileLine)),
                      "the list is as it was");
    return;
  }
  list->SetCurSel(selected);
}

void CListDialog::OnNarrow() {
  auto selection = SelectedLine();
  if (!selection)
    return;
  auto [list, selected] = *selection;

  // Before side: the top line of the run of before-context lines, as the
  // selected entry reaches it.
  int first = lineFormat.FindGroupStart(ListBoxLines(*list), selected);
  if (first < list->GetCount() && lineFormat.IsBeforeLine(list->ItemText(first))) {
    list->DeleteString(first);
    if (first == selected) {
      list->SetCurSel(selected);  // the entry that moved up into its place
    } else if (first < selected) {
      --selected;
      list->SetCurSel(selected);
    }
  }

  // After side, from the selection as it now stands: after deleting a lone
  // before-context line that is the match line, whose after side goes too.
  int last = lineFormat.FindGroupEnd(ListBoxLines(*list), selected);
  if (lineFormat.IsAfterLine(list->ItemText(last))) {
    list->DeleteString(last);
    if (last <= selected)
      --selected;
    list->SetCurSel(selected);
  }
}
