// QNDPAutoRefresh: copies, the stored form, and the rule of a due refresh.
#include "reloadtimer/autorefresh.h"

#include "utilkit/clock.h"

QN_IMPLEMENT_CLASS(QNDPAutoRefresh, QNObject::classQNObject)

namespace {

constexpr int64_t kMinutesPerHour = 60;
constexpr int64_t kMinutesPerDay = 24 * 60;
// How many minutes after the scheduled minute a day or hour schedule still
// counts as due, so that a host polling every minute or two never misses it.
constexpr int64_t kGraceMinutes = 2;

int64_t AbsoluteMinutes(QNDate date, QNTime time) {
  return static_cast<int64_t>(date.Days()) * kMinutesPerDay + time.Hour() * kMinutesPerHour +
         time.Minute();
}

}  // namespace

QNDPAutoRefresh& QNDPAutoRefresh::operator=(const QNDPAutoRefresh& other) {
  spareValue_ = other.spareValue_;
  editable_ = other.editable_;
  refreshable_ = other.refreshable_;
  on_ = other.on_;
  mode_ = other.mode_;
  period_ = other.period_;
  extraValue_ = other.extraValue_;
  unit_ = other.unit_;
  date_ = other.date_;
  time_ = other.time_;
  return *this;
}

bool QNDPAutoRefresh::operator==(const QNDPAutoRefresh& o) const {
  return spareValue_ == o.spareValue_ && editable_ == o.editable_ &&
         refreshable_ == o.refreshable_ && on_ == o.on_ && mode_ == o.mode_ &&
         period_ == o.period_ && extraValue_ == o.extraValue_ && unit_ == o.unit_ &&
         date_ == o.date_ && time_ == o.time_;
}

int32_t QNDPAutoRefresh::IsRefreshDue() const {
  if (on_ == 0) return 0;
  if (!date_.IsValid() || !time_.IsValid()) return 0;
  const QNDateTime now = QNClock::Now();
  if (mode_ == kQNRefreshModeOnce) {
    return (date_ == now.Date() && now.Time() >= time_) ? 1 : 0;
  }
  // Periodic: counted from the stored moment, in whole minutes; differences
  // are signed, so a time of day before the stored one is never taken for a
  // huge multiple of the period.
  if (period_ <= 0) return 0;
  if (now < QNDateTime(date_, time_)) return 0;
  const int64_t elapsed = AbsoluteMinutes(now.Date(), now.Time()) - AbsoluteMinutes(date_, time_);
  const int64_t period = period_;
  switch (unit_) {
    case kQNRefreshUnitDays:
      return (elapsed % kMinutesPerDay <= kGraceMinutes &&
              (elapsed / kMinutesPerDay) % period == 0) ? 1 : 0;
    case kQNRefreshUnitHours:
      return (elapsed % kMinutesPerHour <= kGraceMinutes &&
              (elapsed / kMinutesPerHour) % period == 0) ? 1 : 0;
    case kQNRefreshUnitMinutes:
      return elapsed % period == 0 ? 1 : 0;
    default:
      return 0;
  }
}

QNSuccess QNDPAutoRefresh::Save(QNArchive& ar) const {
  ar.WriteLong(spareValue_);
  ar.WriteLong(editable_);
  ar.WriteLong(refreshable_);
  ar.WriteLong(on_);
  ar.WriteLong(mode_);
  ar.WriteLong(period_);
  ar.WriteLong(unit_);
  ar.WriteLong(extraValue_);
  QNWriteDate(ar, date_);
  QNWriteTime(ar, time_);
  return ar.Status();
}

QNSuccess QNDPAutoRefresh::Restore(QNArchive& ar) {
  QNDPAutoRefresh in;
  ar.ReadLong(in.spareValue_);
  ar.ReadLong(in.editable_);
  ar.ReadLong(in.refreshable_);
  ar.ReadLong(in.on_);
  ar.ReadLong(in.mode_);
  ar.ReadLong(in.period_);
  ar.ReadLong(in.unit_);  // stored before the extra value
  ar.ReadLong(in.extraValue_);
  if (!QNReadDate(ar, in.date_) || !QNReadTime(ar, in.time_)) return ar.Status();
  if (ar.HasError()) return ar.Status();
  *this = in;
  return QNSuccess::Ok();
}

QNSuccess QNReadAutoRefresh(QNDPAutoRefresh& schedule, QNArchive& ar) { return schedule.Restore(ar); }

QNSuccess QNWriteAutoRefresh(QNByteStream& stream, const QNDPAutoRefresh& schedule) {
  QNArchive ar(stream, QNArchive::Direction::Store, QNArchive::kDefaultMode);
  return schedule.Save(ar);
}

QNSuccess QNReadAutoRefresh(QNByteStream& stream, QNDPAutoRefresh& schedule) {
  QNArchive ar(stream, QNArchive::Direction::Load, QNArchive::kDefaultMode);
  return schedule.Restore(ar);
}

QNSuccess QNReadAutoRefreshObject(QNArchive& ar, std::unique_ptr<QNDPAutoRefresh>& out) {
  return QNReadObjectAs(ar, out);
}
