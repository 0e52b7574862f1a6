#pragma once

#include <string_view>

// Says in one line on standard error that memory ran out: "morvel: not
// enough memory to <action> <path>: <outcome>". The path is shown escaped.
// Needs no memory of its own.
void ReportOutOfMemory(std::string_view action, std::string_view path, std::string_view outcome);
