// The pool of transactions and stopping them, also run under ThreadSanitizer.
#include "engine/Chttpthread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/rtl/Classes.h"
#include "platform/rtl/Kernel.h"
#include "tests/support/Compress.h"
#include "tests/support/Loopback.h"
#include "tests/support/MemoryLimit.h"
#include "tests/support/NoThreads.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/SilentServer.h"
#include "tests/support/Wait.h"

namespace {

class TCountingListener : public CHttpCallback {
public:
  void OnHttpEvent(int, const char*, unsigned, const char*, unsigned) override { ++Calls; }
  int Calls = 0;
};

class TRecordingListener : public CHttpCallback {
public:
  void OnHttpEvent(int, const char*, unsigned, const char*, unsigned) override {}
  void OnHttpResponse(const THttpResponse& response) override {
    Statuses.push_back(response.Status);
    Problems.push_back(response.Problem ? response.Problem : "");
  }
  std::vector<int> Statuses;
  std::vector<std::string> Problems;
};

// Serves the workers' hand-overs until done() or a deadline far beyond any
// wait that ends; false on the deadline.
template <class Done> bool ServeUntil(Done done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    CheckSynchronize(10);
  }
  return true;
}

bool PoolEmpty() {
  std::vector<std::unique_ptr<CHTTPTransaction>> taken;
  while (CHTTPTransaction* transaction = AcquireTransaction())
    taken.emplace_back(transaction);
  return taken.size() == static_cast<size_t>(TransactionPoolSize);
}

CHTTPTransaction* StartFetch(const std::string& url, CHttpCallback* listener,
                             int timeOutMs = 20000) {
  CHTTPTransaction* transaction = AcquireTransaction();
  if (!transaction)
    return nullptr;
  transaction->SetUrl(url.c_str());
  transaction->SetProxy("", nullptr);
  transaction->SetCallback(listener);
  transaction->SetTimeOut(timeOutMs);
  transaction->Start();
  return transaction;
}

// Counts the calls that workers queue for the main thread while it lives.
class TQueuedCalls {
public:
  TQueuedCalls() {
    count = 0;
    SetWakeMainThreadHook([] { ++count; });
  }
  ~TQueuedCalls() { SetWakeMainThreadHook(nullptr); }
  TQueuedCalls(const TQueuedCalls&) = delete;
  TQueuedCalls& operator=(const TQueuedCalls&) = delete;
  // Waits until at least n calls were queued.
  bool WaitFor(int n) const {
    return PollUntil([n] { return count.load() >= n; });
  }

private:
  static inline std::atomic<int> count{0};
};

} // namespace

TEST(HttpPool, TenAtOnceThenRefusedThenSlotReused) {
  std::vector<std::unique_ptr<CHTTPTransaction>> taken;
  for (int i = 0; i < TransactionPoolSize; ++i) {
    taken.emplace_back(AcquireTransaction());
    ASSERT_NE(taken.back(), nullptr);
    EXPECT_EQ(taken.back()->PoolSlot(), i);
  }
  EXPECT_EQ(AcquireTransaction(), nullptr);
  taken[3].reset();
  std::unique_ptr<CHTTPTransaction> again(AcquireTransaction());
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->PoolSlot(), 3);
  EXPECT_EQ(AcquireTransaction(), nullptr);
}

TEST(HttpPool, RunningTransactionsHoldTheirSlotsUntilTheyEnd) {
  TScriptedServer server;
  server.Add({.Bytes = "HTTP/1.0 200 OK\r\n\r\nstalled", .HoldOpenMs = -1});
  TCountingListener listener;
  for (int i = 0; i < TransactionPoolSize; ++i)
    ASSERT_NE(StartFetch(server.Url(std::string("p") + std::to_string(i)), &listener), nullptr);
  ASSERT_TRUE(server.WaitForConnections(TransactionPoolSize));
  EXPECT_EQ(AcquireTransaction(), nullptr) << "an eleventh transaction must be refused";

  const DWORD start = GetTickCount();
  StopAllTransactions();
  // The server never ends them: a stop that waited for them would last until
  // their 20 s time-out.
  EXPECT_LT(GetTickCount() - start, 10000u) << "receiving transactions must stop at once";
  for (int i = 0; i < 50; ++i)
    CheckSynchronize(2);
  EXPECT_EQ(listener.Calls, 0);
  // Every slot is free again.
  std::vector<std::unique_ptr<CHTTPTransaction>> taken;
  for (int i = 0; i < TransactionPoolSize; ++i) {
    taken.emplace_back(AcquireTransaction());
    EXPECT_NE(taken.back(), nullptr);
  }
}

