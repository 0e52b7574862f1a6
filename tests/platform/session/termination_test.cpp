#include "platform/session/termination.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <istream>
#include <string>
#include <thread>

// Each case runs in a child process of its own (a death test): the handlers
// and the caught signal last for the life of a process.
namespace platform {
namespace {

bool Readable(int descriptor) {
  pollfd ready = {descriptor, POLLIN, 0};
  return descriptor >= 0 && ::poll(&ready, 1, 0) == 1;
}

class TerminationTest : public testing::TestWithParam<int> {};

// The handler only notes the signal and wakes the descriptor; the process
// goes on until it has cleaned up, then ends by that very signal.
TEST_P(TerminationTest, ACaughtSignalIsNotedAndEndsTheProcessOnlyAfterCleanUp) {
  const int signalNumber = GetParam();
  EXPECT_EXIT(
      {
        CatchTerminationSignals();
        if (CaughtTerminationSignal() != 0 || Readable(TerminationDescriptor()))
          ::_exit(3);
        ::kill(::getpid(), signalNumber);
        ::kill(::getpid(), SIGTERM);  // a second signal does not replace the first
        if (CaughtTerminationSignal() != signalNumber || !Readable(TerminationDescriptor()))
          ::_exit(4);
        EndByCaughtSignal();
        ::_exit(5);
      },
      testing::KilledBySignal(signalNumber), "");
}

INSTANTIATE_TEST_SUITE_P(EachSignal, TerminationTest,
                         testing::Values(SIGINT, SIGTERM, SIGHUP, SIGPIPE),
                         [](const testing::TestParamInfo<int>& signal) {
                           return std::string(sigabbrev_np(signal.param));
                         });

TEST(TerminationSignalsTest, WithNoneCaughtTheEndReturnsAndTheDefaultActionsAreBack) {
  EXPECT_EXIT(
      {
        CatchTerminationSignals();
        EndByCaughtSignal();
        ::kill(::getpid(), SIGTERM);  // by default now: this ends the process
        ::_exit(3);
      },
      testing::KilledBySignal(SIGTERM), "");
}

// nohup, or a background job of a shell without job control, starts the
// program with the signal ignored: it stays ignored.
TEST(TerminationSignalsTest, ASignalIgnoredAtStartStaysIgnored) {
  EXPECT_EXIT(
      {
        ::signal(SIGHUP, SIG_IGN);
        CatchTerminationSignals();
        ::kill(::getpid(), SIGHUP);
        EndByCaughtSignal();
        ::_exit(CaughtTerminationSignal() == 0 && !Readable(TerminationDescriptor()) ? 7 : 3);
      },
      testing::ExitedWithCode(7), "");
}

// Standard input is read whole while no signal comes; once one comes the
// stream ends, even with a writer that keeps it open and sends nothing more.
TEST(TerminationSignalsTest, StandardInputEndsAtASignalWhileItsWriterIsStillThere) {
  EXPECT_EXIT(
      {
        int ends[2];
        if (::pipe(ends) != 0 || ::dup2(ends[0], STDIN_FILENO) < 0)
          ::_exit(3);
        CatchTerminationSignals();
        const char lines[] = "first\nsecond\n";
        if (::write(ends[1], lines, sizeof lines - 1) != sizeof lines - 1)
          ::_exit(3);
        std::istream& input = InterruptibleStandardInput();
        std::string line;
        if (!std::getline(input, line) || line != "first" || !std::getline(input, line) ||
            line != "second")
          ::_exit(4);
        // The signal may reach either thread, before or during the wait.
        std::thread sender([] { ::kill(::getpid(), SIGTERM); });
        const bool ended = !std::getline(input, line);
        sender.join();
        ::_exit(ended && CaughtTerminationSignal() == SIGTERM ? 7 : 5);
      },
      testing::ExitedWithCode(7), "");
}

}  // namespace
}  // namespace platform
