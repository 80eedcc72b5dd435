// The column tables of the RDBMS data access and the packet conversions.
#include "columns.h"

#include <algorithm>
#include <cstring>

#include "localstore/packet.h"
#include "rdblink/longvaluename.h"
#include "sqlqn/sqlqn.h"
#include "utilkit/datetime.h"
#include "utilkit/restext.h"

// The local database reads packets in the middleware's binding codes.
// (Compared as numbers: they are two enumerations.)
namespace {
template <typename A, typename B>
constexpr bool SameCode(A a, B b) { return static_cast<int>(a) == static_cast<int>(b); }
}  // namespace
static_assert(SameCode(kQNLSBindChar, kQNBindText) &&
              SameCode(kQNLSBindSmallInt, kQNBindShort) &&
              SameCode(kQNLSBindTinyInt, kQNBindTiny) &&
              SameCode(kQNLSBindInteger, kQNBindLong) &&
              SameCode(kQNLSBindBytes, kQNBindBytes) &&
              SameCode(kQNLSBindBit, kQNBindBit) &&
              SameCode(kQNLSBindDate, kQNBindDate) &&
              SameCode(kQNLSBindTime, kQNBindTime) &&
              SameCode(kQNLSBindTimestamp, kQNBindTimestamp) &&
              SameCode(kQNLSBindReal, kQNBindFloat) &&
              SameCode(kQNLSBindDouble, kQNBindDouble) &&
              SameCode(kQNLSBindNumeric, kQNBindNumeric));

