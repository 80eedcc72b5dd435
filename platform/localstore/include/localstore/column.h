// QNLSColumn: one column of an in-memory table: a name, a value type and a
// typed vector of cells, each with a state (value, null, not available).
//
// Column value types (the numbers the rest of the system stores and maps):
//   0 integer  1 boolean  2 number  3 time  4 date  5 date-time
//   6 text     7 long text  8 byte string  9 decimal number
// Cells live in one vector per column: 64-bit integers for types 0, 1, 3, 4
// and 5 (a date-time as seconds since 1899-12-30), doubles for 2 and 9, and
// for texts one byte arena with an end offset per cell, so that appending a
// packet allocates per column, never per cell.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "groundlib/qnstring.h"
#include "groundlib/success.h"
#include "localstore/value.h"

enum QNLSColumnType : int32_t {
  kQNLSColInteger = 0,
  kQNLSColBoolean = 1,
  kQNLSColNumber = 2,
  kQNLSColTime = 3,
  kQNLSColDate = 4,
  kQNLSColDateTime = 5,
  kQNLSColText = 6,
  kQNLSColLongText = 7,
  kQNLSColBytes = 8,
  kQNLSColDecimal = 9,
};

enum QNLSCellState : uint8_t { kQNLSCellValue = 0, kQNLSCellNull = 1, kQNLSCellUnavailable = 2 };

// Result code of a cell read whose value is not available.
inline constexpr uint16_t kQNLSCodeUnavailable = 1;

[[nodiscard]] bool QNLSIsColumnType(int32_t type);

// A decoded cell on its way into a column; texts point into the caller's buffer.
struct QNLSCell {
  enum class Kind : uint8_t { Null, Unavailable, Integer, Number, Date, Time, DateTime, Text };
  Kind kind = Kind::Null;
  int64_t i = 0;      // integer; date days; date-time days
  int32_t t = 0;      // time seconds; date-time seconds
  double d = 0.0;
  std::string_view s;
};

class QNLSColumn {
 public:
  enum class Storage : uint8_t { Integer, Number, Text };

  QNLSColumn(QNString name, int32_t type);

  [[nodiscard]] const QNString& Name() const { return name_; }
  void SetName(QNString name) { name_ = std::move(name); }
  [[nodiscard]] int32_t Type() const { return type_; }
  [[nodiscard]] Storage StorageKind() const { return storage_; }
  [[nodiscard]] size_t RowCount() const { return states_.size(); }

  // Converts every cell to the new type; a cell that has no form in the new
  // type (a text that is not a number, for instance) becomes null.
  QNSuccess Retype(int32_t newType);

  // Appending.
  void Reserve(size_t rows);
  void Append(const QNLSCell& cell);
  void AppendState(QNLSCellState state);  // a null or unavailable cell
  void AppendFrom(const QNLSColumn& source, size_t row);
  void AppendValue(const QNLSValue& value);
  void Clear();

  // Reading.
  [[nodiscard]] QNLSCellState State(size_t row) const { return static_cast<QNLSCellState>(states_[row]); }
  [[nodiscard]] bool HasValue(size_t row) const { return states_[row] == kQNLSCellValue; }
  [[nodiscard]] QNLSValue Value(size_t row) const;   // none for null and unavailable cells
  [[nodiscard]] QNLSCell Cell(size_t row) const;
  // Success with the text; failure without code for a null cell, with
  // kQNLSCodeUnavailable for a cell whose value is not available.
  QNSuccess CellText(size_t row, QNString& out) const;
  [[nodiscard]] int64_t IntegerAt(size_t row) const { return ints_[row]; }
  [[nodiscard]] double NumberAt(size_t row) const { return nums_[row]; }
  [[nodiscard]] std::string_view TextAt(size_t row) const;

  // Marks one stored cell null or not available (false when out of range).
  bool MarkCell(size_t row, QNLSCellState state);

  // Cell comparison for distinct rows and sorts: null sorts first, then
  // unavailable, then values.
  [[nodiscard]] bool CellEquals(size_t row, const QNLSColumn& other, size_t otherRow) const;
  [[nodiscard]] int CompareCells(size_t row, const QNLSColumn& other, size_t otherRow) const;
  [[nodiscard]] size_t HashCell(size_t row) const;

  // Raw vectors, for persistence.
  std::vector<uint8_t>& RawStates() { return states_; }
  std::vector<int64_t>& RawIntegers() { return ints_; }
  std::vector<double>& RawNumbers() { return nums_; }
  std::string& RawText() { return text_; }
  std::vector<uint64_t>& RawTextEnds() { return ends_; }
  [[nodiscard]] const std::vector<uint8_t>& RawStates() const { return states_; }
  [[nodiscard]] const std::vector<int64_t>& RawIntegers() const { return ints_; }
  [[nodiscard]] const std::vector<double>& RawNumbers() const { return nums_; }
  [[nodiscard]] const std::string& RawText() const { return text_; }
  [[nodiscard]] const std::vector<uint64_t>& RawTextEnds() const { return ends_; }
  // Checks that the raw vectors agree with each other (after loading).
  [[nodiscard]] bool IsConsistent() const;

  // Attributes the document keeps on a column.
  bool excluded = false;         // left out of the data provider's columns
  bool documentDefined = false;  // added by the document, not by a data access
  bool active = true;            // a document-defined column still in use
  bool hidden = false;           // not shown or exported
  int32_t kind = 1;              // 0 formula column, 1 plain, 3 text
  int32_t number = 0;            // the describer's 32-bit value
  QNString formula;              // formula text of a formula column

 private:
  void PushNone();
  static Storage StorageOf(int32_t type);

  QNString name_;
  int32_t type_;
  Storage storage_;
  std::vector<uint8_t> states_;
  std::vector<int64_t> ints_;
  std::vector<double> nums_;
  std::string text_;
  std::vector<uint64_t> ends_;  // end offset of each cell in text_
};
