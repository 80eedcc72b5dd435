// The exported reporter factory.
#include "runmeter/factory.h"

#include <new>

#include "runmeter/statusstub.h"
#include "utilkit/uithread.h"

// The window is allocated first; the calling thread then decides whether the caller gets it
// directly or inside a stub owning it.
extern "C" QNAppDAStatus* QNMakeDAStatusReporter() {
  std::unique_ptr<QNDAStatusImpl> window(new (std::nothrow) QNDAStatusImpl());
  if (!window) return nullptr;
  if (QNIsUIThread()) {
    window->Show(QNTrue);
    return window.release();
  }
  return new (std::nothrow) QNDAStatusStub(std::move(window));
}
