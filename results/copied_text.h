#pragma once

#include <string>
#include <string_view>

#include "results/list_lines.h"

// What Ctrl+C on a line of the results list puts on the clipboard: the path
// of a file line or plain path line, and the file's own text of a match or
// context line, without its marker and number, so that it can be pasted as
// it stands in the file.
std::string CopiedText(const ListLineFormat& format, std::string_view line);
