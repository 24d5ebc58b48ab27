// GoogleTest's Notification for GCC's win32 thread model, which has no
// std::mutex: force-included into the Windows GoogleTest build (wine/CMakeLists.txt)
// in place of the one GoogleTest would make from std::mutex.
#pragma once
#include <windows.h>

#include <atomic>

#define GTEST_HAS_NOTIFICATION_ 1

namespace testing::internal {

// Lets a controlling thread release the threads it started; used only by
// GoogleTest's own thread helpers.
class Notification {
 public:
  Notification() = default;
  Notification(const Notification&) = delete;
  Notification& operator=(const Notification&) = delete;

  void Notify() { notified_.store(true, std::memory_order_release); }
  void WaitForNotification() {
    while (!notified_.load(std::memory_order_acquire)) Sleep(1);
  }

 private:
  std::atomic<bool> notified_{false};
};

}  // namespace testing::internal
