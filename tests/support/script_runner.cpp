/*
 * Reads the text a script run printed. Dumps splits `out` into dumps at each "end" line.
 * WindowLines cuts one window's block out of a dump, starting at its "window" header. ControlLine
 * finds a control by its id among lines indented two spaces. ItemsOf gathers the lines indented
 * four spaces that follow that control.
 */
#include "tests/support/script_runner.h"

#include <sstream>

#include "ui/headless/script_text.h"

namespace testing_support {

std::vector<std::vector<std::string>> ScriptRun::Dumps() const {
  std::vector<std::vector<std::string>> dumps;
  std::vector<std::string> current;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    // Lines after the last "end" belong to no finished dump and are dropped.
    if (line == "end") {
      dumps.push_back(current);
      current.clear();
    } else {
      current.push_back(line);
    }
  }
  return dumps;
}

std::vector<std::string> ScriptRun::LastDump() const {
  auto dumps = Dumps();
  return dumps.empty() ? std::vector<std::string>{} : dumps.back();
}

std::vector<std::string> WindowLines(const std::vector<std::string>& dump,
                                     const std::string& windowName) {
  std::vector<std::string> lines;
  bool inside = false;
  std::string start = "window " + windowName + " ";
  for (const std::string& line : dump) {
    if (line.rfind("window ", 0) == 0)
      inside = line.rfind(start, 0) == 0;
    if (inside)
      lines.push_back(line);
  }
  return lines;
}

std::string ControlLine(const std::vector<std::string>& windowLines, int controlId) {
  std::string id = " " + std::to_string(controlId) + " ";
  for (const std::string& line : windowLines) {
    if (line.rfind("  ", 0) == 0 && line.rfind("    ", 0) != 0) {
      std::size_t space = line.find(' ', 2);
      // The id is matched as the second word: in "  button 1013 …" the first space after the kind
      // starts " 1013 ", and the trailing space keeps 101 from matching 1013.
      if (space != std::string::npos && line.compare(space, id.size(), id) == 0)
        return line;
    }
  }
  return {};
}

std::vector<std::string> ItemsOf(const std::vector<std::string>& windowLines, int controlId) {
  std::vector<std::string> items;
  std::string control = ControlLine(windowLines, controlId);
  bool inside = false;
  for (const std::string& line : windowLines) {
    if (!control.empty() && line == control) {
      inside = true;
      continue;
    }
    if (inside) {
      // The items are the four-space lines directly under the control line; the first other line
      // ends them. A control that is not found yields no items.
      if (line.rfind("    ", 0) != 0)
        break;
      items.push_back(line.substr(4));
    }
  }
  return items;
}

std::string Quoted(const std::string& text) {
  return headless::QuoteDumpText(text);
}

}  // namespace testing_support
