// QNLock: the lock object that guards values shared with another thread
// (the status reporter's proxy), with its RAII guard.
#pragma once

#include <mutex>

class QNLock {
 public:
  QNLock() = default;
  QNLock(const QNLock&) = delete;
  QNLock& operator=(const QNLock&) = delete;

  void Lock() { mutex_.lock(); }
  void Unlock() { mutex_.unlock(); }
  [[nodiscard]] bool TryLock() { return mutex_.try_lock(); }

  // For std::lock_guard and std::unique_lock.
  void lock() { Lock(); }
  void unlock() { Unlock(); }
  bool try_lock() { return TryLock(); }

 private:
  std::mutex mutex_;
};

class [[nodiscard]] QNLockGuard {
 public:
  explicit QNLockGuard(QNLock& lock) : lock_(lock) { lock_.Lock(); }
  ~QNLockGuard() { lock_.Unlock(); }
  QNLockGuard(const QNLockGuard&) = delete;
  QNLockGuard& operator=(const QNLockGuard&) = delete;

 private:
  QNLock& lock_;
};
