// Counts a test binary's heap allocations by replacing the global operator new
// and delete. Every test file may include this header; exactly one file of the
// binary defines KIBBO_COUNTING_NEW_OPERATORS before including it, which puts
// the replacement operators there. Start at CountingScope.
#pragma once
#include <cstddef>
#include <cstdlib>
#include <new>

namespace counting {

// What the replaced operators saw while counting was on.
struct Tally {
  long news = 0;          // every operator new, of any form
  long deletes = 0;       // every operator delete of a non-null pointer
  long newsOfSize = 0;    // operator new of exactly `watchedSize` bytes
  long deletesOfSize = 0; // sized operator delete of exactly `watchedSize` bytes
};

inline bool counting = false;
inline size_t watchedSize = 0;
inline Tally tally;

// The allocations and sized releases of `watchedSize` bytes, in order, with
// their addresses (the first kWatchLimit of them), to tell objects apart.
struct Watched {
  bool made;  // operator new; false: operator delete
  const void* address;
};
constexpr int kWatchLimit = 256;
inline Watched watched[kWatchLimit];
inline int watchedCount = 0;

// Counts from construction to destruction (not nested).
struct CountingScope {
  explicit CountingScope(size_t watch = 0) {
    tally = Tally{};
    watchedSize = watch;
    watchedCount = 0;
    counting = true;
  }
  ~CountingScope() { counting = false; }
  CountingScope(const CountingScope&) = delete;
  CountingScope& operator=(const CountingScope&) = delete;
  Tally Now() const { return tally; }
};

inline void* Allocate(size_t size) {
  if (counting) {
    ++tally.news;
    if (size == watchedSize) ++tally.newsOfSize;
  }
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  if (counting && size == watchedSize && watchedCount < kWatchLimit) watched[watchedCount++] = {true, p};
  return p;
}

inline void* AllocateAligned(size_t size, std::align_val_t align) {
  if (counting) ++tally.news;
  const size_t a = static_cast<size_t>(align);
  void* p = std::aligned_alloc(a, (size + a - 1) / a * a);
  if (!p) throw std::bad_alloc();
  return p;
}

inline void Release(void* p, size_t size) {
  if (!p) return;
  if (counting) {
    ++tally.deletes;
    if (size != 0 && size == watchedSize) {
      ++tally.deletesOfSize;
      if (watchedCount < kWatchLimit) watched[watchedCount++] = {false, p};
    }
  }
  std::free(p);
}

}  // namespace counting

#ifdef KIBBO_COUNTING_NEW_OPERATORS
void* operator new(size_t size) { return counting::Allocate(size); }
void* operator new[](size_t size) { return counting::Allocate(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  try {
    return counting::Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  try {
    return counting::Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new(size_t size, std::align_val_t align) { return counting::AllocateAligned(size, align); }
void* operator new[](size_t size, std::align_val_t align) { return counting::AllocateAligned(size, align); }
void operator delete(void* p) noexcept { counting::Release(p, 0); }
void operator delete[](void* p) noexcept { counting::Release(p, 0); }
void operator delete(void* p, size_t size) noexcept { counting::Release(p, size); }
void operator delete[](void* p, size_t) noexcept { counting::Release(p, 0); }
void operator delete(void* p, std::align_val_t) noexcept { counting::Release(p, 0); }
void operator delete[](void* p, std::align_val_t) noexcept { counting::Release(p, 0); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { counting::Release(p, 0); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { counting::Release(p, 0); }
void operator delete(void* p, const std::nothrow_t&) noexcept { counting::Release(p, 0); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { counting::Release(p, 0); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { counting::Release(p, 0); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { counting::Release(p, 0); }
void* operator new(size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
  try {
    return counting::AllocateAligned(size, align);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
  try {
    return counting::AllocateAligned(size, align);
  } catch (...) {
    return nullptr;
  }
}
#endif