TEST(HttpPool, StopWhileWorkersWaitForTheMainThread) {
  TScriptedServer server;
  server.Add({.Bytes = "HTTP/1.0 200 OK\r\n\r\ndone"});
  TCountingListener listener;
  const TQueuedCalls queued;
  for (int i = 0; i < TransactionPoolSize; ++i)
    ASSERT_NE(StartFetch(server.Url("p"), &listener), nullptr);
  ASSERT_TRUE(server.WaitForConnections(TransactionPoolSize));
  // The workers finish and wait for a main thread that does not serve them.
  ASSERT_TRUE(queued.WaitFor(TransactionPoolSize)) << "the workers never asked the main thread";
  StopAllTransactions();
  EXPECT_EQ(listener.Calls, 0);
  std::unique_ptr<CHTTPTransaction> slot(AcquireTransaction());
  EXPECT_NE(slot, nullptr);
  EXPECT_EQ(slot->PoolSlot(), 0);
}

TEST(HttpPool, ASlotFreedByAnEndedTransactionIsUsedAgain) {
  TScriptedServer server;
  server.Add({.Bytes = "HTTP/1.0 200 OK\r\n\r\nfirst"});
  TCountingListener listener;
  std::vector<std::unique_ptr<CHTTPTransaction>> held;
  for (int i = 0; i < TransactionPoolSize - 1; ++i)
    held.emplace_back(AcquireTransaction());
  ASSERT_NE(StartFetch(server.Url("p"), &listener), nullptr);
  EXPECT_EQ(AcquireTransaction(), nullptr);
  const DWORD start = GetTickCount();
  CHTTPTransaction* next = nullptr;
  while (!next && GetTickCount() - start < 5000) {
    CheckSynchronize(5);
    next = AcquireTransaction();
  }
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->PoolSlot(), TransactionPoolSize - 1);
  EXPECT_EQ(listener.Calls, 1);
  delete next;
}

// A stop reaches a worker in any state: waiting for a connect that is never
// answered, or for the rest of a response that trickles. Each waits far
// longer than the deadline here unless the stop wakes it.
TEST(HttpPool, StopReachesWorkersStuckInConnectAndInAReceive) {
  TSilentServer silent;
  ASSERT_TRUE(silent.ConnectStalls(200));
  TScriptedServer trickling;
  trickling.Add({.Bytes = "HTTP/1.0 200 OK\r\n\r\n", .DelayMs = 60000});
  TCountingListener listener;
  for (int i = 0; i < 3; ++i)
    ASSERT_NE(StartFetch(silent.Url("page.html"), &listener, 60000), nullptr);
  ASSERT_NE(StartFetch(trickling.Url("page.html"), &listener, 60000), nullptr);
  ASSERT_TRUE(trickling.WaitForConnections(1));
  ASSERT_TRUE(silent.WaitForWaitingConnects(3)) << "the connects never went out";
  ASSERT_TRUE(PollUntil([&] { return !trickling.Request(0).empty(); }))
      << "the request never arrived";
  const auto start = std::chrono::steady_clock::now();
  StopAllTransactions();
  const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  std::printf("stop of workers in connect and in a receive: %lld ms\n",
              static_cast<long long>(spent.count()));
  EXPECT_LT(spent, std::chrono::seconds(20));
  EXPECT_EQ(listener.Calls, 0);
}

// A synchronous download on another thread, stuck in its connect, ends as
// soon as it is told to.
TEST(HttpPool, ADownloadStuckInConnectEndsWhenTerminated) {
  TSilentServer silent;
  std::mutex lock;
  CHTTPTransaction* running = nullptr;
  std::string text;
  AnsiString problem;
  bool whole = true;
  std::thread downloader([&] {
    whole = DownloadUrl(silent.Url("p.pac").c_str(), 60000, text, problem,
                        [&](CHTTPTransaction* transaction) {
                          std::lock_guard guard(lock);
                          running = transaction;
                        });
  });
  for (int i = 0; i < 500; ++i) {
    std::lock_guard guard(lock);
    if (running)
      break;
    Sleep(10);
  }
  ASSERT_TRUE(silent.WaitForWaitingConnects(1)) << "the connect never went out";
  const auto start = std::chrono::steady_clock::now();
  {
    std::lock_guard guard(lock);
    ASSERT_NE(running, nullptr);
    running->Terminate();
  }
  downloader.join();
  const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  std::printf("terminated download: %lld ms\n", static_cast<long long>(spent.count()));
  EXPECT_LT(spent, std::chrono::seconds(20));
  EXPECT_FALSE(whole);
  EXPECT_EQ(problem, "stopped");
}

