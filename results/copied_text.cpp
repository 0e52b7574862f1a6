// Ctrl+C on the results list.
#include "results/copied_text.h"

#include "res/resource.h"
#include "results/list_dialog.h"

// Content lines are tested first. Any other line, whether a file line or a plain path line, goes
// through PathOfFileLine.
std::string CopiedText(const ListLineFormat& format, std::string_view line) {
  if (!format.IsContentLine(line))
    return format.PathOfFileLine(line);
  return std::string(ListLineFormat::FileTextOf(line));
}

// Only the results list offers text to copy, and only while one of its lines is selected.
std::optional<std::string> CListDialog::TextToCopy(int controlId) {
  if (controlId != res::IDC_RESULTS_LIST)
    return std::nullopt;
  std::optional<std::pair<framework::ListBox*, int>> selected = SelectedLine();
  if (!selected)
    return std::nullopt;
  auto [list, index] = *selected;
  return CopiedText(lineFormat, list->ItemText(index));
}
