// Ctrl+C on the results list.
#include "results/copied_text.h"

#include "res/resource.h"
#include "results/list_dialog.h"

std::string CopiedText(const ListLineFormat& format, std::string_view line) {
  if (!format.IsContentLine(line))
    return format.PathOfFileLine(line);
  // The number has no fixed width: the text begins after its digits and the
  // one space that follows them.
  std::size_t at = ListLineFormat::kNumberColumn;
  if (at > line.size())
    return {};
  while (at < line.size() && line[at] >= '0' && line[at] <= '9')
    ++at;
  if (at < line.size() && line[at] == ' ')
    ++at;
  return std::string(line.substr(at));
}

std::optional<std::string> CListDialog::TextToCopy(int controlId) {
  if (controlId != res::IDC_RESULTS_LIST)
    return std::nullopt;
  std::optional<std::pair<framework::ListBox*, int>> selected = SelectedLine();
  if (!selected)
    return std::nullopt;
  auto [list, index] = *selected;
  return CopiedText(lineFormat, list->ItemText(index));
}
