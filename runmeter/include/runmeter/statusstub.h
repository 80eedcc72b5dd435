// QNDAStatusStub: the reporter of a data access that runs off the
// user-interface thread, and the registry through which the user-interface
// side finds it.
//
// The data access's thread writes the values into the stub; the
// user-interface side claims a registered stub, shows it and calls Refresh
// from time to time, which pushes the stored values into the wrapped
// progress window and turns a press on the window's stop button into
// Cancel, and Cancel when the user asks to stop in another way.
//
// Concurrency: every value, the registration and the forwarding to the
// window are guarded by the registry's lock (one QNLock for all stubs, so a
// stub cannot go away while the registry hands it out). The cancel flag and
// the in-use flag are atomics: a Cancel is answered by exactly one
// IsCancelled, and none is lost between the test and the clear.
//
// Lifetime: Delete, called by the data access when its run is over, deletes
// a stub nobody claimed. A claimed (in-use) stub stays alive and is marked
// abandoned; the user-interface side deletes it when IsAbandoned answers
// true.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "runmeter/statusimpl.h"
#include "utilkit/lock.h"

class QNDAStatusStub;

class QNDAStatusProxyRegistry {
 public:
  // The registry of the process.
  static QNDAStatusProxyRegistry& Instance();

  [[nodiscard]] QNLock& Lock() { return lock_; }
  // The oldest registered stub nobody uses yet, now marked in use; null when
  // there is none. The caller deletes it once it is abandoned.
  QNDAStatusStub* Claim();
  [[nodiscard]] int Count();

 private:
  friend class QNDAStatusStub;
  // Both run with the lock held.
  void AddLocked(QNDAStatusStub* stub) { stubs_.push_back(stub); }
  void RemoveLocked(QNDAStatusStub* stub);

  QNLock lock_;
  std::vector<QNDAStatusStub*> stubs_;
};

class QNDAStatusStub : public QNDAStatus {
 public:
  // Takes the window over and registers the stub.
  explicit QNDAStatusStub(std::unique_ptr<QNDAStatusImpl> window);
  ~QNDAStatusStub() override;
  QNDAStatusStub(const QNDAStatusStub&) = delete;
  QNDAStatusStub& operator=(const QNDAStatusStub&) = delete;

  void SetMinMaxTime(int32_t minimum, int32_t maximum) override;
  void SetMinMaxRows(int32_t minimum, int32_t maximum) override;
  void SetCurrentState(tagQNDAState state) override;
  void SetCurrentTime(int32_t seconds) override;
  void SetCurrentRow(int32_t rows) override;
  void SetEndingRowTime(int32_t rows, int32_t seconds) override;
  QNBool IsCancelled() override;
  void Delete() override;

  void Refresh() override;
  void Show(QNBool show) override;
  void Cancel() override { cancel_.store(true); }
  [[nodiscard]] QNBool InUse() override { return QNToBool(inUse_.load()); }

  void SetDAName(std::string_view name);

  // The user-interface side.
  [[nodiscard]] bool IsAbandoned() const { return abandoned_.load(); }
  // The wrapped window; touch it on the user-interface thread only.
  [[nodiscard]] QNDAStatusImpl& Window() { return *window_; }

 private:
  friend class QNDAStatusProxyRegistry;

  int32_t minTime_ = 0;
  int32_t maxTime_ = 0;
  int32_t time_ = 0;
  int32_t minRows_ = 0;
  int32_t maxRows_ = 0;
  int32_t row_ = 0;
  int32_t endingRows_ = 0;
  int32_t endingTime_ = 0;
  QNString name_;
  tagQNDAState state_ = kQNDAStateIdle;
  std::unique_ptr<QNDAStatusImpl> window_;
  QNDAStatusProxyRegistry& registry_;
  std::atomic<bool> cancel_{false};
  std::atomic<bool> inUse_{false};
  std::atomic<bool> abandoned_{false};
};
