// Columns: typed cell vectors, conversions between cell forms, cell
// comparison and hashing for distinct rows and sorts.
#include "localstore/column.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "cell_forms.h"

// A plain range test: integer and decimal are the two ends and both count. A code outside the
// range is refused by Retype and replaced by text in the constructor.
bool QNLSIsColumnType(int32_t type) { return type >= kQNLSColInteger && type <= kQNLSColDecimal; }

// Integer, boolean, date, time and date-time share the default, all held as 64-bit integers. An
// unknown code would land there too, so the callers check the type first.
QNLSColumn::Storage QNLSColumn::StorageOf(int32_t type) {
  switch (type) {
    case kQNLSColNumber: case kQNLSColDecimal: return Storage::Number;
    case kQNLSColText: case kQNLSColLongText: case kQNLSColBytes: return Storage::Text;
    default: return Storage::Integer;
  }
}

// The storage follows the corrected type_, not the argument, so an unknown code yields a text
// column with text storage. This needs type_ declared ahead of storage_ in the class, because
// members are initialised in declaration order.
QNLSColumn::QNLSColumn(QNString name, int32_t type)
    : name_(std::move(name)), type_(QNLSIsColumnType(type) ? type : kQNLSColText), storage_(StorageOf(type_)) {}

namespace {
// Grows geometrically, so that reserving before every packet stays linear.
template <typename V>
void Grow(V& v, size_t rows) {
  // With a capacity of 1000, a request for 1100 rows reserves 2000 and a request for 5000 reserves
  // 5000.
  if (rows > v.capacity()) v.reserve(std::max(rows, v.capacity() * 2));
}
}  // namespace

// The count is the total number of rows wanted, not the number to add. Text bytes are not
// reserved, as a row count says nothing about their length.
void QNLSColumn::Reserve(size_t rows) {
  Grow(states_, rows);
  switch (storage_) {
    case Storage::Integer: Grow(ints_, rows); break;
    case Storage::Number: Grow(nums_, rows); break;
    case Storage::Text: Grow(ends_, rows); break;
  }
}

// Empties every vector whatever the storage, but keeps name and type, so the column can be filled
// again as it is.
void QNLSColumn::Clear() {
  states_.clear();
  ints_.clear();
  nums_.clear();
  text_.clear();
  ends_.clear();
}

// Adds the placeholder that keeps the value vector as long as states_. For text the current arena
// size is repeated, which makes the cell empty and lets the next text start in the right place.
void QNLSColumn::PushNone() {
  switch (storage_) {
    case Storage::Integer: ints_.push_back(0); break;
    case Storage::Number: nums_.push_back(0.0); break;
    case Storage::Text: ends_.push_back(text_.size()); break;
  }
}

// There is no content to go with a value state here, so a request for one is stored as null.
void QNLSColumn::AppendState(QNLSCellState state) {
  states_.push_back(state == kQNLSCellValue ? kQNLSCellNull : state);
  PushNone();
}

namespace qnls_detail {
// The integer parse comes first so that long integers keep all their digits; a double is exact
// only up to 2^53. The fallback rounds halves away from zero, so "2.5" gives 3, and its limit
// stays just below 2^63, beyond which llround has no defined result.
bool ParseInteger(std::string_view s, int64_t& out) {
  if (QNString(s).ToLong(out)) return true;
  double d = 0;
  if (QNString(s).ToDouble(d) && std::isfinite(d) && std::fabs(d) < 9.2e18) {
    out = std::llround(d);
    return true;
  }
  return false;
}

bool ParseNumber(std::string_view s, double& out) { return QNString(s).ToDouble(out); }

// Kinds other than text go through QNLSValue, so a converted cell reads exactly as ToText would
// print it. Null and unavailable would give an empty text, which is why Append sorts them out
// beforehand.
QNString TextForm(const QNLSCell& cell) {
  using K = QNLSCell::Kind;
  switch (cell.kind) {
    case K::Text: return QNString(cell.s);
    case K::Integer: return QNLSValue::Integer(cell.i).ToText();
    case K::Number: return QNLSValue::Number(cell.d).ToText();
    case K::Date: return QNLSValue::Date(static_cast<int32_t>(cell.i)).ToText();
    case K::Time: return QNLSValue::Time(cell.t).ToText();
    case K::DateTime: return QNLSValue::DateTime(static_cast<int32_t>(cell.i), cell.t).ToText();
    default: return QNString();
  }
}
}  // namespace qnls_detail

