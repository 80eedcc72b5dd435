// QNDataAccessBase: construction, the plain accessors, the default driver
// operations, the reporter, and the base Open and Close of a run.
#include "fetchcore/dataaccessbase.h"

#include <algorithm>
#include <limits>

#include "engine.h"
#include "fetchcore/texts.h"
#include "utilkit/batchmode.h"
#include "utilkit/clock.h"
#include "utilkit/restext.h"
#include "utilkit/uithread.h"
#include "viewkit/ui.h"

namespace {
// The ceiling is that of a signed 32-bit number because the reporter takes signed ranges; in
// maxTime_ the same value stands for "no time limit".
constexpr uint32_t kNoLimit = static_cast<uint32_t>(std::numeric_limits<int32_t>::max());

// Clamps before the cast, since a large count would otherwise turn negative: 3000000000 becomes
// 2147483647.
int32_t ToInt32(uint32_t v) { return static_cast<int32_t>(std::min(v, kNoLimit)); }
}  // namespace

int64_t QNDANowSeconds() { return QNClock::Now().TotalSeconds(); }

void QNDAPumpMessages() {
  // On the UI thread the windows repaint and a press on the progress
  // window's stop button reaches its indicator before the next packet.
  if (QNIsUIThread()) {
    QNUI::PumpEvents();
  } else {
    QNServiceOtherThread();
  }
}

QNDataAccessBase::QNDataAccessBase() { Reset(); }

QNDataAccessBase::QNDataAccessBase(void* context, void* storage)
    : QNDataAccess(context, storage), maxRows_(500), maxTime_(1000) {
  Reset();
}

QNDataAccessBase::~QNDataAccessBase() {
  // The reporter goes first, so that the closing below reports nothing.
  if (reporter_) {
    // The pointer is nulled after Delete because Close tests it before reporting.
    reporter_->SetCurrentState(kQNDAStateIdle);
    reporter_->Delete();
    reporter_ = nullptr;
  }
  // A driver's override cannot be reached from here, as the derived part is already destroyed; a
  // driver with something of its own to close must do so in its own destructor.
  if (open_) (void)QNDataAccessBase::Close();  // the base close always succeeds
}

QNSuccess QNDataAccessBase::SetOwner(QNLDBOwner* owner) {
  owner_ = owner;
  // An owner without storage, or a null owner, leaves the current storage in place.
  if (owner_ && owner_->GetStorage()) SetStorage(owner_->GetStorage());
  return QNSuccess::Ok();
}

QNSuccess QNDataAccessBase::GetOwner(QNLDBOwner*& owner) {
  owner = owner_;
  return QNSuccess::Ok();
}

QNSuccess QNDataAccessBase::GetColumnCount(int16_t& count) {
  count = columnCount_;
  return QNSuccess::Ok();
}

QNSuccess QNDataAccessBase::GetPacketRowCount(uint32_t& rows) {
  rows = packetRowCount_;
  return QNSuccess::Ok();
}

QNSuccess QNDataAccessBase::GetLastResultCode(int32_t& code) {
  code = lastResultCode_;
  return QNSuccess::Ok();
}

QNSuccess QNDataAccessBase::GetResultName(QNString& name, uint32_t index) {
  // Both bounds are needed, as the count and the name list are separate members; an index outside
  // either gets the base name and still succeeds.
  if (index < resultCount_ && index < static_cast<uint32_t>(resultNames_.Count()))
    name = resultNames_.At(static_cast<int>(index));
  else
    name = name_;
  return QNSuccess::Ok();
}

QNSuccess QNDataAccessBase::SetResultName(const QNString& name, uint32_t index) {
  name_ = name;
  // The base name changes in every case, the list entry only where one exists, so naming before a
  // run has defined its sets is no error.
  if (index < static_cast<uint32_t>(resultNames_.Count())) resultNames_.At(static_cast<int>(index)) = name;
  return QNSuccess::Ok();
}

// The first factory wins: once a reporter exists, later calls return it and leave their factory
// uncalled. The destructor disposes of it.
QNAppDAStatus* QNDataAccessBase::CreateStatusReporter(QNDAStatusFactory factory) {
  // The answer is always a reporter (or null), never the factory itself.
  if (factory && !reporter_) reporter_ = factory();
  return reporter_;
}

QNSuccess QNDataAccessBase::GetPacketSize(uint32_t& rows) {
  rows = packetSize_;
  return QNSuccess::Ok();
}

// These defaults fail so that a driver has to supply the operations its runs use. Some failures
// are tolerated, such as SetPacketSize in RunPasses, while a failing ConvertType ends the result
// set.
QNSuccess QNDataAccessBase::ReportError(QNSuccess, int32_t, int32_t) { return QNSuccess::Fail(); }
QNSuccess QNDataAccessBase::GetColumnBufferSize(int, uint32_t&) { return QNSuccess::Fail(); }
QNSuccess QNDataAccessBase::BindColumn(int, void*, int32_t*) { return QNSuccess::Fail(); }
QNSuccess QNDataAccessBase::ConvertType(int, int32_t&, int32_t) { return QNSuccess::Fail(); }
QNSuccess QNDataAccessBase::GetColumnName(QNString&, int) { return QNSuccess::Fail(); }
QNSuccess QNDataAccessBase::SetPacketSize(uint32_t) { return QNSuccess::Fail(); }
QNSuccess QNDataAccessBase::GetStatement(QNDAResultInfo*&) { return QNSuccess::Fail(); }
QNSuccess QNDataAccessBase::ExecuteStatement(QNDAResultInfo*) { return QNSuccess::Fail(); }
QNSuccess QNDataAccessBase::FetchPacket(const QNPtrList<void>&, const QNPtrList<int32_t>&) {
  return QNSuccess::Fail();
}
QNSuccess QNDataAccessBase::ConvertColumn(int, void*) { return QNSuccess::Fail(); }
QNSuccess QNDataAccessBase::NextPass() { return QNSuccess::Fail(); }

