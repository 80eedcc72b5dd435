// The process-wide switches of utilkit: batch mode, the user-interface
// thread and the service for other threads.
#include "utilkit/batchmode.h"
#include "utilkit/uithread.h"

#include <atomic>
#include <mutex>

namespace {

std::atomic<bool> g_batchMode{false};

// The thread that runs utilkit's static initialisers: the loading thread.
const std::thread::id g_loadingThread = std::this_thread::get_id();
std::mutex g_threadMutex;
std::thread::id g_uiThread = g_loadingThread;
std::function<void()> g_otherThreadHook;

}  // namespace

bool QNBatchMode::IsOn() { return g_batchMode.load(); }
void QNBatchMode::Set(bool on) { g_batchMode.store(on); }

bool QNUIThread::IsCurrent() { return Id() == std::this_thread::get_id(); }

std::thread::id QNUIThread::Id() {
  std::lock_guard lock(g_threadMutex);
  return g_uiThread;
}

void QNUIThread::SetForTest(std::thread::id id) {
  std::lock_guard lock(g_threadMutex);
  g_uiThread = id;
}

void QNUIThread::Reset() {
  std::lock_guard lock(g_threadMutex);
  g_uiThread = g_loadingThread;
}

void QNServiceOtherThread() {
  std::function<void()> hook;
  {
    std::lock_guard lock(g_threadMutex);
    hook = g_otherThreadHook;
  }
  if (hook) hook();
  std::this_thread::yield();
}

void QNSetOtherThreadService(std::function<void()> hook) {
  std::lock_guard lock(g_threadMutex);
  g_otherThreadHook = std::move(hook);
}
