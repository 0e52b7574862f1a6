#include "results/editor_arguments.h"

#include <string>

#include "platform/text/ascii_case.h"

namespace {

enum class LineForm { kPlusLine, kLineOption, kGotoPathLine, kPathLine, kDashN };

struct EditorForm {
  std::string_view name;
  LineForm form;
  // It draws on a terminal and ends at once without one.
  bool needsTerminal = false;
};

// The one table of editors known by name: how each opens a file at a line,
// and which need a terminal.
constexpr EditorForm kEditorForms[] = {
    {"vi", LineForm::kPlusLine, true},   {"vim", LineForm::kPlusLine, true},
    {"nvim", LineForm::kPlusLine, true}, {"view", LineForm::kPlusLine, true},
    {"nano", LineForm::kPlusLine, true}, {"emacs", LineForm::kPlusLine, true},
    {"kak", LineForm::kPlusLine, true},  {"gedit", LineForm::kPlusLine},
    {"kate", LineForm::kLineOption},     {"code", LineForm::kGotoPathLine},
    {"codium", LineForm::kGotoPathLine}, {"code-oss", LineForm::kGotoPathLine},
    {"subl", LineForm::kPathLine},       {"notepad++", LineForm::kDashN},
};

// The program's name: the last component of its path without a trailing
// ".exe". Both separators count, so the same rule serves every system; a
// backslash inside a POSIX file name at worst makes an editor known by the
// part after it.
std::string_view ProgramName(std::string_view editorPath) {
  std::size_t separator = editorPath.find_last_of("/\\");
  std::string_view name =
      separator == std::string_view::npos ? editorPath : editorPath.substr(separator + 1);
  constexpr std::string_view kExtension = ".exe";
  if (name.size() > kExtension.size() &&
      platform::EqualIgnoringAsciiCase(name.substr(name.size() - kExtension.size()), kExtension))
    name.remove_suffix(kExtension.size());
  return name;
}

const EditorForm* KnownEditor(std::string_view editorPath) {
  std::string_view name = ProgramName(editorPath);
  for (const EditorForm& editor : kEditorForms) {
    if (platform::EqualIgnoringAsciiCase(name, editor.name))
      return &editor;
  }
  return nullptr;
}

}  // namespace

bool EditorNeedsTerminal(std::string_view editorPath) {
  const EditorForm* editor = KnownEditor(editorPath);
  return editor && editor->needsTerminal;
}

std::vector<std::string> EditorArguments(std::string_view editorPath, const std::string& path,
                                         std::int64_t lineNumber) {
  const EditorForm* editor = lineNumber > 0 ? KnownEditor(editorPath) : nullptr;
  if (!editor)
    return {path};
  std::string line = std::to_string(lineNumber);
  switch (editor->form) {
    case LineForm::kPlusLine:
      return {"+" + line, path};
    case LineForm::kLineOption:
      return {"--line", line, path};
    case LineForm::kGotoPathLine:
      return {"-g", path + ":" + line};
    case LineForm::kPathLine:
      return {path + ":" + line};
    case LineForm::kDashN:
      return {"-n" + line, path};
  }
  return {path};
}
