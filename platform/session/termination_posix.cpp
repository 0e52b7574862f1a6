#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <istream>
#include <streambuf>

#include "platform/session/termination.h"

namespace platform {

namespace {

// SIGPIPE too: a reader of our output that went away ends the program as its
// default action would, but with the settings closed first.
constexpr int kTerminationSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

volatile sig_atomic_t caughtSignal = 0;
// The pipe that wakes a waiting loop: the handler writes one byte, and the
// read end stays readable from then on, since nobody drains it.
int wakeRead = -1;
int wakeWrite = -1;
bool caughtFor[NSIG] = {};

// Only async-signal-safe work: note the first signal and wake the loop.
void OnTerminationSignal(int signalNumber) {
  const int savedErrno = errno;
  if (caughtSignal == 0)
    caughtSignal = signalNumber;
  if (wakeWrite >= 0) {
    const char byte = 0;
    (void)!::write(wakeWrite, &byte, 1);
  }
  errno = savedErrno;
}

bool OpenWakePipe() {
  int ends[2];
  if (::pipe(ends) != 0)
    return false;
  for (int end : ends) {
    // The editor and other children must not inherit it; the handler must never block on it.
    ::fcntl(end, F_SETFD, FD_CLOEXEC);
    ::fcntl(end, F_SETFL, ::fcntl(end, F_GETFL) | O_NONBLOCK);
  }
  wakeRead = ends[0];
  wakeWrite = ends[1];
  return true;
}

// Reads a descriptor through its own buffer, waiting in poll() on it and on
// the wake pipe together, so a signal that comes before or during the wait
// ends the stream.
class InterruptibleInputBuffer : public std::streambuf {
 public:
  explicit InterruptibleInputBuffer(int descriptor) : descriptor_(descriptor) {}

 protected:
  int_type underflow() override {
    if (gptr() < egptr())
      return traits_type::to_int_type(*gptr());
    while (CaughtTerminationSignal() == 0) {
      pollfd waits[2] = {{descriptor_, POLLIN, 0}, {wakeRead, POLLIN, 0}};
      const int ready = ::poll(waits, wakeRead >= 0 ? 2 : 1, -1);
      if (ready < 0) {
        if (errno == EINTR)
          continue;
        break;
      }
      if (waits[0].revents == 0)
        continue;
      const ssize_t got = ::read(descriptor_, buffer_, sizeof buffer_);
      if (got < 0 && errno == EINTR)
        continue;
      if (got <= 0)
        break;
      setg(buffer_, buffer_, buffer_ + got);
      return traits_type::to_int_type(*gptr());
    }
    return traits_type::eof();
  }

 private:
  int descriptor_;
  char buffer_[1 << 16];
};

}  // namespace

void CatchTerminationSignals() {
  if (wakeRead >= 0 || !OpenWakePipe())
    return;
  struct sigaction action = {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocking call returns, so its loop looks
  for (int signalNumber : kTerminationSignals) {
    struct sigaction previous = {};
    if (::sigaction(signalNumber, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN)
      continue;
    caughtFor[signalNumber] = ::sigaction(signalNumber, &action, nullptr) == 0;
  }
}

int CaughtTerminationSignal() {
  return caughtSignal;
}

int TerminationDescriptor() {
  return wakeRead;
}

void EndByCaughtSignal() {
  const int signalNumber = caughtSignal;
  // Output the program wrote must not be lost with the process; flushed while
  // the handlers still catch, so a gone reader cannot change how we end.
  if (signalNumber != 0)
    std::fflush(nullptr);
  struct sigaction byDefault = {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  for (int caught : kTerminationSignals) {
    if (caughtFor[caught]) {
      ::sigaction(caught, &byDefault, nullptr);
      caughtFor[caught] = false;
    }
  }
  if (signalNumber == 0)
    return;
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signalNumber);
  ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signalNumber);
}

std::istream& InterruptibleStandardInput() {
  static InterruptibleInputBuffer buffer(STDIN_FILENO);
  static std::istream stream(&buffer);
  return stream;
}

}  // namespace platform