namespace {
using qnls_detail::kSecondsPerDay;
// C++ division cuts towards zero; this one rounds down. For -1 and 86400 the quotient 0 has a
// remainder and the signs differ, so the result is -1, while -86400 divides evenly and stays -1.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
}  // namespace

void QNLSColumn::Append(const QNLSCell& cell) {
  using K = QNLSCell::Kind;
  if (cell.kind == K::Null || cell.kind == K::Unavailable) {
    AppendState(cell.kind == K::Null ? kQNLSCellNull : kQNLSCellUnavailable);
    return;
  }
  switch (storage_) {
    case Storage::Integer: {
      int64_t v = 0;
      // Nothing has been pushed yet at this point, so leaving the switch for the null append below
      // keeps states and values the same length.
      if (!qnls_detail::IntegerForm(cell, type_, v)) break;
      states_.push_back(kQNLSCellValue);
      ints_.push_back(v);
      return;
    }
    case Storage::Number: {
      double v = 0;
      if (!qnls_detail::NumberForm(cell, v)) break;
      states_.push_back(kQNLSCellValue);
      nums_.push_back(v);
      return;
    }
    case Storage::Text:
      if (cell.kind == K::Text) text_.append(cell.s);
      else text_.append(qnls_detail::TextForm(cell).view());
      states_.push_back(kQNLSCellValue);
      // Taken after the append, since an end is the arena size once the text is in: "ab" followed
      // by "cde" gives the ends 2 and 5.
      ends_.push_back(text_.size());
      return;
  }
  // No form in this column's type: the cell is stored null.
  AppendState(kQNLSCellNull);
}

// Gives the decoded form that Append accepts. The row is not checked and must be below the row
// count.
QNLSCell QNLSColumn::Cell(size_t row) const {
  QNLSCell c;
  if (states_[row] != kQNLSCellValue) {
    c.kind = states_[row] == kQNLSCellUnavailable ? QNLSCell::Kind::Unavailable : QNLSCell::Kind::Null;
    return c;
  }
  switch (storage_) {
    case Storage::Number: c.kind = QNLSCell::Kind::Number; c.d = nums_[row]; break;
    case Storage::Text: c.kind = QNLSCell::Kind::Text; c.s = TextAt(row); break;
    case Storage::Integer: {
      const int64_t v = ints_[row];
      switch (type_) {
        case kQNLSColDate: c.kind = QNLSCell::Kind::Date; c.i = v; break;
        case kQNLSColTime: c.kind = QNLSCell::Kind::Time; c.t = static_cast<int32_t>(v); break;
        case kQNLSColDateTime:
          c.kind = QNLSCell::Kind::DateTime;
          // Rounding down keeps the time part between 0 and 86399 for moments before day 0 as
          // well: -1 becomes day -1, second 86399.
          c.i = FloorDiv(v, kSecondsPerDay);
          c.t = static_cast<int32_t>(v - c.i * kSecondsPerDay);
          break;
        default: c.kind = QNLSCell::Kind::Integer; c.i = v; break;
      }
      break;
    }
  }
  return c;
}

// Between different types the cell is decoded and converted, and becomes null if it has no form in
// this type. The row must exist in the source.
void QNLSColumn::AppendFrom(const QNLSColumn& source, size_t row) {
  if (source.type_ == type_) {
    // Same layout: copy the stored form as it is.
    states_.push_back(source.states_[row]);
    switch (storage_) {
      case Storage::Integer: ints_.push_back(source.ints_[row]); break;
      case Storage::Number: nums_.push_back(source.nums_[row]); break;
      // The end is worked out anew because the source's offsets count from the start of its own
      // arena.
      case Storage::Text: text_.append(source.TextAt(row)); ends_.push_back(text_.size()); break;
    }
    return;
  }
  Append(source.Cell(row));
}

