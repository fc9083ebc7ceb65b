/*
 * Tests the thread class: starting from a suspended state, return values, Synchronize and Queue
 * calls that run on the main thread, freeing on terminate, failed starts, kept exceptions, and
 * suspend and resume. TLambdaThread forwards Execute to a lambda that receives the thread, and
 * makes the protected Synchronize and WaitWhileSuspended public so the lambda can call them. Calls
 * from workers only run when the main thread calls CheckSynchronize, so ServeUntil keeps calling
 * it until a condition holds. Tests that install the wake hook remove it again before they end.
 */
#include "platform/rtl/Classes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/rtl/Kernel.h"
#include "tests/support/NoThreads.h"
#include "tests/support/Wait.h"

namespace {

class TLambdaThread : public TThread {
public:
  explicit TLambdaThread(std::function<void(TLambdaThread&)> body) : body_(std::move(body)) {}
  using TThread::Synchronize;
  using TThread::WaitWhileSuspended;

protected:
  void Execute() override { body_(*this); }

private:
  std::function<void(TLambdaThread&)> body_;
};

// Serves synchronisation until done() or the deadline; false on the deadline.
bool ServeUntil(const std::function<bool()>& done, DWORD timeoutMs = 30000) {
  const DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > timeoutMs)
      return false;
    CheckSynchronize(5);
  }
  return true;
}

} // namespace

TEST(Thread, StaysSuspendedUntilStartAndReturnsItsValue) {
  std::atomic<bool> ran{false};
  TLambdaThread thread([&](TLambdaThread& self) {
    ran = true;
    // The value stored in ReturnValue is what WaitFor returns once the thread ends.
    self.ReturnValue = 42;
  });
  // Nothing runs Execute before Start: no thread of its own exists yet.
  EXPECT_TRUE(thread.Suspended());
  EXPECT_FALSE(ran);
  thread.Start();
  EXPECT_EQ(thread.WaitFor(), 42);
  EXPECT_TRUE(ran);
  EXPECT_TRUE(thread.Finished());
}

TEST(Thread, SynchronizeRunsOnTheMainThreadWhileTheWorkerWaits) {
  std::thread::id ranOn;
  std::atomic<bool> afterSync{false};
  bool valueSeenByWorker = false;
  int shared = 0;
  // The flag is static so the hook lambda can reach it without captures.
  static std::atomic<bool> queued;
  queued = false;
  SetWakeMainThreadHook([] { queued = true; });
  TLambdaThread thread([&](TLambdaThread& self) {
    self.Synchronize([&] {
      ranOn = std::this_thread::get_id();
      shared = 7;
    });
    valueSeenByWorker = shared == 7;
    afterSync = true;
  });
  thread.Start();
  const bool asked = PollUntil([] { return queued.load(); });
  // The hook is removed before the assertions, so a failed assertion cannot leave it installed for
  // later tests.
  SetWakeMainThreadHook(nullptr);
  ASSERT_TRUE(asked) << "the worker never queued its call";
  // The worker is still blocked inside Synchronize, because nothing on the main thread has served
  // the call yet.
  EXPECT_FALSE(afterSync) << "the worker went on before the main thread served it";
  ASSERT_TRUE(ServeUntil([&] { return afterSync.load(); }));
  thread.WaitFor();
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  // The worker reads shared only after Synchronize returns, so it sees the value the main thread
  // wrote.
  EXPECT_TRUE(valueSeenByWorker);
}

TEST(Thread, ExceptionInSynchronizedCallReachesTheWorker) {
  std::atomic<bool> caught{false};
  TLambdaThread thread([&](TLambdaThread& self) {
    try {
      self.Synchronize([] { throw std::runtime_error("boom"); });
    } catch (const std::runtime_error&) {
      caught = true;
    }
  });
  thread.Start();
  ASSERT_TRUE(ServeUntil([&] { return thread.Finished(); }));
  EXPECT_TRUE(caught);
}

