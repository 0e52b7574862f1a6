#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The arguments Edit File hands the editor program. Needs no window.
//
// `path` is the file's path as it is to reach the editor (already made safe
// to read as a path). `lineNumber` is the line of a selected content line, or
// 0 for a file line. Editors known to take a line number get it in their own
// form; every other editor, and every file line, gets the path alone.
//
//   vi vim nvim view nano emacs kak gedit   +N path
//   kate                                    --line N path
//   code codium code-oss                    -g path:N
//   subl                                    path:N
//   notepad++                               -nN path
//
// The editor is known by the last component of `editorPath` (after the last
// "/" or "\"), without a trailing ".exe", compared ignoring ASCII case: so
// "VIM.EXE" is vim, and on systems where names have case "VIM" is too.
std::vector<std::string> EditorArguments(std::string_view editorPath, const std::string& path,
                                         std::int64_t lineNumber);

// Whether the editor draws on a terminal (vi, vim, nvim, view, nano, emacs,
// kak): started detached it would have none and end at once. Known by its
// name as above; "gvim", "emacs-gtk" and any other name are not.
bool EditorNeedsTerminal(std::string_view editorPath);