// Booleans travel as integer 1 or 0, so a text column stores "1" or "0". Both none and empty
// values end up null.
void QNLSColumn::AppendValue(const QNLSValue& value) {
  QNLSCell c;
  using K = QNLSCell::Kind;
  switch (value.Type()) {
    case kQNLSBoolean: c.kind = K::Integer; c.i = value.AsBoolean(); break;
    case kQNLSInteger: c.kind = K::Integer; c.i = value.AsInteger(); break;
    case kQNLSNumber: c.kind = K::Number; c.d = value.AsNumber(); break;
    case kQNLSText: case kQNLSLongValue: c.kind = K::Text; c.s = value.AsText().view(); break;
    case kQNLSDate: c.kind = K::Date; c.i = value.DateDays(); break;
    case kQNLSTime: c.kind = K::Time; c.t = value.TimeSeconds(); break;
    case kQNLSDateTime: c.kind = K::DateTime; c.i = value.DateDays(); c.t = value.TimeSeconds(); break;
    default: c.kind = K::Null; break;
  }
  Append(c);
}

// A text starts where the previous row's ends. With the ends 2, 2, 5, row 1 is empty and row 2
// takes bytes 2 to 4. The view points into text_ and holds only until the arena changes.
std::string_view QNLSColumn::TextAt(size_t row) const {
  const uint64_t begin = row == 0 ? 0 : ends_[row - 1];
  return std::string_view(text_).substr(begin, ends_[row] - begin);
}

// A missing row, a null cell and an unavailable cell all come back as none; CellText tells an
// unavailable cell apart by its code.
QNLSValue QNLSColumn::Value(size_t row) const {
  if (row >= states_.size() || states_[row] != kQNLSCellValue) return QNLSValue();
  const QNLSCell c = Cell(row);
  switch (type_) {
    case kQNLSColInteger: return QNLSValue::Integer(c.i);
    case kQNLSColBoolean: return QNLSValue::Boolean(c.i != 0);
    case kQNLSColNumber: case kQNLSColDecimal: return QNLSValue::Number(c.d);
    case kQNLSColTime: return QNLSValue::Time(c.t);
    case kQNLSColDate: return QNLSValue::Date(static_cast<int32_t>(c.i));
    case kQNLSColDateTime: return QNLSValue::DateTime(static_cast<int32_t>(c.i), c.t);
    case kQNLSColText: return QNLSValue::Text(c.s);
    default: return QNLSValue::LongValue(c.s);
  }
}

QNSuccess QNLSColumn::CellText(size_t row, QNString& out) const {
  out.Empty();
  if (row >= states_.size()) return QNSuccess::Fail();
  if (states_[row] == kQNLSCellNull) return QNSuccess::Fail();
  if (states_[row] == kQNLSCellUnavailable) return QNSuccess::Fail(kQNLSCodeUnavailable);
  out = storage_ == Storage::Text ? QNString(TextAt(row)) : Value(row).ToText();
  return QNSuccess::Ok();
}

// Only the state changes, the stored content stays. Marking a null cell as a value therefore
// exposes its placeholder, 0 or an empty text.
bool QNLSColumn::MarkCell(size_t row, QNLSCellState state) {
  if (row >= states_.size()) return false;
  states_[row] = state;
  return true;
}

QNSuccess QNLSColumn::Retype(int32_t newType) {
  if (!QNLSIsColumnType(newType)) return QNSuccess::Fail();
  if (newType == type_) return QNSuccess::Ok();
  // The rows are converted into a separate column, so this one stays whole until every cell is
  // done. Cells without a form in the new type turn null: from date to time, that is all of them.
  QNLSColumn converted(name_, newType);
  converted.Reserve(RowCount());
  for (size_t r = 0; r < RowCount(); ++r) converted.Append(Cell(r));
  type_ = converted.type_;
  // Must change together with the vectors, as it tells every method which of them holds the cells.
  storage_ = converted.storage_;
  states_ = std::move(converted.states_);
  ints_ = std::move(converted.ints_);
  nums_ = std::move(converted.nums_);
  text_ = std::move(converted.text_);
  ends_ = std::move(converted.ends_);
  return QNSuccess::Ok();
}

