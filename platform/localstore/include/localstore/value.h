// QNLSValue: one typed value of the local document database.
//
// A value has a type code and its content. The codes are those the rest of
// the system stores and compares (formula constants, value lists, filters):
//   0 none (no value at all)   1 empty           2 boolean
//   3 long value (long text)   4 text            5 integer
//   7 number (IEEE double)     8 date            9 time     10 date-time
// Dates are days since 1899-12-30, times seconds since midnight.
//
// Stored form (through QNArchive, little-endian):
//   | field       | form   | present for                      |
//   |-------------|--------|----------------------------------|
//   | type code   | long   | always                           |
//   | boolean     | byte   | 2 (0 or 1; any non-zero is true) |
//   | text        | string | 3, 4                             |
//   | integer     | 2 long | 5 (low 32 bits, then high 32)    |
//   | number      | double | 7                                |
//   | date        | long   | 8, 10                            |
//   | time        | long   | 9, 10 (after the date for 10)    |
// Reading an unknown type code is refused (kQNArchiveBadValue).
#pragma once

#include <cstdint>

#include "groundlib/archive.h"
#include "groundlib/qnstring.h"
#include "groundlib/success.h"

enum QNLSType : int32_t {
  kQNLSNone = 0,
  kQNLSEmpty = 1,
  kQNLSBoolean = 2,
  kQNLSLongValue = 3,
  kQNLSText = 4,
  kQNLSInteger = 5,
  kQNLSNumber = 7,
  kQNLSDate = 8,
  kQNLSTime = 9,
  kQNLSDateTime = 10,
};

[[nodiscard]] bool QNLSIsKnownType(int32_t code);

// Calendar conversions of the stored date and time counts.
[[nodiscard]] int32_t QNLSDaysFromCivil(int year, unsigned month, unsigned day);
void QNLSCivilFromDays(int32_t days, int& year, unsigned& month, unsigned& day);
[[nodiscard]] int32_t QNLSSecondsFromClock(unsigned hour, unsigned minute, unsigned second);

class QNLSValue {
 public:
  QNLSValue() = default;  // none
  static QNLSValue Empty() { QNLSValue v; v.type_ = kQNLSEmpty; return v; }
  static QNLSValue Boolean(bool b) { QNLSValue v; v.type_ = kQNLSBoolean; v.i_ = b ? 1 : 0; return v; }
  static QNLSValue Integer(int64_t i) { QNLSValue v; v.type_ = kQNLSInteger; v.i_ = i; return v; }
  static QNLSValue Number(double d) { QNLSValue v; v.type_ = kQNLSNumber; v.d_ = d; return v; }
  static QNLSValue Text(std::string_view s) { QNLSValue v; v.type_ = kQNLSText; v.s_ = QNString(s); return v; }
  static QNLSValue LongValue(std::string_view s) { QNLSValue v; v.type_ = kQNLSLongValue; v.s_ = QNString(s); return v; }
  static QNLSValue Date(int32_t days) { QNLSValue v; v.type_ = kQNLSDate; v.i_ = days; return v; }
  static QNLSValue Time(int32_t seconds) { QNLSValue v; v.type_ = kQNLSTime; v.t_ = seconds; return v; }
  static QNLSValue DateTime(int32_t days, int32_t seconds) {
    QNLSValue v; v.type_ = kQNLSDateTime; v.i_ = days; v.t_ = seconds; return v;
  }

  [[nodiscard]] QNLSType Type() const { return type_; }
  [[nodiscard]] bool IsNone() const { return type_ == kQNLSNone; }
  [[nodiscard]] bool IsEmptyValue() const { return type_ == kQNLSNone || type_ == kQNLSEmpty; }
  [[nodiscard]] bool AsBoolean() const { return i_ != 0; }
  [[nodiscard]] int64_t AsInteger() const { return i_; }
  [[nodiscard]] double AsNumber() const { return d_; }
  [[nodiscard]] const QNString& AsText() const { return s_; }
  [[nodiscard]] int32_t DateDays() const { return static_cast<int32_t>(i_); }
  [[nodiscard]] int32_t TimeSeconds() const { return t_; }

  // Text form: integers in decimal, numbers in their shortest exact form with
  // "." as decimal point, booleans "1"/"0", dates "YYYY-MM-DD", times
  // "HH:MM:SS", date-times both joined by a blank, none and empty "".
  [[nodiscard]] QNString ToText() const;

  // Equality: same type and same content (numbers compare by value, so NaN
  // equals nothing; texts byte for byte).
  friend bool operator==(const QNLSValue& a, const QNLSValue& b);

  void Write(QNArchive& ar) const;
  QNSuccess Read(QNArchive& ar);

 private:
  QNLSType type_ = kQNLSNone;
  int64_t i_ = 0;    // boolean, integer, date days
  int32_t t_ = 0;    // time seconds
  double d_ = 0.0;   // number
  QNString s_;       // text, long value
};
