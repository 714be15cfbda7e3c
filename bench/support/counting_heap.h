#pragma once

// Heap accounting for a benchmark program: include this header in exactly one source file of the
// program, and every allocation of the program goes through the counting operators below.

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace mirelo::bench {

inline std::atomic<std::size_t> liveHeap{0};
inline std::atomic<std::size_t> peakHeap{0};

// Starts a new peak at what the heap holds now, and returns that.
inline std::size_t ResetHeapPeak() {
  const std::size_t live = liveHeap.load();
  peakHeap.store(live);
  return live;
}

// The most bytes the heap held since the last ResetHeapPeak.
inline std::size_t PeakHeap() {
  return peakHeap.load();
}

inline void* CountedAllocate(std::size_t size) {
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  const std::size_t live = liveHeap.fetch_add(malloc_usable_size(block)) + malloc_usable_size(block);
  std::size_t peak = peakHeap.load();
  while (live > peak && !peakHeap.compare_exchange_weak(peak, live)) {
  }
  return block;
}

inline void CountedFree(void* block) {
  if (block == nullptr) return;
  liveHeap.fetch_sub(malloc_usable_size(block));
  std::free(block);
}

}  // namespace mirelo::bench

void* operator new(std::size_t size) {
  return mirelo::bench::CountedAllocate(size);
}
void* operator new[](std::size_t size) {
  return mirelo::bench::CountedAllocate(size);
}
void operator delete(void* block) noexcept {
  mirelo::bench::CountedFree(block);
}
void operator delete[](void* block) noexcept {
  mirelo::bench::CountedFree(block);
}
void operator delete(void* block, std::size_t) noexcept {
  mirelo::bench::CountedFree(block);
}
void operator delete[](void* block, std::size_t) noexcept {
  mirelo::bench::CountedFree(block);
}
