// Takes the terminal over and tells the backend the program is busy with no
// window shown, until a key arrives: what the screen shows meanwhile.
#include <unistd.h>

#include "ui/terminal/terminal_backend.h"

int main() {
  auto backend = terminal::CreateTerminalBackend();
  if (!backend)
    return 1;
  backend->SetBusy(true);
  char key = 0;
  if (::read(STDIN_FILENO, &key, 1) != 1)
    return 1;
  backend->SetBusy(false);
  return 0;
}
