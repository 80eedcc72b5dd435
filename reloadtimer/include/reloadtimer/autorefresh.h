// QNDPAutoRefresh: the automatic-refresh schedule of one data provider, with
// the provider's Editable and Refreshable attributes, and the rule that tells
// whether a scheduled refresh is due now (utilkit's clock).
//
// Stored form (Save / Restore), little-endian:
//   | #  | field        | form                               |
//   |----|--------------|------------------------------------|
//   | 1  | spare value  | long                               |
//   | 2  | Editable     | long                               |
//   | 3  | Refreshable  | long                               |
//   | 4  | on           | long                               |
//   | 5  | mode         | long                               |
//   | 6  | period       | long                               |
//   | 7  | unit         | long (unit before the extra value) |
//   | 8  | extra value  | long                               |
//   | 9  | date         | long: days since 1899-12-30        |
//   | 10 | time         | long: seconds since midnight       |
// The stream has no header of its own. Restore reads into a copy and changes
// the schedule only when all ten values were read.
//
// When a refresh is due (IsRefreshDue):
//   - on 0: never;
//   - mode 1 (once): on the stored date, from the stored time on;
//   - any other mode (periodic), counted in whole minutes from the stored
//     date and time; nothing is due before that moment, and a period of 0
//     or below is never due:
//       unit 0 (days): the whole days elapsed are a multiple of the period
//         and the time of day is 0 to 2 minutes after the stored time of day;
//       unit 1 (hours): the whole hours elapsed are a multiple of the period
//         and the minute is 0 to 2 minutes after the stored minute;
//       unit 2 (minutes): the minutes elapsed are a multiple of the period;
//       any other unit: never.
//   A schedule whose date or time is invalid is never due.
//
// Names used by the document data manager, side by side with this class's:
//   | document data manager         | this class                      |
//   |-------------------------------|---------------------------------|
//   | enabled                       | GetOn / SetOn                   |
//   | first and second option flags,| GetEditable / SetEditable,      |
//   | editable and refreshable copy | GetRefreshable / SetRefreshable |
//   | SetMark / GetMark             | SetSpareValue / GetSpareValue   |
//   | Read (schedule, archive)      | QNReadAutoRefresh / Restore     |
//   | Write (archive)               | Save                            |
//
// Error channel: accessors cannot fail; Restore answers the archive's status.
#pragma once

#include <cstdint>
#include <memory>

#include "groundlib/archive.h"
#include "groundlib/bytestream.h"
#include "groundlib/object.h"
#include "groundlib/success.h"
#include "utilkit/datetime.h"

enum QNDPAutoRefreshUnit : int32_t {
  kQNRefreshUnitDays = 0,
  kQNRefreshUnitHours = 1,
  kQNRefreshUnitMinutes = 2,
};
inline constexpr int32_t kQNRefreshModeOnce = 1;

// The schedule's operations, in slot order after the root object's.
class QNDPAutoRefreshBase : public QNObject {
 public:
  QNDPAutoRefreshBase() = default;
  ~QNDPAutoRefreshBase() override = default;

  [[nodiscard]] virtual int32_t IsRefreshDue() const = 0;
  virtual int32_t SetSpareValue(int32_t value) = 0;
  [[nodiscard]] virtual int32_t GetSpareValue() const = 0;
  virtual void GetEditable(int32_t& out) const = 0;
  virtual void SetEditable(const int32_t& value) = 0;
  virtual void GetRefreshable(int32_t& out) const = 0;
  virtual void SetRefreshable(const int32_t& value) = 0;
  virtual void GetOn(int32_t& out) const = 0;
  virtual int32_t SetOn(int32_t value) = 0;
  virtual void GetMode(int32_t& out) const = 0;
  virtual int32_t SetMode(int32_t value) = 0;
  virtual void GetDate(QNDate& out) const = 0;
  virtual void SetDate(QNDate value) = 0;
  virtual void GetPeriod(int32_t& out) const = 0;
  virtual int32_t SetPeriod(int32_t value) = 0;
  virtual void GetUnit(int32_t& out) const = 0;
  virtual int32_t SetUnit(int32_t value) = 0;
  virtual void GetTime(QNTime& out) const = 0;
  virtual void SetTime(QNTime value) = 0;
  virtual void GetExtraValue(int32_t& out) const = 0;
  virtual void SetExtraValue(const int32_t& value) = 0;

