// Writes its arguments, one per line, to the file named by MORVEL_ARGV_OUT, so
// a test can see how a command line was split. With MORVEL_CONSOLE_OUT set it
// also writes there whether it has a console window.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (const char* consoleOut = std::getenv("MORVEL_CONSOLE_OUT")) {
    if (std::FILE* file = std::fopen(consoleOut, "wb")) {
      std::fputs(::GetConsoleWindow() ? "console\n" : "none\n", file);
      std::fclose(file);
    }
  }
  const char* out = std::getenv("MORVEL_ARGV_OUT");
  if (!out)
    return 2;
  std::FILE* file = std::fopen(out, "wb");
  if (!file)
    return 3;
  for (int i = 1; i < argc; ++i)
    std::fprintf(file, "%s\n", argv[i]);
  std::fclose(file);
  return 0;
}
