// Calls cut short by a signal are made again; other failures end the call.
#include "platform/rtl/Syscall.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

namespace {

// A call that fails with each errno of Failures in turn, then answers Result.
struct TScriptedCall {
  std::vector<int> Failures;
  long Result = 0;
  int Calls = 0;

  // Calls counts every invocation, failed ones included, and its value before the increment picks
  // the scripted errno. With {EINTR, EINTR}, calls one and two fail and call three returns Result.
  long operator()() {
    const size_t at = static_cast<size_t>(Calls++);
    if (at >= Failures.size())
      return Result;
    errno = Failures[at];
    return -1;
  }
};

} // namespace

// Each case fixes its errno script and expected outcome, and TScriptedCall always ends on 7, so an
// answer of 7 shows the script ran out before the call gave up. A result of -1 shows a failure
// other than EINTR ended it.
TEST(RetryOnSignal, MakesTheCallAgainOnlyAfterASignal) {
  struct TCase {
    const char* Name;
    std::vector<int> Failures;
    long Answer;
    int Calls;
  };
  // With {EBADF, EINTR} the first failure is not a signal, so one call is made and the later EINTR
  // is never reached.
  const TCase cases[] = {
      {"at once", {}, 7, 1},
      {"after two signals", {EINTR, EINTR}, 7, 3},
      {"another failure", {EBADF, EINTR}, -1, 1},
      {"a signal, then another failure", {EINTR, EIO}, -1, 2},
  };
  for (const TCase& c : cases) {
    TScriptedCall call{c.Failures, 7};
    EXPECT_EQ(RetryOnSignal([&] { return call(); }), c.Answer) << c.Name;
    EXPECT_EQ(call.Calls, c.Calls) << c.Name;
  }
}

TEST(TransferAll, MovesEveryPieceInOrderThroughSignals) {
  const std::string source = "0123456789abcdefg";
  std::string moved;
  int signals = 0;
  const size_t done = TransferAll(source.size(), [&](size_t Done, size_t Left) -> long {
    EXPECT_EQ(Done, moved.size());
    EXPECT_EQ(Left, source.size() - moved.size());
    // The short-circuit advances signals only at even offsets, so each even offset fails once and
    // then succeeds on the retry. Over offsets 0, 6 and 12 that gives six attempts in all, three
    // of them cut short.
    if (Done % 2 == 0 && signals++ % 2 == 0) {
      errno = EINTR;
      return -1;
    }
    // Taking at most 3 bytes turns the 17 bytes into pieces at 0, 3, 6, 9, 12 and 15, the last of
    // 2 bytes, so Left must shrink correctly.
    const size_t n = std::min<size_t>(Left, 3);
    moved += source.substr(Done, n);
    return static_cast<long>(n);
  });
  EXPECT_EQ(done, source.size());
  EXPECT_EQ(moved, source);
  EXPECT_GT(signals, 0);
}

TEST(TransferAll, StopsAtAFailureOrACallThatMovesNothing) {
  struct TCase {
    const char* Name;
    long Last; // the answer of the call after the first 5 bytes
    int Errno;
  };
  // Both a zero answer and -1 with EPIPE stop after the first 5 bytes, with two calls and no
  // retry.
  const TCase cases[] = {{"end of data", 0, 0}, {"failure", -1, EPIPE}};
  for (const TCase& c : cases) {
    int calls = 0;
    const size_t done = TransferAll(10, [&](size_t Done, size_t) -> long {
      ++calls;
      if (Done < 5)
        return 5;
      errno = c.Errno;
      return c.Last;
    });
    EXPECT_EQ(done, 5u) << c.Name;
    EXPECT_EQ(calls, 2) << c.Name;
  }
}
