#pragma once

#include <iosfwd>

namespace platform {

// Ending the program on a request from outside: SIGINT (Ctrl+C), SIGTERM
// (kill), SIGHUP (a closed terminal) and SIGPIPE (the reader of our output
// went away). Their handlers only note the signal
// and wake whoever waits on TerminationDescriptor(); the program's loops then
// end as Cancel would, the settings store is closed, the terminal given back,
// and EndByCaughtSignal ends the process with the signal's own status. On
// Windows nothing is caught: the system ends the process, and the registry
// keeps what was written.

// Installs the handlers once. A signal that was ignored when the program
// started (nohup, a background job) stays ignored. Handlers do not restart
// the call they interrupt, so a blocking read returns early.
void CatchTerminationSignals();

// The first termination signal caught, or 0.
int CaughtTerminationSignal();

// A descriptor that becomes readable once a termination signal is caught,
// for loops that wait on descriptors; -1 before CatchTerminationSignals and
// on Windows.
int TerminationDescriptor();

// After the program has cleaned up: puts the default actions back and, when a
// termination signal was caught, ends the process by that signal. Returns when
// none was caught.
void EndByCaughtSignal();

// Standard input for a reader that must not outlive a termination signal:
// once one is caught the stream ends, as at end of input, even while a read
// is waiting. On Windows it is std::cin.
std::istream& InterruptibleStandardInput();

}  // namespace platform
