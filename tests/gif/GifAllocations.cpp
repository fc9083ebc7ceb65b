/*
 * Replaces every global operator new and delete with versions that go through malloc and free,
 * keeping the program-wide bytes in use and the highest count reached in shared atomics. A refusal
 * threshold makes larger requests throw std::bad_alloc, and the nothrow forms turn that into
 * nullptr. TAllocationPeak measures from a baseline, and TAllocationRefusal sets the threshold for
 * its lifetime.
 */
#include "tests/gif/GifAllocations.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <new>

namespace {

std::atomic<size_t> inUse{0};
std::atomic<size_t> peak{0};
std::atomic<size_t> refusedAbove{SIZE_MAX};

void* Allocate(size_t Size) {
  if (Size > refusedAbove)
    throw std::bad_alloc();
  // A request of 0 still takes one byte, so each new returns its own non-null pointer.
  void* p = std::malloc(Size == 0 ? 1 : Size);
  if (p == nullptr)
    throw std::bad_alloc();
  // Counting the block's usable size, not the request, lets Release subtract exactly what was
  // added.
  const size_t now = inUse += malloc_usable_size(p);
  // On failure compare_exchange_weak reloads seen; the loop ends once peak is at least now.
  for (size_t seen = peak; now > seen && !peak.compare_exchange_weak(seen, now);)
    ;
  return p;
}

void Release(void* p) {
  if (p == nullptr)
    return;
  inUse -= malloc_usable_size(p);
  std::free(p);
}

} // namespace

void* operator new(size_t Size) {
  return Allocate(Size);
}
void* operator new[](size_t Size) {
  return Allocate(Size);
}
void* operator new(size_t Size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(Size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](size_t Size, const std::nothrow_t& Tag) noexcept {
  return operator new(Size, Tag);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  Release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  Release(p);
}
void operator delete(void* p) noexcept {
  Release(p);
}
void operator delete[](void* p) noexcept {
  Release(p);
}
void operator delete(void* p, size_t) noexcept {
  Release(p);
}
void operator delete[](void* p, size_t) noexcept {
  Release(p);
}

size_t AllocatedBytes() {
  return inUse;
}

// Resets the one shared peak, so constructing another measurement restarts every earlier one.
TAllocationPeak::TAllocationPeak() : base(inUse) {
  peak = base;
}

size_t TAllocationPeak::Bytes() const {
  return peak > base ? peak - base : 0;
}

// Swaps in the new threshold and keeps the old one for the destructor, so nested refusals unwind
// in reverse order.
TAllocationRefusal::TAllocationRefusal(size_t Above) : before(refusedAbove.exchange(Above)) {}

TAllocationRefusal::~TAllocationRefusal() {
  refusedAbove = before;
}
