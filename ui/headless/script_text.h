#pragma once

#include <string>
#include <string_view>

namespace headless {

// Turns the escapes of a script argument into bytes: \\ \t \n \r and \xHH.
// Any other backslash sequence stands for itself, both characters kept.
std::string UnescapeScriptText(std::string_view text);

// Writes a text as plain ASCII that UnescapeScriptText reads back: `\` and
// every byte below 32 or above 126 become \\, \t, \n, \r or \xHH. Messages
// that echo a script's text use it, so no control byte reaches a terminal.
std::string EscapeScriptText(std::string_view text);

// Quotes a text for a dump: within double quotes, `"` and `\` are escaped and
// every byte below 32 or above 126 is written as \t, \n, \r or \xHH, so a
// dump is plain ASCII whatever the text holds.
std::string QuoteDumpText(std::string_view text);
// The same, appended to out.
void AppendDumpText(std::string& out, std::string_view text);

}  // namespace headless