TEST(Thread, FreeOnTerminateDeletesTheObjectAfterOnTerminate) {
  // The counter is static so the destructor of a local class can reach it.
  static std::atomic<int> destroyed;
  destroyed = 0;
  struct TCounted : TLambdaThread {
    using TLambdaThread::TLambdaThread;
    ~TCounted() override { ++destroyed; }
  };
  std::atomic<bool> terminatedSeen{false};
  auto* thread = new TCounted([](TLambdaThread&) {});
  thread->FreeOnTerminate = true;
  thread->OnTerminate = [&](TThread*) {
    EXPECT_TRUE(IsMainThread());
    terminatedSeen = true;
  };
  thread->Start();
  // Once the object is deleted, it must not be touched again. Only flags that live outside it are
  // checked.
  ASSERT_TRUE(ServeUntil([&] { return destroyed.load() == 1; }));
  EXPECT_TRUE(terminatedSeen);
}

// A thread that cannot start never runs Execute and never throws at its
// creator; its end comes later on the main thread as a thread's end does:
// StartFailed with the reason, OnTerminate, then the self-freeing or the
// end of a WaitFor.
TEST(Thread, AThreadTheSystemCannotMakeEndsOnTheMainThreadWithoutExecute) {
  static std::atomic<int> destroyed;
  struct TUnmade : TLambdaThread {
    using TLambdaThread::TLambdaThread;
    ~TUnmade() override { ++destroyed; }
    void StartFailed(const std::system_error& error) override {
      failure = error.code();
      failedOnMain = IsMainThread();
    }
    std::error_code failure;
    bool failedOnMain = false;
  };
  for (const bool freeSelf : {true, false}) {
    SCOPED_TRACE(freeSelf ? "freeing itself" : "waited for");
    destroyed = 0;
    std::atomic<bool> executed{false};
    auto* thread = new TUnmade([&](TLambdaThread&) { executed = true; });
    thread->FreeOnTerminate = freeSelf;
    std::error_code failure;
    bool failedOnMain = false, terminated = false;
    // The results are copied out inside OnTerminate, because a self-freeing thread is deleted
    // right after this handler.
    thread->OnTerminate = [&](TThread* sender) {
      failure = static_cast<TUnmade*>(sender)->failure;
      failedOnMain = static_cast<TUnmade*>(sender)->failedOnMain;
      terminated = true;
    };
    {
      // While noThreads is in scope, thread creation fails. The failure is expected to carry
      // resource_unavailable_try_again.
      const TNoThreads noThreads;
      EXPECT_NO_THROW(thread->Start());
    }
    EXPECT_FALSE(terminated) << "the creator was re-entered from Start";
    if (freeSelf) {
      ASSERT_TRUE(ServeUntil([&] { return destroyed.load() == 1; }));
    } else {
      thread->WaitFor();
      EXPECT_TRUE(thread->Finished());
      delete thread;
    }
    EXPECT_TRUE(terminated);
    EXPECT_EQ(failure, std::errc::resource_unavailable_try_again);
    EXPECT_TRUE(failedOnMain);
    EXPECT_FALSE(executed);
  }
}

