/*
 * Provides a queue of calls that the main thread runs and a worker thread class built on it.
 * Worker threads post TSyncRequest records to SyncQueue, and CheckSynchronize on the main thread
 * runs them: a Synchronize request's waiter is woken, a Queue request is deleted. TThread starts
 * through the replaceable launcher and runs Execute; Finish then calls OnTerminate through
 * Synchronize and may delete the object.
 */
#include "platform/rtl/Classes.h"

#include <chrono>
#include <deque>
#include <exception>

namespace {

// Taken during static initialisation, so the thread that runs it is the main thread.
const std::thread::id MainThreadId = std::this_thread::get_id();

// A Synchronize request lives on the waiter's stack and is marked Done under SyncMutex; a Queue
// request lives on the heap and is deleted by CheckSynchronize.
struct TSyncRequest {
  const TThreadMethod* Method;
  bool Done = false;
  std::exception_ptr Error;
  // A queued call owns its method and itself; nobody waits for it.
  TThreadMethod Owned;
  bool Queued = false;
};

std::mutex SyncMutex;
std::condition_variable SyncPosted;
std::condition_variable SyncServed;
std::deque<TSyncRequest*> SyncQueue;
// Lets CheckSynchronize return at once without taking the lock when nothing is posted and it may
// not wait.
std::atomic<int> SyncPending{0};
std::atomic<TWakeMainThreadHook> WakeHook{nullptr};

std::thread SystemThread(std::function<void()> body) {
  return std::thread(std::move(body));
}
std::atomic<TThreadLauncher> Launcher{&SystemThread};

void RunRequest(TSyncRequest& request) {
  try {
    (*request.Method)();
  } catch (...) {
    request.Error = std::current_exception();
  }
}

void Post(TSyncRequest* request) {
  {
    std::lock_guard lock(SyncMutex);
    SyncQueue.push_back(request);
    SyncPending.fetch_add(1);
  }
  SyncPosted.notify_all();
  // The hook runs after the lock is released, on the posting thread, so the main thread can learn
  // of the request while idle.
  if (TWakeMainThreadHook hook = WakeHook.load())
    hook();
}

} // namespace

bool IsMainThread() {
  return std::this_thread::get_id() == MainThreadId;
}

TWakeMainThreadHook SetWakeMainThreadHook(TWakeMainThreadHook hook) {
  return WakeHook.exchange(hook);
}

void SetThreadLauncher(TThreadLauncher launcher) {
  Launcher.store(launcher ? launcher : &SystemThread);
}

std::thread LaunchThread(std::function<void()> body) {
  return Launcher.load()(std::move(body));
}

// Off the main thread nothing runs. With a positive timeoutMs it waits that long for a first
// request. Requests run outside the lock, so they may post more, which wait for the next call.
bool CheckSynchronize(int timeoutMs) {
  if (!IsMainThread())
    return false;
  if (SyncPending.load() == 0 && timeoutMs <= 0)
    return false;
  std::deque<TSyncRequest*> batch;
  {
    std::unique_lock lock(SyncMutex);
    if (SyncQueue.empty() && timeoutMs > 0)
      SyncPosted.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                          [] { return !SyncQueue.empty(); });
    batch.swap(SyncQueue);
    SyncPending.store(0);
  }
  if (batch.empty())
    return false;
  for (TSyncRequest* request : batch)
    RunRequest(*request);
  // Errors of Synchronize requests go back to their waiters; only the first error of a queued
  // request is rethrown here, after every request of the batch has been settled.
  std::exception_ptr queuedError;
  {
    std::lock_guard lock(SyncMutex);
    for (TSyncRequest* request : batch) {
      if (!request->Queued) {
        request->Done = true;
        continue;
      }
      if (!queuedError)
        queuedError = request->Error;
      delete request;
    }
  }
  SyncServed.notify_all();
  if (queuedError)
    std::rethrow_exception(queuedError);
  return true;
}

TThread::TThread() = default;

