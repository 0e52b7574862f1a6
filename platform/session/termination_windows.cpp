/*
 * Windows stubs: no signal is ever caught, no descriptor exists, and input is plain std::cin.
 */
#include <iostream>

#include "platform/session/termination.h"

namespace platform {

void CatchTerminationSignals() {}

int CaughtTerminationSignal() {
  return 0;
}

int TerminationDescriptor() {
  return -1;
}

void EndByCaughtSignal() {}

std::istream& InterruptibleStandardInput() {
  return std::cin;
}

}  // namespace platform