// A download that runs short of memory (here inflating a page far larger
// than the memory left) fails with the reason instead of throwing at the
// thread that asked: the proxy script's own thread would end the program.
TEST(HttpPool, ADownloadShortOfMemoryFailsWithItsReason) {
  if (!FailedAllocationsThrow)
    GTEST_SKIP() << "a sanitizer's allocator ends the process when the memory runs out";
  std::mutex lock;
  std::optional<TMemoryLimit> limit;
  TScriptedServer server;
  // While the download waits for the answer: the page it inflates is the
  // first large block it asks for.
  server.Add({.Bytes = "HTTP/1.0 200 OK\r\nContent-Encoding: gzip\r\n\r\n" +
                       Gzip(std::string(12u << 20, ' ')),
              .BeforeReply = [&] {
                const std::lock_guard guard(lock);
                limit.emplace(4u << 20);
              }});
  std::string text;
  AnsiString problem;
  bool whole = true;
  EXPECT_NO_THROW(whole = DownloadUrl(server.Url("p.pac").c_str(), 20000, text, problem));
  {
    const std::lock_guard guard(lock);
    ASSERT_TRUE(limit && limit->Set()) << "the memory could not be limited";
    limit.reset();
  }
  EXPECT_FALSE(whole);
  EXPECT_EQ(problem, "Error, out of memory.");
  EXPECT_TRUE(text.empty());
}

// A transaction the system has no thread for, or none for the look-up of
// its host, reports its failure, with the reason for the user, and gives
// back its slot.
TEST(HttpPool, ATransactionWithoutAThreadFailsWithItsReasonAndFreesItsSlot) {
  for (const int granted : {0, 1}) {
    SCOPED_TRACE(granted == 0 ? "its own thread refused" : "its look-up's thread refused");
    TRecordingListener listener;
    {
      const TNoThreads noThreads(granted);
      ASSERT_NE(StartFetch("http://localhost:9/page.html", &listener), nullptr);
      ASSERT_TRUE(ServeUntil([&] { return !listener.Statuses.empty(); }));
    }
    EXPECT_EQ(listener.Statuses, std::vector<int>{-1});
    EXPECT_EQ(listener.Problems,
              std::vector<std::string>{
                  "Error, no thread for the request: Resource temporarily unavailable"});
    EXPECT_TRUE(ServeUntil([] { return PoolEmpty(); }));
  }
}

// A worker cut short by an exception (here from its proxy lookup, as a
// script library that runs out of memory would throw) fails as any request
// does, with the reason for the user, and gives back its slot, which the
// next request takes and runs.
TEST(HttpPool, AWorkerCutShortByAnExceptionFailsWithItsReasonAndFreesItsSlot) {
  TScriptedServer server;
  server.Add({.Bytes = "HTTP/1.0 200 OK\r\n\r\npage"});
  struct Case {
    const char* What;
    std::function<void()> Fail;
    std::string Problem;
  };
  const Case cases[] = {
      {"no memory", [] { throw std::bad_alloc(); }, "Error, out of memory."},
      {"a failure of its own", [] { throw std::runtime_error("the proxy library broke"); },
       "Error, the proxy library broke"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TRecordingListener listener;
    CHTTPTransaction* transaction = AcquireTransaction();
    ASSERT_NE(transaction, nullptr);
    transaction->SetUrl(server.Url("p").c_str());
    transaction->SetProxyLookup(
        [&c](const char*, AnsiString&, AnsiString&, AnsiString&, const std::function<bool()>&) {
          c.Fail();
          return true;
        });
    transaction->SetCallback(&listener);
    transaction->SetTimeOut(20000);
    transaction->Start();
    ASSERT_TRUE(ServeUntil([&] { return !listener.Statuses.empty(); }))
        << "the failure was never told";
    EXPECT_EQ(listener.Statuses, std::vector<int>{-1});
    EXPECT_EQ(listener.Problems, std::vector<std::string>{c.Problem});
    ASSERT_TRUE(ServeUntil([] { return PoolEmpty(); }));
    TRecordingListener next;
    ASSERT_NE(StartFetch(server.Url("p"), &next), nullptr);
    ASSERT_TRUE(ServeUntil([&] { return !next.Statuses.empty(); }));
    EXPECT_EQ(next.Statuses, std::vector<int>{0});
  }
}

// One stop, whichever type the caller holds: told through its TThread base,
// a transaction stuck in a connect that is never answered wakes and ends
// long before its time-out.
TEST(HttpPool, TerminateThroughTheThreadBaseWakesTheSocket) {
  TSilentServer silent;
  TCountingListener listener;
  CHTTPTransaction transaction;
  transaction.SetUrl(silent.Url("page.html").c_str());
  transaction.SetCallback(&listener);
  transaction.SetTimeOut(600000);
  TThread* thread = &transaction;
  thread->Start();
  ASSERT_TRUE(ServeUntil([&] { return ConnectsWaiting(getpid(), silent.Port()) >= 1; }));
  thread->Terminate();
  ASSERT_TRUE(ServeUntil([&] { return thread->Finished(); })) << "the connect was not woken";
  thread->WaitFor();
  EXPECT_EQ(listener.Calls, 0);
}
