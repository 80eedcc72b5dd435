// Decoding of packet cells (every binding code and stored form) and their
// column-wise append. Only faster than a decode and an Append per cell: the
// stored states, values and texts are the same (cell_forms.h).
#include "packet_append.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

#include "cell_forms.h"
#include "localstore/value.h"

namespace {

using K = QNLSCell::Kind;

// Copies the bytes because a packet cell may sit at any address, where reading through a cast
// pointer would need alignment. The cell must hold at least sizeof(T) bytes, in the machine's own
// byte order.
template <typename T>
T Load(const uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// The search stops at the stride, so a text that fills its cell without a closing zero is taken
// whole and the next cell is not read.
std::string_view ZeroTerminated(const uint8_t* p, uint32_t stride) {
  const char* c = reinterpret_cast<const char*>(p);
  return std::string_view(c, strnlen(c, stride));
}

// A day past its month's end (30 February) is no date: stored null, not as
// a day of the month after.
bool ValidDate(int y, unsigned m, unsigned d) {
  // The calendar check knows leap years: 29 February passes for 2024 but not for 2023.
  return y >= 1 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 &&
         std::chrono::year_month_day{std::chrono::year{y}, std::chrono::month{m}, std::chrono::day{d}}.ok();
}
// Seconds 60 and 61 pass as room for leap seconds.
bool ValidClock(unsigned h, unsigned mi, unsigned s) { return h <= 23 && mi <= 59 && s <= 61; }

// This and the builders below set the kind together with the fields that the conversions read for
// that kind; the kind alone decides which fields count.
QNLSCell IntegerCell(int64_t i) {
  QNLSCell c;
  c.kind = K::Integer;
  c.i = i;
  return c;
}
QNLSCell NumberCell(double d) {
  QNLSCell c;
  c.kind = K::Number;
  c.d = d;
  return c;
}
QNLSCell TextCell(std::string_view s) {
  QNLSCell c;
  c.kind = K::Text;
  c.s = s;
  return c;
}
QNLSCell DateCell(int64_t days) {
  QNLSCell c;
  c.kind = K::Date;
  c.i = days;
  return c;
}
QNLSCell TimeCell(int32_t seconds) {
  QNLSCell c;
  c.kind = K::Time;
  c.t = seconds;
  return c;
}
// Days and seconds stay apart until the column's form joins them: day 2, second 5 is stored as
// 172805 in a date-time column and as 2 in a date column.
QNLSCell DateTimeCell(int64_t days, int32_t seconds) {
  QNLSCell c;
  c.kind = K::DateTime;
  c.i = days;
  c.t = seconds;
  return c;
}

// The state an indicator gives a cell; a value cell may still decode to null.
uint8_t StateOf(const int32_t* indicators, size_t row) {
  // Without an indicator array every row holds a value. Any indicator other than the two special
  // ones, such as a length, also means a value.
  if (!indicators) return kQNLSCellValue;
  const int32_t ind = indicators[row];
  if (ind == kQNLSIndicatorNull) return kQNLSCellNull;
  if (ind == kQNLSIndicatorUnavailable) return kQNLSCellUnavailable;
  return kQNLSCellValue;
}

// Grows the text arena geometrically, so that one reservation per packet
// stays linear over a whole result.
void ReserveText(std::string& text, size_t more) {
  // With 900 bytes used of a capacity of 1000, 200 more need 1100 and so reserve 2000.
  const size_t needed = text.size() + more;
  if (needed > text.capacity()) text.reserve(std::max(needed, text.capacity() * 2));
}

// Fixed-width storages (integers, numbers): one loop per column. `form`
// turns a decoded cell into the stored value, false when it has none.
template <typename Out, typename Decode, typename Form>
void AppendFixed(std::vector<uint8_t>& states, std::vector<Out>& values, const QNLSPacketColumn& pc, size_t rows,
                 Decode decode, Form form) {
  // Both vectors must have the same length on entry, since one start index serves for both.
  const size_t first = states.size();
  states.resize(first + rows);
  values.resize(first + rows);
  // The pointers are taken after both resizes, which may move the vectors' memory.
  uint8_t* st = states.data() + first;
  Out* out = values.data() + first;
  // Locals, so that the stores into the columns need not reload them.
  const auto* cell = static_cast<const uint8_t*>(pc.values);
  const uint32_t stride = pc.stride;
  const int32_t* const indicators = pc.indicators;
  // The cell pointer moves on by the stride for rows without a value too, so every row reads its
  // own cell.
  for (size_t r = 0; r < rows; ++r, cell += stride) {
    uint8_t state = StateOf(indicators, r);
    Out v{};
    if (state == kQNLSCellValue) {
      const QNLSCell c = decode(cell, indicators ? indicators[r] : 0);
      // A decoder reports unusable content, such as an invalid date, as a null cell; a failed form
      // means that the content does not fit this column's type. Both end as null.
      if (c.kind == K::Null || !form(c, v)) {
        state = kQNLSCellNull;
        // The form may have written to v before it gave up. A null cell has to hold zero, the same
        // placeholder that QNLSColumn::PushNone stores.
        v = Out{};
      }
    }
    st[r] = state;
    out[r] = v;
  }
}

// Text storage: a first pass sizes the packet's texts and keeps each length
// in its end slot, the arena is reserved once, a second pass copies.
template <typename Decode>
void AppendTexts(QNLSColumn& col, const QNLSPacketColumn& pc, size_t rows, Decode decode) {
  // A cell that is no text is converted (TextForm) in the second pass.
  constexpr uint64_t kConverted = std::numeric_limits<uint64_t>::max();
  std::vector<uint8_t>& states = col.RawStates();
  std::vector<uint64_t>& ends = col.RawTextEnds();
  std::string& text = col.RawText();
  const size_t first = states.size();
  states.resize(first + rows);
  ends.resize(first + rows);
  uint8_t* st = states.data() + first;
  uint64_t* end = ends.data() + first;
  const auto* base = static_cast<const uint8_t*>(pc.values);
  size_t total = 0;
  bool anyConverted = false;
  for (size_t r = 0; r < rows; ++r) {
    // From here the end slot holds a length, not an offset; the second pass turns it into one.
    st[r] = StateOf(pc.indicators, r);
    end[r] = 0;
    if (st[r] != kQNLSCellValue) continue;
    const QNLSCell c = decode(base + r * pc.stride, pc.indicators ? pc.indicators[r] : 0);
    if (c.kind == K::Null) {
      st[r] = kQNLSCellNull;
    } else if (c.kind == K::Text) {
      end[r] = c.s.size();
      total += c.s.size();
    } else {
      // The marker cannot be mistaken for a length, because a text is never longer than its cell's
      // 32-bit stride.
      end[r] = kConverted;
      anyConverted = true;
    }
  }
  // The total covers only the real texts. Converted cells have no known length yet and make the
  // arena grow as they are appended.
  ReserveText(text, total);
  if (!anyConverted) {
    // Texts only: the arena grows once and each text is copied into place.
    uint64_t at = text.size();
    text.resize(text.size() + total);
    // Fetched after the resize, which may have moved the text.
    char* arena = text.data();
    for (size_t r = 0; r < rows; ++r) {
      if (st[r] == kQNLSCellValue) {
        // Every text cell decodes to bytes at the start of its cell.
        std::memcpy(arena + at, base + r * pc.stride, end[r]);
        at += end[r];
      }
      // The length gives way to the running end, which rows without a value simply repeat. With 10
      // bytes in the arena, the cells "abc", null and "de" get the ends 13, 13 and 15.
      end[r] = at;
    }
    return;
  }
  for (size_t r = 0; r < rows; ++r) {
    if (st[r] == kQNLSCellValue) {
      const uint8_t* cell = base + r * pc.stride;
      // Only marked cells are decoded again; for a text the slot still gives its length, which
      // must be used before the end overwrites it below.
      if (end[r] == kConverted)
        text.append(qnls_detail::TextForm(decode(cell, pc.indicators ? pc.indicators[r] : 0)).view());
      else
        text.append(reinterpret_cast<const char*>(cell), end[r]);
    }
    end[r] = text.size();
  }
}

// Chooses the storage once per column, so the loops over the cells need no such test. The decoder
// is passed as a template argument, which gives each packet form its own loop that the compiler
// can inline.
template <typename Decode>
void AppendDecoded(QNLSColumn& col, const QNLSPacketColumn& pc, size_t rows, Decode decode) {
  const int32_t type = col.Type();
  switch (col.StorageKind()) {
    case QNLSColumn::Storage::Integer:
      AppendFixed(col.RawStates(), col.RawIntegers(), pc, rows, decode,
                  [type](const QNLSCell& c, int64_t& v) { return qnls_detail::IntegerForm(c, type, v); });
      return;
    case QNLSColumn::Storage::Number:
      AppendFixed(col.RawStates(), col.RawNumbers(), pc, rows, decode,
                  [](const QNLSCell& c, double& v) { return qnls_detail::NumberForm(c, v); });
      return;
    case QNLSColumn::Storage::Text:
      AppendTexts(col, pc, rows, decode);
      return;
  }
}

// Doubles into a number column, packed: copied as one block, then the cells
// without a value are set to their null form.
void AppendPackedDoubles(QNLSColumn& col, const QNLSPacketColumn& pc, size_t rows) {
  // The caller must have made sure that the column has number storage and that the stride is
  // exactly one double.
  std::vector<uint8_t>& states = col.RawStates();
  std::vector<double>& nums = col.RawNumbers();
  const size_t first = states.size();
  states.resize(first + rows);
  nums.resize(first + rows);
  // This also copies whatever the buffer holds in rows without a value; the loop below clears
  // those.
  std::memcpy(nums.data() + first, pc.values, rows * sizeof(double));
  for (size_t r = 0; r < rows; ++r) {
    const uint8_t state = StateOf(pc.indicators, r);
    states[first + r] = state;
    // Zero is what the cell-by-cell append stores under a null or unavailable state, so both ways
    // leave the same content.
    if (state != kQNLSCellValue) nums[first + r] = 0.0;
  }
}

// Stored dates and times already are day and second counts, so they are taken over without the
// calendar and clock checks that the binding forms go through.
void AppendStored(QNLSColumn& col, const QNLSPacketColumn& pc, size_t rows) {
  const uint32_t stride = pc.stride;
  switch (pc.code) {
    case kQNLSStoredText:
      return AppendDecoded(col, pc, rows, [stride](const uint8_t* p, int32_t) { return TextCell(ZeroTerminated(p, stride)); });
    case kQNLSStoredInt32:
      return AppendDecoded(col, pc, rows, [](const uint8_t* p, int32_t) { return IntegerCell(Load<int32_t>(p)); });
    case kQNLSStoredDouble:
      // The block copy needs doubles without gaps and a column that keeps doubles. An integer
      // column has to round each cell and a text column has to print it, so they take the decoding
      // path.
      if (col.StorageKind() == QNLSColumn::Storage::Number && stride == sizeof(double))
        return AppendPackedDoubles(col, pc, rows);
      return AppendDecoded(col, pc, rows, [](const uint8_t* p, int32_t) { return NumberCell(Load<double>(p)); });
    case kQNLSStoredDate:
      return AppendDecoded(col, pc, rows, [](const uint8_t* p, int32_t) { return DateCell(Load<int32_t>(p)); });
    case kQNLSStoredTime:
      return AppendDecoded(col, pc, rows, [](const uint8_t* p, int32_t) { return TimeCell(Load<int32_t>(p)); });
    case kQNLSStoredDateTime:
      // The days are in the first four bytes of the cell, the seconds in the next four.
      return AppendDecoded(col, pc, rows,
                           [](const uint8_t* p, int32_t) { return DateTimeCell(Load<int32_t>(p), Load<int32_t>(p + 4)); });
    default:
      // An unknown code still appends every row, as null unless the indicator says unavailable, so
      // the column stays level with the others of the packet.
      return AppendDecoded(col, pc, rows, [](const uint8_t*, int32_t) { return QNLSCell{}; });
  }
}

void AppendBinding(QNLSColumn& col, const QNLSPacketColumn& pc, size_t rows) {
  const uint32_t stride = pc.stride;
  switch (pc.code) {
    case kQNLSBindChar:
      return AppendDecoded(col, pc, rows, [stride](const uint8_t* p, int32_t) { return TextCell(ZeroTerminated(p, stride)); });
    case kQNLSBindNumeric:
      // The number arrives as text but is kept as a double, so a text column gets its shortest
      // form: "1.50" is stored as "1.5". A text that is no number becomes null.
      return AppendDecoded(col, pc, rows, [stride](const uint8_t* p, int32_t) {
        double d = 0;
        QNLSCell c = NumberCell(0);
        if (!qnls_detail::ParseNumber(ZeroTerminated(p, stride), d)) c.kind = K::Null;
        c.d = d;
        return c;
      });
    case kQNLSBindBytes:
      // The indicator gives the length; without one the bytes end at a zero.
      return AppendDecoded(col, pc, rows, [stride](const uint8_t* p, int32_t ind) {
        // A known length keeps zero bytes inside the content. It is cut to the stride, as it can
        // exceed what the cell holds: a length of 300 in a 256-byte cell reads 256 bytes.
        if (ind > 0)
          return TextCell(std::string_view(reinterpret_cast<const char*>(p),
                                           std::min<uint32_t>(static_cast<uint32_t>(ind), stride)));
        return TextCell(ZeroTerminated(p, stride));
      });
    case kQNLSBindSmallInt:
      return AppendDecoded(col, pc, rows, [](const uint8_t* p, int32_t) { return IntegerCell(Load<int16_t>(p)); });
    case kQNLSBindTinyInt:
      // Read as signed, so a byte of 0xFF is -1.
      return AppendDecoded(col, pc, rows, [](const uint8_t* p, int32_t) { return IntegerCell(Load<int8_t>(p)); });
    case kQNLSBindBit:
      // Any non-zero byte counts as 1, whatever the column's type.
      return AppendDecoded(col, pc, rows, [](const uint8_t* p, int32_t) { return IntegerCell(Load<uint8_t>(p) != 0); });
    case kQNLSBindInteger:
      return AppendDecoded(col, pc, rows, [](const uint8_t* p, int32_t) { return IntegerCell(Load<int32_t>(p)); });
    case kQNLSBindReal:
      // Widening to double keeps the float's exact value, so 0.1 shows up as 0.10000000149011612.
      return AppendDecoded(col, pc, rows, [](const uint8_t* p, int32_t) { return NumberCell(Load<float>(p)); });
    case kQNLSBindDouble:
      if (col.StorageKind() == QNLSColumn::Storage::Number && stride == sizeof(double))
        return AppendPackedDoubles(col, pc, rows);
      return AppendDecoded(col, pc, rows, [](const uint8_t* p, int32_t) { return NumberCell(Load<double>(p)); });
    case kQNLSBindDate:
      // Year, month and day are 2-byte fields at offsets 0, 2 and 4, and only the year is signed.
      // 1 January 1900 becomes day 2, counted from 1899-12-30.
      return AppendDecoded(col, pc, rows, [](const uint8_t* p, int32_t) {
        const int y = Load<int16_t>(p);
        const unsigned m = Load<uint16_t>(p + 2), d = Load<uint16_t>(p + 4);
        if (!ValidDate(y, m, d)) return QNLSCell{};
        return DateCell(QNLSDaysFromCivil(y, m, d));
      });
    case kQNLSBindTime:
      // Hour, minute and second are 2-byte fields: 13:05:09 becomes 47109 seconds.
      return AppendDecoded(col, pc, rows, [](const uint8_t* p, int32_t) {
        const unsigned h = Load<uint16_t>(p), mi = Load<uint16_t>(p + 2), s = Load<uint16_t>(p + 4);
        if (!ValidClock(h, mi, s)) return QNLSCell{};
        return TimeCell(QNLSSecondsFromClock(h, mi, s));
      });
    case kQNLSBindTimestamp:
      // Only the first twelve bytes are read; anything that follows the seconds in the cell is
      // left out.
      return AppendDecoded(col, pc, rows, [](const uint8_t* p, int32_t) {
        const int y = Load<int16_t>(p);
        const unsigned m = Load<uint16_t>(p + 2), d = Load<uint16_t>(p + 4);
        const unsigned h = Load<uint16_t>(p + 6), mi = Load<uint16_t>(p + 8), s = Load<uint16_t>(p + 10);
        // One bad part makes the whole cell null, so a valid date with an impossible time is not
        // kept as a date.
        if (!ValidDate(y, m, d) || !ValidClock(h, mi, s)) return QNLSCell{};
        return DateTimeCell(QNLSDaysFromCivil(y, m, d), QNLSSecondsFromClock(h, mi, s));
      });
    default:
      return AppendDecoded(col, pc, rows, [](const uint8_t*, int32_t) { return QNLSCell{}; });
  }
}

}  // namespace

// The value vector is brought to the new length of the states, which keeps the two in step. New
// text cells get the arena's present size as their end and are therefore empty.
void QNLSAppendNullCells(QNLSColumn& col, size_t rows) {
  std::vector<uint8_t>& states = col.RawStates();
  states.resize(states.size() + rows, kQNLSCellNull);
  switch (col.StorageKind()) {
    case QNLSColumn::Storage::Integer: col.RawIntegers().resize(states.size(), 0); break;
    case QNLSColumn::Storage::Number: col.RawNumbers().resize(states.size(), 0.0); break;
    case QNLSColumn::Storage::Text: col.RawTextEnds().resize(states.size(), col.RawText().size()); break;
  }
}

// Appends exactly `rows` cells whatever the packet holds. The values buffer must span rows times
// stride bytes, and the indicators, if present, one entry per row.
void QNLSAppendPacketCells(QNLSColumn& col, const QNLSPacketColumn& pc, size_t rows) {
  if (rows == 0) return;
  // Tested before any decoder reads from the buffer. Without values the indicators are not looked
  // at, so every cell becomes null, even one marked unavailable.
  if (!pc.values) {
    QNLSAppendNullCells(col, rows);
    return;
  }
  if (pc.form == QNLSPacketForm::Stored) AppendStored(col, pc, rows);
  else AppendBinding(col, pc, rows);
}
