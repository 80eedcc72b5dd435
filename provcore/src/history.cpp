// The refresh history: entries of a run, newest first and at most
// kQNDPHistoryLimit, and the newest entry's values read back.
#include "history.h"

#include <algorithm>
#include <array>

#include "dataaccess/dataaccess.h"
#include "provcore/dataprovider_impl.h"
#include "provcore/resource_impl.h"
#include "utilkit/clock.h"

namespace {

// The three decimal numbers of a date or time text ("9/5/2024", "9:5:7");
// false unless the text is exactly that.
bool SplitThree(const QNString& text, char separator, std::array<int32_t, 3>& out) {
  std::string_view rest = text.view();
  for (size_t i = 0; i < out.size(); ++i) {
    const size_t end = i + 1 < out.size() ? rest.find(separator) : rest.size();
    if (end == std::string_view::npos || end == 0) return false;
    if (!QNString(rest.substr(0, end)).ToInt(out[i])) return false;
    rest = end < rest.size() ? rest.substr(end + 1) : std::string_view();
  }
  return true;
}

}  // namespace

namespace provcore {

int64_t StartHistoryEntry(QNDPHistoryEntry& entry) {
  const QNDateTime now = QNClock::Now();
  const QNDate date = now.Date();
  const QNTime time = now.Time();
  entry.date = QNString::Format("%u/%u/%u", static_cast<unsigned>(date.Day()), static_cast<unsigned>(date.Month()),
                                static_cast<unsigned>(date.Year()));
  entry.time = QNString::Format("%u:%u:%u", static_cast<unsigned>(time.Hour()), static_cast<unsigned>(time.Minute()),
                                static_cast<unsigned>(time.Second()));
  return now.TotalSeconds();
}

void EndHistoryEntry(QNDPResourceImpl& resource, QNDPHistoryEntry entry, int64_t start, QNDataAccess& access) {
  resource.SetPartial(access.IsPartial());
  uint32_t rows = 0;
  access.GetRowCount(rows);
  entry.rows = QNString::Format("%u", rows);
  // A clock set back during the run gives no negative duration.
  const int64_t seconds = std::max<int64_t>(0, QNClock::Now().TotalSeconds() - start);
  entry.seconds = QNString::Format("%lld", static_cast<long long>(seconds));
  resource.AddHistoryEntry(std::move(entry));
}

}  // namespace provcore

void QNDPResourceImpl::AddHistoryEntry(QNDPHistoryEntry entry) {
  if (history_.size() >= kQNDPHistoryLimit) history_.resize(kQNDPHistoryLimit - 1);
  history_.insert(history_.begin(), std::move(entry));
}

QNSuccess QNDataProviderImpl::GetLastRefreshRows(int32_t& out) {
  QNDPHistory* history = nullptr;
  if (QNSuccess s = GetHistory(history); s.IsFailure()) return s;
  if (history->empty()) return QNSuccess::Ok();
  int32_t rows = 0;
  // A text that is no number (a damaged document) is not read as 0 rows.
  if (!history->front().rows.ToInt(rows)) return QNSuccess::Fail();
  out = rows;
  return QNSuccess::Ok();
}

QNSuccess QNDataProviderImpl::GetLastRefreshDate(QNDate& out) {
  QNDPHistory* history = nullptr;
  if (QNSuccess s = GetHistory(history); s.IsFailure()) return s;
  if (history->empty()) return QNSuccess::Ok();
  std::array<int32_t, 3> dmy{};
  if (!SplitThree(history->front().date, '/', dmy)) return QNSuccess::Fail();
  const QNDate date = QNDate::FromYMD(dmy[2], dmy[1], dmy[0]);
  if (!date.IsValid()) return QNSuccess::Fail();
  out = date;
  return QNSuccess::Ok();
}

QNSuccess QNDataProviderImpl::GetLastRefreshTime(QNTime& out) {
  QNDPHistory* history = nullptr;
  if (QNSuccess s = GetHistory(history); s.IsFailure()) return s;
  if (history->empty()) return QNSuccess::Ok();
  std::array<int32_t, 3> hms{};
  if (!SplitThree(history->front().time, ':', hms)) return QNSuccess::Fail();
  const QNTime time = QNTime::FromHMS(hms[0], hms[1], hms[2]);
  if (!time.IsValid()) return QNSuccess::Fail();
  out = time;
  return QNSuccess::Ok();
}