  // The document data manager's names for the refresh mark.
  int32_t SetMark(int32_t flag) { return SetSpareValue(flag); }
  [[nodiscard]] int32_t GetMark() const { return GetSpareValue(); }
};

class QNDPAutoRefresh : public QNDPAutoRefreshBase {
  QN_DECLARE_CLASS(QNDPAutoRefresh)

 public:
  // Off, Editable and Refreshable 1, mark 0; the completing values of a new
  // resource's schedule: once (mode 1), period 0, unit minutes, extra value 0;
  // date and time utilkit's defaults.
  QNDPAutoRefresh() = default;
  QNDPAutoRefresh(const QNDPAutoRefresh& other) : QNDPAutoRefreshBase() { *this = other; }
  QNDPAutoRefresh& operator=(const QNDPAutoRefresh& other);
  ~QNDPAutoRefresh() override = default;

  QNSuccess Restore(QNArchive& ar);
  QNSuccess Save(QNArchive& ar) const;
  QNSuccess Read(QNArchive& ar) override { return Restore(ar); }
  QNSuccess Write(QNArchive& ar) const override { return Save(ar); }
  [[nodiscard]] QNObject* Clone() const override { return new QNDPAutoRefresh(*this); }

  // 1 due, 0 not due (see the rules at the top).
  [[nodiscard]] int32_t IsRefreshDue() const override;
  int32_t SetSpareValue(int32_t value) override { return spareValue_ = value; }
  [[nodiscard]] int32_t GetSpareValue() const override { return spareValue_; }
  void GetEditable(int32_t& out) const override { out = editable_; }
  void SetEditable(const int32_t& value) override { editable_ = value; }
  void GetRefreshable(int32_t& out) const override { out = refreshable_; }
  void SetRefreshable(const int32_t& value) override { refreshable_ = value; }
  void GetOn(int32_t& out) const override { out = on_; }
  int32_t SetOn(int32_t value) override { return on_ = value; }
  void GetMode(int32_t& out) const override { out = mode_; }
  int32_t SetMode(int32_t value) override { return mode_ = value; }
  void GetDate(QNDate& out) const override { out = date_; }
  void SetDate(QNDate value) override { date_ = value; }
  void GetPeriod(int32_t& out) const override { out = period_; }
  int32_t SetPeriod(int32_t value) override { return period_ = value; }
  void GetUnit(int32_t& out) const override { out = unit_; }
  int32_t SetUnit(int32_t value) override { return unit_ = value; }
  void GetTime(QNTime& out) const override { out = time_; }
  void SetTime(QNTime value) override { time_ = value; }
  void GetExtraValue(int32_t& out) const override { out = extraValue_; }
  void SetExtraValue(const int32_t& value) override { extraValue_ = value; }

  bool operator==(const QNDPAutoRefresh& other) const;

 private:
  int32_t spareValue_ = 0;
  int32_t editable_ = 1;
  int32_t refreshable_ = 1;
  int32_t on_ = 0;
  int32_t mode_ = kQNRefreshModeOnce;
  int32_t period_ = 0;
  int32_t extraValue_ = 0;
  int32_t unit_ = kQNRefreshUnitMinutes;
  QNDate date_;
  QNTime time_;
};

// Read as the document data manager calls it: the schedule from an archive.
QNSuccess QNReadAutoRefresh(QNDPAutoRefresh& schedule, QNArchive& ar);
// Stream operators: the schedule alone in an archive (mode 6) over a stream.
QNSuccess QNWriteAutoRefresh(QNByteStream& stream, const QNDPAutoRefresh& schedule);
QNSuccess QNReadAutoRefresh(QNByteStream& stream, QNDPAutoRefresh& schedule);
// A schedule read by class record (class name, then fields).
QNSuccess QNReadAutoRefreshObject(QNArchive& ar, std::unique_ptr<QNDPAutoRefresh>& out);
