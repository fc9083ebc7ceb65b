#pragma once
// Tells whether a worker has asked the main thread for a call (its
// hand-over, mostly) since the watch began, while it lives; the hook it
// replaced (a window system's wake-up) is still called, and is put back at
// the end.
#include <atomic>

#include "platform/rtl/Classes.h"
#include "tests/support/Wait.h"

class THandOverWatch {
public:
  THandOverWatch() {
    Asked = false;
    Before = SetWakeMainThreadHook(&Ask);
  }
  ~THandOverWatch() { SetWakeMainThreadHook(Before.load()); }
  THandOverWatch(const THandOverWatch&) = delete;
  THandOverWatch& operator=(const THandOverWatch&) = delete;

  // Waits, serving nothing, until a worker asks; false after the patience.
  bool Wait() const {
    return PollUntil([] { return Asked.load(); });
  }

private:
  static void Ask() {
    Asked = true;
    if (TWakeMainThreadHook before = Before.load())
      before();
  }
  inline static std::atomic<bool> Asked{false};
  inline static std::atomic<TWakeMainThreadHook> Before{nullptr};
};
