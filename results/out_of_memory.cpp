#include "results/out_of_memory.h"

#include <cstdio>

void ReportOutOfMemory(std::string_view action, std::string_view path, std::string_view outcome) {
  // Written piece by piece, so that no memory is needed. A byte of the path
  // that is not printable ASCII is shown as \xHH: nothing of a file name acts
  // on the terminal.
  const auto put = [](std::string_view text) { std::fwrite(text.data(), 1, text.size(), stderr); };
  put("morvel: not enough memory to ");
  put(action);
  if (!path.empty())
    put(" ");
  for (const char byte : path) {
    const auto code = static_cast<unsigned char>(byte);
    if (code >= 0x20 && code < 0x7F && code != '\\')
      std::fputc(code, stderr);
    else
      std::fprintf(stderr, "\\x%02X", static_cast<unsigned>(code));
  }
  put(": ");
  put(outcome);
  put("\n");
  std::fflush(stderr);
}
