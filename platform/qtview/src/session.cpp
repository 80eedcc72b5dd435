// The application object and the backend's installation.
#include "qtview/session.h"

#include <QApplication>
#include <cstdlib>

#include "backend.h"

namespace {

QNQtSession* g_current = nullptr;

// QApplication keeps references to argc and argv for its whole life.
struct Arguments {
  int argc = 0;
  char* argv[4] = {};
  char program[3] = "qn";
  char platformFlag[10] = "-platform";
  char offscreen[10] = "offscreen";
};

bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

}  // namespace

struct QNQtSession::Impl {
  Arguments arguments;
  std::unique_ptr<QApplication> ownApplication;  // null when one existed already
  std::unique_ptr<QNQtBackend> backend;
  QNUIBackend* previousBackend = nullptr;
  bool ready = false;
};

QNQtSession::QNQtSession(QNQtPlatform platform) : impl_(std::make_unique<Impl>()), platform_(platform) {
  if (g_current != nullptr) return;  // one session per process: this one stays not ready
  if (QApplication::instance() == nullptr) {
    // QT_QPA_PLATFORM names a platform of its own choosing (offscreen, vnc...).
    if (platform == QNQtPlatform::Desktop && !HasDisplay() && !IsSet("QT_QPA_PLATFORM")) return;
    Arguments& a = impl_->arguments;
    a.argv[a.argc++] = a.program;
    if (platform == QNQtPlatform::Offscreen) {
      a.argv[a.argc++] = a.platformFlag;
      a.argv[a.argc++] = a.offscreen;
    }
    impl_->ownApplication = std::make_unique<QApplication>(a.argc, a.argv);
  }
  impl_->ready = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
  if (!impl_->ready) return;
  g_current = this;
  impl_->backend = std::make_unique<QNQtBackend>();
  impl_->previousBackend = QNUI::Backend();
  QNUI::SetBackend(impl_->backend.get());
  // A wait begun before the session shows its cursor now.
  if (QNUI::WaitDepth() > 0) impl_->backend->ShowWaitCursor(true);
}

QNQtSession::~QNQtSession() {
  if (g_current != this) return;
  g_current = nullptr;
  QNUI::SetBackend(impl_->previousBackend);
  // The backend's windows go before the application.
  impl_->backend.reset();
  impl_->ownApplication.reset();
}

bool QNQtSession::IsReady() const { return impl_->ready; }

QNQtBackend* QNQtSession::Backend() const { return impl_->backend.get(); }

bool QNQtSession::HasDisplay() { return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY"); }

QNQtSession* QNQtSession::Current() { return g_current; }