// An exception that ends Execute is kept for the thread's own end, which
// runs on the thread once Execute is left (its owner may tell of it there);
// a thread that returns keeps none.
TEST(Thread, TheExceptionThatEndsExecuteIsKeptForTheThreadsEnd) {
  struct TEnding : TLambdaThread {
    using TLambdaThread::TLambdaThread;
    void DoTerminate() override {
      try {
        // The kept exception is rethrown so its message can be read. A thread that returned
        // normally keeps none.
        if (FatalException())
          std::rethrow_exception(FatalException());
        seen = "none";
      } catch (const std::exception& error) {
        seen = error.what();
      }
      endedOnItsThread = !IsMainThread();
      TLambdaThread::DoTerminate();
    }
    std::string seen;
    bool endedOnItsThread = false;
  };
  struct Case {
    const char* What;
    std::function<void(TLambdaThread&)> Body;
    std::string Seen;
  };
  const Case cases[] = {
      {"no memory", [](TLambdaThread&) { throw std::bad_alloc(); }, std::bad_alloc().what()},
      {"a failure of its own", [](TLambdaThread&) { throw std::runtime_error("cut short"); },
       "cut short"},
      {"a return", [](TLambdaThread&) {}, "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TEnding thread(c.Body);
    thread.Start();
    thread.WaitFor();
    EXPECT_EQ(thread.seen, c.Seen);
    EXPECT_TRUE(thread.endedOnItsThread);
    // The kept exception stays readable after WaitFor, and only the throwing cases keep one.
    EXPECT_EQ(thread.FatalException() != nullptr, c.Seen != "none");
  }
}

// A queued call runs at the main thread's next CheckSynchronize, never in
// the caller, whichever thread queues it.
TEST(Thread, QueuedCallsRunLaterOnTheMainThread) {
  std::vector<std::thread::id> ranOn;
  TThread::Queue([&] { ranOn.push_back(std::this_thread::get_id()); });
  // A call queued from another thread also waits for the main thread's CheckSynchronize.
  std::thread([&] { TThread::Queue([&] { ranOn.push_back(std::this_thread::get_id()); }); }).join();
  EXPECT_TRUE(ranOn.empty());
  EXPECT_TRUE(CheckSynchronize());
  EXPECT_EQ(ranOn, std::vector<std::thread::id>(2, std::this_thread::get_id()));
  TThread::Queue([] { throw std::runtime_error("queued"); });
  // An exception thrown by a queued call comes out of CheckSynchronize. The call is still taken
  // off the queue, as the next line shows.
  EXPECT_THROW(CheckSynchronize(), std::runtime_error);
  EXPECT_FALSE(CheckSynchronize());
}

TEST(Thread, TerminateIsSeenByTheRunningThread) {
  std::atomic<bool> sawTerminate{false};
  TLambdaThread thread([&](TLambdaThread& self) {
    while (!self.Terminated())
      Sleep(1);
    sawTerminate = true;
  });
  thread.Start();
  Sleep(10);
  EXPECT_FALSE(thread.Finished());
  thread.Terminate();
  thread.WaitFor();
  EXPECT_TRUE(sawTerminate);
}

TEST(Thread, CheckSynchronizeWithNothingQueued) {
  EXPECT_FALSE(CheckSynchronize());
  const DWORD start = GetTickCount();
  EXPECT_FALSE(CheckSynchronize(30));
  // The bound is 25 ms rather than 30 to allow for the coarse resolution of the tick count.
  EXPECT_GE(GetTickCount() - start, 25u);
}

TEST(Thread, WakeHookFiresForEveryQueuedCall) {
  static std::atomic<int> wakes;
  wakes = 0;
  SetWakeMainThreadHook([] { ++wakes; });
  TLambdaThread thread([](TLambdaThread& self) {
    self.Synchronize([] {});
    self.Synchronize([] {});
  });
  thread.Start();
  ASSERT_TRUE(ServeUntil([&] { return thread.Finished(); }));
  SetWakeMainThreadHook(nullptr);
  // Each Synchronize wakes the main thread once, so two calls give exactly two wakes.
  EXPECT_EQ(wakes, 2);
}

TEST(Thread, SuspendPausesAtTheNextWaitPointUntilResumeOrTerminate) {
  std::atomic<int> steps{0};
  TLambdaThread thread([&](TLambdaThread& self) {
    while (!self.Terminated()) {
      self.WaitWhileSuspended();
      ++steps;
      Sleep(1);
    }
  });
  EXPECT_TRUE(thread.Suspended()) << "created suspended";
  thread.Resume();
  Sleep(20);
  EXPECT_FALSE(thread.Suspended());
  thread.Suspend();
  EXPECT_TRUE(thread.Suspended());
  Sleep(10);
  const int paused = steps;
  Sleep(30);
  // One extra step is allowed for a loop pass that had already passed its wait point when Suspend
  // was called.
  EXPECT_LE(steps - paused, 1) << "the thread went on while suspended";
  thread.Resume();
  EXPECT_TRUE(ServeUntil([&] { return steps > paused + 1; })) << "resumed, it went on";
  thread.Suspend();
  Sleep(10);
  thread.Terminate(); // ends the pause too
  thread.WaitFor();
  EXPECT_TRUE(thread.Finished());
}