namespace rdblink {
namespace {

// The largest cell a text or byte column gets.
constexpr int32_t kMaxCellBytes = 32767;
constexpr int32_t kLongTextLimit = 32767;
static_assert(static_cast<size_t>(kLongTextLimit) == rdblink::kLongTextCellBytes);
// Room the placeholder of a long byte-string cell leaves for the row's number.
constexpr int32_t kPlaceholderRowDigits = 11;

bool IsNull(const int32_t* indicators, uint32_t row) {
  return indicators && (indicators[row] == kQNSqnNull || indicators[row] == kQNSqnUnavailable);
}

bool WideNumeric(const ColumnDesc& c) { return c.type == kQNSqlNumeric && c.size > kDoubleDigits; }

template <typename T>
T Load(const uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <typename T>
void Store(uint8_t* p, T v) {
  std::memcpy(p, &v, sizeof v);
}

// The widest converted fixed cell (a timestamp's days and seconds).
constexpr size_t kMaxConvertedBytes = 8;

// Converts each row's cell in place, from the last row to the first, without
// a buffer of its own. Needed for correctness: row r's source starts at
// r * sourceStride and its converted value at r * bytes, both within
// [r * sourceStride, (r + 1) * bytes); going downwards, every source a write
// covers belongs to row r (read just before) or to a later row (done).
// `convert` turns one source cell into its stored bytes. False (nothing
// converted) when the cells are too narrow for that layout.
template <typename Convert>
bool ConvertCells(uint8_t* buffer, uint32_t bytes, uint32_t sourceStride, const int32_t* indicators, uint32_t rows,
                  size_t outBytes, Convert convert) {
  if (bytes < sourceStride || bytes < outBytes || outBytes > kMaxConvertedBytes) return false;
  for (uint32_t r = rows; r-- > 0;) {
    if (IsNull(indicators, r)) continue;
    uint8_t out[kMaxConvertedBytes] = {};
    convert(buffer + static_cast<size_t>(r) * sourceStride, out);
    std::memcpy(buffer + static_cast<size_t>(r) * bytes, out, outBytes);
  }
  return true;
}

// Rewrites each valued text cell in place (same stride): `rewrite` is given
// the cell and returns the length its text keeps; the rest of the cell is
// zeroed, so that the text ends within its cell.
template <typename Rewrite>
void RewriteTexts(uint8_t* buffer, uint32_t bytes, const int32_t* indicators, uint32_t rows, Rewrite rewrite) {
  for (uint32_t r = 0; r < rows; ++r) {
    if (IsNull(indicators, r)) continue;
    uint8_t* cell = buffer + static_cast<size_t>(r) * bytes;
    const int32_t length = indicators ? indicators[r] : static_cast<int32_t>(bytes);
    const uint32_t kept = std::min(rewrite(cell, length), bytes - 1);
    std::memset(cell + kept, 0, bytes - kept);
  }
}

QNString CellText(const uint8_t* cell, uint32_t bytes) {
  const char* c = reinterpret_cast<const char*>(cell);
  return QNString(c, strnlen(c, bytes));
}

// Where a text cut at `limit` bytes ends: before the lead byte of a
// character that would not fit whole.
uint32_t Utf8CutAt(const uint8_t* text, uint32_t limit) {
  uint32_t n = limit;
  while (n > 0 && (text[n] & 0xC0) == 0x80) --n;
  return n;
}

}  // namespace

bool IsLongType(int16_t type) {
  return type == kQNSqlLongVarBinary || type == kQNSqlLongVarChar || type == kQNSqlBinary;
}

int16_t BindingCode(int16_t type) {
  switch (type) {
    case kQNSqlNumeric: return kQNBindNumeric;
    case kQNSqlInteger: return kQNBindLong;
    case kQNSqlSmallInt: return kQNBindShort;
    case kQNSqlReal: return kQNBindFloat;
    case kQNSqlDouble: return kQNBindDouble;
    case kQNSqlDate: return kQNBindDate;
    case kQNSqlTime: return kQNBindTime;
    case kQNSqlTimestamp: return kQNBindTimestamp;
    case kQNSqlBit: return kQNBindBit;
    case kQNSqlTinyInt: return kQNBindTiny;
    case kQNSqlBigInt:
    case kQNSqlBinary:
    case kQNSqlVarBinary:
    case kQNSqlLongVarBinary: return kQNBindBytes;
    case kQNSqlChar:
    case kQNSqlVarChar:
    case kQNSqlLongVarChar: return kQNBindText;
    default: return kQNBindNumeric;
  }
}

QNSuccess ColumnBufferSize(const ColumnDesc& c, bool singleRow, int32_t& longBufferLimit, uint32_t& bytes,
                           bool& converted) {
  converted = false;
  bytes = 0;
  const int32_t size = std::max(c.size, 0);
  switch (c.type) {
    case 0: return QNSuccess::Fail();
    case kQNSqlChar:
    case kQNSqlVarChar:
      bytes = static_cast<uint32_t>(std::min(size * 4, kMaxCellBytes - 1) + 1);
      converted = true;
      break;
    case kQNSqlNumeric:
      bytes = static_cast<uint32_t>(std::max(size + std::max<int32_t>(c.scale, 0) + 3, 8));
      converted = true;
      break;
    case kQNSqlInteger: bytes = 4; break;
    case kQNSqlSmallInt: bytes = 4; converted = true; break;
    case kQNSqlReal: bytes = 8; converted = true; break;
    case kQNSqlDouble: bytes = 8; break;
    case kQNSqlDate:
    case kQNSqlTime: bytes = 6; converted = true; break;
    case kQNSqlTimestamp: bytes = 16; converted = true; break;
    case kQNSqlBit:
    case kQNSqlTinyInt: bytes = 4; converted = true; break;
    case kQNSqlBigInt: bytes = 64; converted = true; break;
    case kQNSqlLongVarChar:
      longBufferLimit = kLongTextLimit;
      bytes = static_cast<uint32_t>(longBufferLimit) + 1;
      break;
    case kQNSqlVarBinary:
      // Fetched into its cell, where it becomes hex text: two digits a byte.
      bytes = static_cast<uint32_t>(std::min(std::max(size, 1) * 2, kMaxCellBytes - 1) + 1);
      converted = true;
      break;
    case kQNSqlBinary:
    case kQNSqlLongVarBinary:
      if (!singleRow) {
        bytes = static_cast<uint32_t>(std::min(std::max(size, 1) * 2, kMaxCellBytes - 1) + 1);
        converted = true;
        break;
      }
      longBufferLimit =
          static_cast<int32_t>(QNResourceString(kQNRdbTextBinaryPlaceholder).size()) + kPlaceholderRowDigits;
      bytes = static_cast<uint32_t>(longBufferLimit) + 1;
      break;
    default: break;  // DECIMAL, FLOAT, ...: the middleware maps them; no buffer
  }
  return QNSuccess::Ok();
}

bool KeepsBindingForm(const ColumnDesc& c, int32_t& code, uint32_t& stride) {
  switch (c.type) {
    case kQNSqlSmallInt:
    case kQNSqlTinyInt:
    case kQNSqlBit:
    case kQNSqlReal:
    case kQNSqlDate:
    case kQNSqlTime:
    case kQNSqlTimestamp: {
      const int16_t binding = BindingCode(c.type);
      code = binding;
      stride = static_cast<uint32_t>(QNSqnFixedStride(binding));
      return stride > 0;
    }
    default: return false;
  }
}

void ConvertType(const ColumnDesc& c, int32_t flag, int32_t& out) {
  const bool stored = flag == 0;
  switch (c.type) {
    case kQNSqlChar:
    case kQNSqlVarChar:
    case kQNSqlBigInt:
    case kQNSqlBinary:
    case kQNSqlVarBinary:
    case kQNSqlLongVarBinary:
    case kQNSqlLongVarChar: out = stored ? kQNLSStoredText : 6; break;
    case kQNSqlNumeric:
      if (WideNumeric(c)) out = stored ? kQNLSStoredText : 6;
      else out = stored ? kQNLSStoredDouble : 2;
      break;
    case kQNSqlInteger:
    case kQNSqlSmallInt:
    case kQNSqlBit:
    case kQNSqlTinyInt: out = stored ? kQNLSStoredInt32 : 0; break;
    case kQNSqlReal:
    case kQNSqlDouble: out = stored ? kQNLSStoredDouble : 2; break;
    case kQNSqlDate: out = stored ? kQNLSStoredDate : 4; break;
    case kQNSqlTime: out = stored ? kQNLSStoredTime : 3; break;
    case kQNSqlTimestamp: out = stored ? kQNLSStoredDateTime : 5; break;
    default: break;
  }
}

QNSuccess ConvertColumn(const ColumnDesc& c, uint32_t bytes, void* data, const int32_t* indicators, uint32_t rows) {
  if (c.type == 0) return QNSuccess::Fail();
  if (!data || rows == 0 || bytes == 0) return QNSuccess::Ok();
  auto* buffer = static_cast<uint8_t*>(data);
  bool converted = true;
  switch (c.type) {
    case kQNSqlChar:
    case kQNSqlVarChar:
    case kQNSqlNumeric:
      if (c.type == kQNSqlNumeric && !WideNumeric(c)) {
        converted = ConvertCells(buffer, bytes, bytes, indicators, rows, sizeof(double),
                                 [&](const uint8_t* in, uint8_t* out) {
                                   double v = 0;
                                   if (!CellText(in, bytes).ToDouble(v)) v = 0;
                                   Store(out, v);
                                 });
        break;
      }
      // A text that ends within its cell is passed on untouched; one that
      // fills it is cut (texts on a character boundary) to leave room for
      // its end.
      for (uint32_t r = 0; r < rows; ++r) {
        if (IsNull(indicators, r)) continue;
        uint8_t* cell = buffer + static_cast<size_t>(r) * bytes;
        if (strnlen(reinterpret_cast<const char*>(cell), bytes) < bytes) continue;
        const uint32_t kept = c.type == kQNSqlNumeric ? bytes - 1 : Utf8CutAt(cell, bytes - 1);
        std::memset(cell + kept, 0, bytes - kept);
      }
      break;
    case kQNSqlBigInt:
      // The middleware delivers the value's decimal text; make sure it ends.
      RewriteTexts(buffer, bytes, indicators, rows, [&](const uint8_t* cell, int32_t length) {
        const uint32_t n = length >= 0 ? std::min<uint32_t>(static_cast<uint32_t>(length), bytes - 1) : 0;
        return static_cast<uint32_t>(strnlen(reinterpret_cast<const char*>(cell), n));
      });
      break;
    case kQNSqlBinary:
    case kQNSqlVarBinary:
    case kQNSqlLongVarBinary:
      RewriteTexts(buffer, bytes, indicators, rows, [&](uint8_t* cell, int32_t length) {
        static constexpr char kHex[] = "0123456789ABCDEF";
        // The raw bytes that fit, two hex digits each, within the cell;
        // written from the last byte down, so that each digit pair only
        // covers raw bytes already turned into digits.
        const uint32_t raw = length >= 0 ? std::min<uint32_t>(static_cast<uint32_t>(length), (bytes - 1) / 2) : 0;
        for (uint32_t i = raw; i-- > 0;) {
          const uint8_t b = cell[i];
          cell[2 * i] = static_cast<uint8_t>(kHex[b >> 4]);
          cell[2 * i + 1] = static_cast<uint8_t>(kHex[b & 0xF]);
        }
        return 2 * raw;
      });
      break;
    case kQNSqlSmallInt:
      converted = ConvertCells(buffer, bytes, 2, indicators, rows, 4,
                               [](const uint8_t* in, uint8_t* out) { Store<int32_t>(out, Load<int16_t>(in)); });
      break;
    case kQNSqlReal:
      converted = ConvertCells(buffer, bytes, 4, indicators, rows, 8,
                               [](const uint8_t* in, uint8_t* out) { Store<double>(out, Load<float>(in)); });
      break;
    case kQNSqlBit:
      converted = ConvertCells(buffer, bytes, 1, indicators, rows, 4,
                               [](const uint8_t* in, uint8_t* out) { Store<int32_t>(out, Load<uint8_t>(in) ? 1 : 0); });
      break;
    case kQNSqlTinyInt:
      converted = ConvertCells(buffer, bytes, 1, indicators, rows, 4,
                               [](const uint8_t* in, uint8_t* out) { Store<int32_t>(out, Load<int8_t>(in)); });
      break;
    case kQNSqlDate:
      converted = ConvertCells(buffer, bytes, 6, indicators, rows, 4, [](const uint8_t* in, uint8_t* out) {
        const QNDate d = QNDate::FromYMD(Load<int16_t>(in), Load<uint16_t>(in + 2), Load<uint16_t>(in + 4));
        Store<int32_t>(out, d.Days());
      });
      break;
    case kQNSqlTime:
      converted = ConvertCells(buffer, bytes, 6, indicators, rows, 4, [](const uint8_t* in, uint8_t* out) {
        const QNTime t = QNTime::FromHMS(Load<uint16_t>(in), Load<uint16_t>(in + 2), Load<uint16_t>(in + 4));
        Store<int32_t>(out, t.Seconds());
      });
      break;
    case kQNSqlTimestamp:
      converted = ConvertCells(buffer, bytes, 16, indicators, rows, 8, [](const uint8_t* in, uint8_t* out) {
        const QNDate d = QNDate::FromYMD(Load<int16_t>(in), Load<uint16_t>(in + 2), Load<uint16_t>(in + 4));
        const QNTime t = QNTime::FromHMS(Load<uint16_t>(in + 6), Load<uint16_t>(in + 8), Load<uint16_t>(in + 10));
        Store<int32_t>(out, d.Days());
        Store<int32_t>(out + 4, t.Seconds());
      });
      break;
    default: break;  // INTEGER, DOUBLE, long texts: already in their stored form
  }
  return converted ? QNSuccess::Ok() : QNSuccess::Fail();
}

QNString OwnerColumnName(std::string_view described) {
  std::string out(described);
  for (char& ch : out) {
    switch (ch) {
      case '(': case '[': ch = '{'; break;
      case ')': case ']': ch = '}'; break;
      case '/': ch = ':'; break;
      case ',': ch = ';'; break;
      default: break;
    }
  }
  return QNString(std::move(out));
}

bool FindStoredNames(const QNStringList& stored, int k, int& begin, int& end) {
  int separators = 0;
  begin = 0;
  for (int i = 0; i < stored.Count(); ++i) {
    if (!stored.At(i).IsEmpty()) continue;
    if (separators == k) {
      end = i;
      return true;
    }
    ++separators;
    begin = i + 1;
  }
  return false;
}

}  // namespace rdblink