uint32_t QNDataAccessBase::UpdateElapsedTime() {
  const int64_t seconds = QNDANowSeconds() - startTime_;
  // A clock set back during the run gives 0 here, not a huge unsigned number.
  elapsed_ = static_cast<uint32_t>(std::clamp<int64_t>(seconds, 0, std::numeric_limits<uint32_t>::max()));
  return elapsed_;
}

bool QNDataAccessBase::KeepsBindingForm(int, int32_t&, uint32_t&) { return false; }

// FetchLoop calls this between fetching and storing a packet. The first column that fails stops
// the conversion, and the packet is then not stored.
QNSuccess QNDataAccessBase::ConvertColumns(const QNPtrList<void>& values) {
  QNSuccess s = QNSuccess::Ok();
  if (!convertColumns_) return s;
  for (int i = 0; i < columnCount_ && s.IsSuccess(); ++i) {
    // Columns marked by FetchResultSet stay as the middleware filled them; an index past the end
    // of the marks counts as unmarked and is converted.
    if (static_cast<size_t>(i) < keepsBindingForm_.size() && keepsBindingForm_[static_cast<size_t>(i)]) continue;
    s = ConvertColumn(i, values.At(i));
  }
  return s;
}

void QNDataAccessBase::ApplyReporterRanges() {
  if (!reporter_) return;
  // Without a time limit the bar covers one minute, and FetchLoop moves it on in steps of 60
  // seconds.
  int32_t timeEnd = 60;
  if (maxTime_ == 0 || maxTime_ >= kNoLimit)
    maxTime_ = kNoLimit;
  else
    timeEnd = ToInt32(maxTime_);
  reporter_->SetMinMaxTime(0, timeEnd);
  reporter_->SetMinMaxRows(0, maxRows_ ? ToInt32(maxRows_) : ToInt32(kNoLimit));
  reporter_->SetCurrentRow(0);
  reporter_->SetCurrentTime(0);
}

// Clears what belongs to one run. The open state, owner, base name and row limit survive, which
// lets Refresh use a run that Execute left open.
void QNDataAccessBase::Reset() {
  storeIntoOwner_ = true;
  resetMarker_ = 1;
  rowCount_ = 0;
  packetRowCount_ = 0;
  statementRunning_ = false;
  resultCount_ = 0;
  convertColumns_ = false;
  columnCount_ = 0;
  partial_ = false;
  elapsed_ = 0;
  singleRowBuffers_ = false;
  resultNames_.Clear();
  resultSets_.clear();
  startTime_ = QNDANowSeconds();
  // Reads maxRows_, so Execute has to set the new limit before it calls Reset.
  ApplyReporterRanges();
  restoreChosen_ = false;
  // The restore choice offers itself only when this run replaces a result.
  restoreDisabled_ = true;
  previous_ = nullptr;
  backup_ = nullptr;
  current_ = nullptr;
}

QNSuccess QNDataAccessBase::Open() {
  if (!open_ && retrieveData_) {
    // Opening restarts the clock; for a run that is already open, EnsureOpen skips this and the
    // start taken in Reset counts.
    startTime_ = QNDANowSeconds();
    ApplyReporterRanges();
    if (reporter_) reporter_->SetCurrentState(kQNDAStateStarted);
    QNDAPumpMessages();
  }
  return QNSuccess::Ok();
}

QNSuccess QNDataAccessBase::Close() {
  if (reporter_ && retrieveData_) {
    // The time shown is the one UpdateElapsedTime last stored; it is not measured again here.
    reporter_->SetEndingRowTime(ToInt32(rowCount_), ToInt32(elapsed_));
    reporter_->SetCurrentState(kQNDAStateFinished);
    QNDAPumpMessages();
  }
  open_ = false;
  return QNSuccess::Ok();
}

QNSuccess QNDataAccessBase::EnsureOpen() {
  if (open_) return QNSuccess::Ok();
  QNSuccess s = Open();
  if (s.IsSuccess()) {
    // Set only after success, so a failed opening is tried again by the next run.
    open_ = true;
    return s;
  }
  // The report shows the failure; its own answer adds nothing to it.
  (void)ReportError(s, 1, 1);
  return s;
}

// With the base name "Sales", number 2 gives "Sales#2"; "#0" is the name Refresh looks up for the
// combined result.
QNString QNDataAccessBase::ResultSetName(uint32_t number) const { return name_ + "#" + QNString::FromLong(number); }

void QNDataAccessBase::Message(int32_t textNumber, const QNString& argument) const {
  if (QNBatchMode::IsOn()) return;
  // A notice with an OK button only: its answer carries nothing.
  (void)QNUI::Message(QNResourceFormat(kQNTextDAMessage, QNResourceFormat(textNumber, argument)).view());
}
