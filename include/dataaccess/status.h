// The status reporter of a data-access run, as data accesses and the
// user-interface side see it.
//
// QNAppDAStatus holds what a data access pushes while it runs (ranges,
// current values, phase, final rows and time) and asks (has the user
// cancelled?); QNDAStatus adds what the user-interface side uses to show a
// reporter and to forward a cancel from another thread. The reporters of
// runmeter implement both: the progress window itself, made on the
// user-interface thread, and a lock-guarded proxy, made on any other thread.
// Reporters come from a factory such as runmeter's QNMakeDAStatusReporter,
// which is exported by name so that a data access can be handed it by its
// creator without linking runmeter.
#pragma once

#include <cstdint>

#include "groundlib/object.h"
#include "groundlib/qnstring.h"
#include "groundlib/success.h"

// The phase a reporter shows.
enum tagQNDAState : int32_t {
  kQNDAStateStarted = 0,        // run started
  kQNDAStateExecuting = 1,      // executing the first statement
  kQNDAStateFetching = 2,       // fetching rows
  kQNDAStateFinished = 3,       // finished: final rows and time
  kQNDAStateExecutingNext = 4,  // executing a further statement
  kQNDAStateIdle = 5,           // nothing to show
};

class QNAppDAStatus : public QNObject {
 public:
  ~QNAppDAStatus() override = default;

  virtual void SetMinMaxTime(int32_t minimum, int32_t maximum) = 0;
  virtual void SetMinMaxRows(int32_t minimum, int32_t maximum) = 0;
  virtual void SetCurrentState(tagQNDAState state) = 0;
  virtual void SetCurrentTime(int32_t seconds) = 0;
  virtual void SetCurrentRow(int32_t rows) = 0;
  virtual void SetEndingRowTime(int32_t rows, int32_t seconds) = 0;
  // TRUE when the user asked to stop since the last question (answered once).
  virtual QNBool IsCancelled() = 0;
  // Ends the reporter for its data access: deletes it unless the
  // user-interface side still uses it. The caller must not touch it after.
  virtual void Delete() = 0;
};

class QNDAStatus : public QNAppDAStatus {
 public:
  ~QNDAStatus() override = default;

  // Pushes values stored by another thread into the window (proxies only).
  virtual void Refresh() = 0;
  virtual void Show(QNBool show) = 0;
  // Asks the data access to stop; its next IsCancelled answers TRUE.
  virtual void Cancel() = 0;
  [[nodiscard]] virtual QNBool InUse() = 0;
};

// A factory of reporters (null when none could be made).
using QNDAStatusFactory = QNAppDAStatus* (*)();

// The name under which runmeter exports its factory.
inline constexpr const char* kQNDAStatusFactorySymbol = "QNMakeDAStatusReporter";
