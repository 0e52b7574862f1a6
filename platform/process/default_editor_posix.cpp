#include <optional>
#include <string_view>

#include "platform/process/default_editor.h"
#include "platform/process/process.h"

namespace platform {
namespace {

std::string_view FirstWord(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\n\v\f\r";
  std::size_t start = text.find_first_not_of(kBlanks);
  if (start == std::string_view::npos)
    return {};
  text.remove_prefix(start);
  return text.substr(0, text.find_first_of(kBlanks));
}

}  // namespace

std::string DefaultEditor(bool inTerminal) {
  std::string editor;
  for (const char* variable : {"VISUAL", "EDITOR"}) {
    std::optional<std::string> value = Environment(variable);
    if (value && !FirstWord(*value).empty()) {
      editor = std::string(FirstWord(*value));
      break;
    }
  }
  if (editor.empty())
    editor = inTerminal ? "vi" : "xdg-open";
  // A full path is what the user sees in the field and what Edit File saves;
  // a name that is not on PATH stays as it is.
  return ResolveProgram(editor).value_or(editor);
}

}  // namespace platform
