#pragma once
// While it lives, TThread::Start gets no thread from the system, as when
// the process has too many threads or no memory for another stack: the
// launcher fails as std::thread does then.
#include <cerrno>
#include <system_error>

#include "platform/rtl/Classes.h"

class TNoThreads {
public:
  TNoThreads() { SetThreadLauncher(&Refuse); }
  ~TNoThreads() { SetThreadLauncher(nullptr); }
  TNoThreads(const TNoThreads&) = delete;
  TNoThreads& operator=(const TNoThreads&) = delete;

private:
  static std::thread Refuse(std::function<void()>) {
    throw std::system_error(EAGAIN, std::generic_category());
  }
};
