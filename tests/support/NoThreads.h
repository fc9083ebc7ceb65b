#pragma once
// While it lives, the program's threads (TThread::Start, LaunchThread) get
// none from the system once the first few granted have been made, as when
// the process has too many threads or no memory for another stack: the
// launcher fails as std::thread does then.
#include <atomic>
#include <cerrno>
#include <system_error>

#include "platform/rtl/Classes.h"

class TNoThreads {
public:
  explicit TNoThreads(int granted = 0) {
    Granted.store(granted);
    SetThreadLauncher(&Refuse);
  }
  ~TNoThreads() { SetThreadLauncher(nullptr); }
  TNoThreads(const TNoThreads&) = delete;
  TNoThreads& operator=(const TNoThreads&) = delete;

private:
  static std::thread Refuse(std::function<void()> body) {
    if (Granted.fetch_sub(1) > 0)
      return std::thread(std::move(body));
    throw std::system_error(EAGAIN, std::generic_category());
  }
  inline static std::atomic<int> Granted{0};
};