// Destroyed from its own thread, as FreeOnTerminate does, the thread is detached, since it cannot
// join itself; otherwise it is told to terminate and joined.
TThread::~TThread() {
  if (!thread_.joinable())
    return;
  if (thread_.get_id() == std::this_thread::get_id()) {
    thread_.detach();
    return;
  }
  Terminate();
  thread_.join();
}

// A second call does nothing. When the launcher throws, the failure and Finish are queued for the
// main thread, which WaitFor serves.
void TThread::Start() {
  std::lock_guard lock(mutex_);
  if (started_)
    return;
  started_ = true;
  try {
    thread_ = LaunchThread([this] { Run(); });
  } catch (const std::system_error& error) {
    Queue([this, error] {
      StartFailed(error);
      Finish();
    });
  }
}

void TThread::Resume() {
  {
    std::lock_guard lock(mutex_);
    if (suspended_) {
      suspended_ = false;
      resumeSignal_.notify_all();
      return;
    }
  }
  Start();
}

// Only sets the flag; the worker pauses only where it calls WaitWhileSuspended.
void TThread::Suspend() {
  std::lock_guard lock(mutex_);
  if (started_ && !finished_.load())
    suspended_ = true;
}

// A thread not yet started counts as suspended.
bool TThread::Suspended() {
  std::lock_guard lock(mutex_);
  return !started_ || suspended_;
}

// Notifying under the lock keeps a waiter that has just checked its predicate from missing the
// wake.
void TThread::Terminate() {
  terminated_.store(true);
  std::lock_guard lock(mutex_);
  resumeSignal_.notify_all();
}

void TThread::WaitWhileSuspended() {
  std::unique_lock lock(mutex_);
  resumeSignal_.wait(lock, [this] { return !suspended_ || terminated_.load(); });
}

void TThread::Run() {
  {
    // Start still holds the lock until thread_ is assigned.
    std::lock_guard lock(mutex_);
  }
  try {
    Execute();
  } catch (...) {
    // An exception escaping a worker ends the thread, as in the class library.
    fatalException_ = std::current_exception();
  }
  Finish();
}

void TThread::Finish() {
  DoTerminate();
  // Read before finished_ is set, since a waiter woken by it may destroy the object.
  const bool freeSelf = FreeOnTerminate;
  {
    std::lock_guard lock(mutex_);
    finished_.store(true);
  }
  finishedSignal_.notify_all();
  if (freeSelf)
    delete this;
}

void TThread::DoTerminate() {
  if (OnTerminate)
    Synchronize([this] { OnTerminate(this); });
}

void TThread::StartFailed(const std::system_error&) {}

// A thread other than the main one waits plainly. The main thread waits 1 ms at a time and serves
// CheckSynchronize in between, so a worker blocked in Synchronize or OnTerminate can still finish.
int TThread::WaitFor() {
  {
    std::unique_lock lock(mutex_);
    if (!started_)
      return ReturnValue;
    const auto finished = [this] { return finished_.load(); };
    // The main thread serves meanwhile what the thread waits for, and the
    // queued end of a thread that could not start.
    if (!IsMainThread())
      finishedSignal_.wait(lock, finished);
    while (!finishedSignal_.wait_for(lock, std::chrono::milliseconds(1), finished)) {
      lock.unlock();
      CheckSynchronize();
      lock.lock();
    }
  }
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
    thread_.join();
  return ReturnValue;
}

void TThread::Synchronize(const TThreadMethod& method) {
  if (IsMainThread()) {
    method();
    return;
  }
  // Living on this stack is enough, since the thread does not return until CheckSynchronize has
  // marked it Done.
  TSyncRequest request{&method, false, nullptr, nullptr, false};
  Post(&request);
  {
    std::unique_lock lock(SyncMutex);
    SyncServed.wait(lock, [&request] { return request.Done; });
  }
  if (request.Error)
    std::rethrow_exception(request.Error);
}

void TThread::Queue(TThreadMethod method) {
  auto* request = new TSyncRequest{nullptr, false, nullptr, std::move(method), true};
  // Method points at the method owned by the same heap record, so RunRequest treats both kinds
  // alike.
  request->Method = &request->Owned;
  Post(request);
}
