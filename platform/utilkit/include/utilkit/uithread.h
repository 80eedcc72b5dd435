// The user-interface thread and the service for other threads.
//
// The user-interface thread is the thread that loaded utilkit (its static
// initialisers run there, normally the program's main thread); tests may name
// another. Code that runs a long wait off that thread calls
// QNServiceOtherThread between steps, which lets other threads run (and a
// hook installed by a test or host observe it).
#pragma once

#include <functional>
#include <thread>

class QNUIThread {
 public:
  [[nodiscard]] static bool IsCurrent();
  [[nodiscard]] static std::thread::id Id();
  static void SetForTest(std::thread::id id);
  // Back to the thread that loaded utilkit.
  static void Reset();
};

[[nodiscard]] inline bool QNIsUIThread() { return QNUIThread::IsCurrent(); }

// Lets other threads run; calls the installed hook when there is one.
void QNServiceOtherThread();
// Installs (or, with an empty function, removes) the hook.
void QNSetOtherThreadService(std::function<void()> hook);
