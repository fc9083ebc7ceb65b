#pragma once
// A process short of memory, as on a machine whose memory has run out: the
// private memory it may take (RLIMIT_DATA: its heaps, anonymous mappings and
// thread stacks, however the allocator comes by them) is capped a little
// above what it holds, so that any larger allocation fails
// (std::bad_alloc) while small ones still succeed.
#include <cstddef>
#include <sys/resource.h>
#include <sys/types.h>

// Whether a failed allocation throws std::bad_alloc in this build (and in
// the program built beside it): a sanitizer's allocator ends the process
// instead, so a test of what runs short of memory has nothing to see there.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool FailedAllocationsThrow = false;
#else
constexpr bool FailedAllocationsThrow = true;
#endif

// The bytes of private memory pid holds now (its VmData), 0 when that
// cannot be read.
size_t PrivateMemory(pid_t pid);

// While it lives, pid (this process when 0) may take no more than headroom
// bytes of private memory beyond what it holds when the limit is made; then
// the limit is what it was before.
class TMemoryLimit {
public:
  explicit TMemoryLimit(size_t headroom, pid_t pid = 0);
  ~TMemoryLimit();
  TMemoryLimit(const TMemoryLimit&) = delete;
  TMemoryLimit& operator=(const TMemoryLimit&) = delete;

  // Whether the limit is in force.
  bool Set() const { return set_; }

private:
  pid_t pid_;
  rlimit before_{};
  bool set_ = false;
};