namespace {
double NumericOf(const QNLSCell& c) {
  using K = QNLSCell::Kind;
  switch (c.kind) {
    case K::Number: return c.d;
    case K::Time: return c.t;
    case K::DateTime: return static_cast<double>(c.i) * kSecondsPerDay + c.t;
    default: return static_cast<double>(c.i);
  }
}
int Sign(double a, double b) { return a < b ? -1 : (b < a ? 1 : 0); }
}  // namespace

int QNLSColumn::CompareCells(size_t row, const QNLSColumn& other, size_t otherRow) const {
  const uint8_t sa = states_[row], sb = other.states_[otherRow];
  if (sa != kQNLSCellValue || sb != kQNLSCellValue) {
    // Null first, then unavailable, then values.
    const int ra = sa == kQNLSCellNull ? 0 : (sa == kQNLSCellUnavailable ? 1 : 2);
    const int rb = sb == kQNLSCellNull ? 0 : (sb == kQNLSCellUnavailable ? 1 : 2);
    return ra < rb ? -1 : (rb < ra ? 1 : 0);
  }
  // Equal types compare in stored form, which keeps integers exact over all 64 bits.
  if (storage_ == other.storage_ && type_ == other.type_) {
    switch (storage_) {
      case Storage::Integer: return ints_[row] < other.ints_[otherRow] ? -1 : (other.ints_[otherRow] < ints_[row] ? 1 : 0);
      case Storage::Number: return Sign(nums_[row], other.nums_[otherRow]);
      case Storage::Text: {
        const int c = TextAt(row).compare(other.TextAt(otherRow));
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
      }
    }
  }
  if (storage_ != Storage::Text && other.storage_ != Storage::Text)
    return Sign(NumericOf(Cell(row)), NumericOf(other.Cell(otherRow)));
  // At least one side is text, so both are compared as text: an integer 10 takes part as "10".
  const int c = Value(row).ToText().Compare(other.Value(otherRow).ToText());
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Follows the ordering, so two null cells are equal, and so are two unavailable ones.
bool QNLSColumn::CellEquals(size_t row, const QNLSColumn& other, size_t otherRow) const {
  return CompareCells(row, other, otherRow) == 0;
}

// Hashes the stored form, so hashes are comparable only between columns of the same type: integer
// 2 and number 2.0 compare equal but are hashed differently.
size_t QNLSColumn::HashCell(size_t row) const {
  const uint8_t s = states_[row];
  if (s != kQNLSCellValue) return 0x9e3779b97f4a7c15ull * (s + 1);
  switch (storage_) {
    case Storage::Integer: return std::hash<int64_t>{}(ints_[row]);
    case Storage::Number: {
      const double d = nums_[row] == 0.0 ? 0.0 : nums_[row];  // -0 and +0 are equal
      return std::hash<double>{}(d);
    }
    case Storage::Text: return std::hash<std::string_view>{}(TextAt(row));
  }
  return 0;
}

// Checks what the other methods rely on: known states, one entry per row in the vector of this
// storage, and nothing in the vectors of the others.
bool QNLSColumn::IsConsistent() const {
  const size_t n = states_.size();
  for (uint8_t s : states_)
    if (s > kQNLSCellUnavailable) return false;
  switch (storage_) {
    case Storage::Integer: return ints_.size() == n && nums_.empty() && ends_.empty() && text_.empty();
    case Storage::Number: return nums_.size() == n && ints_.empty() && ends_.empty() && text_.empty();
    case Storage::Text: {
      if (ends_.size() != n || !ints_.empty() || !nums_.empty()) return false;
      uint64_t prev = 0;
      for (uint64_t e : ends_) {
        // An end below the previous one would make the unsigned length in TextAt wrap around.
        if (e < prev) return false;
        prev = e;
      }
      // The last end must meet the arena's size, so stray bytes are refused; without rows the
      // arena must be empty.
      return prev == text_.size();
    }
  }
  return false;
}
