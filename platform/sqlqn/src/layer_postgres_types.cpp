// Connect arguments, error reporting and the type and value mapping of the
// "PostgreSQL" network layer. Types are described the way psqlODBC describes
// them, so that a universe reads the same columns through either layer.
#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>

#include "layer_postgres.h"

namespace {

// The server's type OIDs (pg_type.dat), fixed across versions.
constexpr Oid kBoolOid = 16;
constexpr Oid kByteaOid = 17;
constexpr Oid kCharOid = 18;
constexpr Oid kNameOid = 19;
constexpr Oid kInt8Oid = 20;
constexpr Oid kInt2Oid = 21;
constexpr Oid kInt4Oid = 23;
constexpr Oid kOidOid = 26;
constexpr Oid kFloat4Oid = 700;
constexpr Oid kFloat8Oid = 701;
constexpr Oid kBpcharOid = 1042;
constexpr Oid kVarcharOid = 1043;
constexpr Oid kDateOid = 1082;
constexpr Oid kTimeOid = 1083;
constexpr Oid kTimestampOid = 1114;
constexpr Oid kTimestamptzOid = 1184;
constexpr Oid kTimetzOid = 1266;
constexpr Oid kNumericOid = 1700;
constexpr Oid kUuidOid = 2950;

// A type modifier carries the declared length plus this header.
constexpr int kTypmodHeader = 4;
// Sizes psqlODBC reports where the type declares none.
constexpr int32_t kLongTextSize = 8190;
constexpr int32_t kLongBinarySize = 65535;
constexpr int32_t kNumericDefaultPrecision = 28;
constexpr int16_t kNumericDefaultScale = 6;
constexpr int32_t kNameSize = 63;
constexpr int32_t kUuidSize = 36;
// Enough for "2024-01-31 12:34:56.123456": 19 characters to the seconds, the point and six digits.
constexpr int32_t kTimestampSize = 26;
constexpr int16_t kTimestampScale = 6;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// bytea's text output: "\x" and hex digits, or the older escape form.
void DecodeBytea(std::string_view t, std::string& out) {
  out.clear();
  if (t.size() >= 2 && t[0] == '\\' && t[1] == 'x') {
    out.reserve((t.size() - 2) / 2);
    // Takes whole pairs only, so a lone digit at the end is ignored. An invalid pair ends the
    // decoding, and the bytes before it are kept.
    for (size_t i = 2; i + 1 < t.size(); i += 2) {
      const int hi = HexDigit(t[i]), lo = HexDigit(t[i + 1]);
      if (hi < 0 || lo < 0) break;
      out.push_back(static_cast<char>(hi * 16 + lo));
    }
    return;
  }
  // In the escape form a backslash is doubled, and a byte may stand as a backslash with three
  // octal digits; other characters are the bytes themselves.
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] != '\\') { out.push_back(t[i]); continue; }
    if (i + 1 < t.size() && t[i + 1] == '\\') { out.push_back('\\'); ++i; continue; }
    int v = 0;
    bool octal = i + 3 < t.size();
    // "\101" is read as 1, then 1 * 8 + 0 = 8, then 8 * 8 + 1 = 65. A character outside 0 to 7
    // drops the match.
    for (size_t k = 1; octal && k <= 3; ++k) {
      if (t[i + k] < '0' || t[i + k] > '7') octal = false;
      else v = v * 8 + (t[i + k] - '0');
    }
    if (octal) { out.push_back(static_cast<char>(v)); i += 3; continue; }
    out.push_back('\\');
  }
}

// The date and time of a value with a zone, without the zone: the system's
// date forms carry none.
std::string_view WithoutZone(std::string_view t) {
  // The fifth character tells the two forms apart: "2024-01-31 ..." has a hyphen there, a time
  // such as "12:34:56-05" a digit of its minutes.
  const bool hasDate = t.size() >= 10 && t[4] == '-';
  size_t p = hasDate ? 19 : 8;  // after the seconds
  if (p > t.size()) return t;
  while (p < t.size() && (t[p] == '.' || (t[p] >= '0' && t[p] <= '9'))) ++p;
  // For "12:34:56.789-05" the scan starts at 8, passes ".789" and stops at the sign, leaving
  // "12:34:56.789".
  return t.substr(0, p);
}

}  // namespace

void QNPgConnectArgs::Add(std::string key, std::string value) {
  keys.push_back(std::move(key));
  values.push_back(std::move(value));
}

// Must follow the last Add: a later one can move the strings and leave these pointers dangling.
// Calling it again rebuilds both arrays.
void QNPgConnectArgs::Seal() {
  keyPointers.clear();
  valuePointers.clear();
  for (size_t i = 0; i < keys.size(); ++i) {
    keyPointers.push_back(keys[i].c_str());
    valuePointers.push_back(values[i].c_str());
  }
  keyPointers.push_back(nullptr);
  valuePointers.push_back(nullptr);
}

QNPgConnectArgs::~QNPgConnectArgs() {
  for (auto& v : values) std::fill(v.begin(), v.end(), '\0');
}

bool QNPgBuildConnectArgs(const QNSqnConnectParams& p, QNPgConnectArgs& out, std::string& error) {
  // Defaults first: the connect string and the extra options override them.
  out.Add("client_encoding", "UTF8");
  out.Add("connect_timeout", std::to_string(p.timeouts.loginSeconds));
  if (!p.user.empty()) {
    out.Add("user", p.user);
    out.Add("password", p.password);
  }
  // The first dbname is read as a whole connect string (expand_dbname).
  out.Add("dbname", p.connect);
  if (!p.extra.empty()) {
    char* message = nullptr;
    PQconninfoOption* options = PQconninfoParse(p.extra.c_str(), &message);
    if (!options) {
      // libpq may give no message when it runs out of memory, hence the fallback text.
      error = message ? message : "the extra connect options cannot be read";
      while (!error.empty() && error.back() == '\n') error.pop_back();
      PQfreemem(message);
      return false;
    }
    // The parsed array lists every option libpq knows, with a null value for those the text does
    // not set. Passing on only the set ones keeps the earlier pairs in force.
    for (PQconninfoOption* o = options; o->keyword; ++o)
      if (o->val) out.Add(o->keyword, o->val);
    PQconninfoFree(options);
  }
  out.Seal();
  return true;
}

bool QNPgIsLostConnection(std::string_view state, PGconn* conn) {
  if (state == "08S01" || state == "08003" || state == "08006" || state == "57P01" || state == "57P02")
    return true;
  // A connection that broke on the client's side may leave no SQLSTATE, so its status is asked as
  // well. Without a connection the state alone decides.
  return conn && PQstatus(conn) == CONNECTION_BAD;
}

void QNPgPostError(QNSqnDiagnostics& d, PGconn* conn, const PGresult* result) {
  const char* field = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
  std::string state = field ? field : "";
  std::string message = result ? PQresultErrorMessage(result) : "";
  if (message.empty() && conn) message = PQerrorMessage(conn);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
  if (message.empty()) message = "the PostgreSQL call failed without a message";
  // Decided before an empty state is filled in, because the default depends on it: a broken
  // connection gets 08S01, another failure HY000.
  const bool lost = QNPgIsLostConnection(state, conn);
  if (state.empty()) state = lost ? "08S01" : "HY000";
  d.Post(message, state, lost ? kQNSqnLostConnection : 0);
}

QNSqnColumnInfo QNPgDescribe(const PGresult* r, int column) {
  QNSqnColumnInfo c = QNPgTypeInfo(PQftype(r, column), PQfmod(r, column));
  const char* name = PQfname(r, column);
  c.name = name ? name : "";
  return c;
}

QNSqnColumnInfo QNPgTypeInfo(Oid type, int mod) {
  QNSqnColumnInfo c;
  // The result says nothing about NOT NULL, so a column is reported as nullable.
  c.nullable = 1;
  // varchar(20) arrives as 24 and gives 20; a type without a modifier arrives as -1 and stays -1.
  const int32_t declared = mod >= kTypmodHeader ? mod - kTypmodHeader : -1;
  switch (type) {
    case kBoolOid: c.type = kQNSqlBit; c.size = 1; break;
    case kByteaOid: c.type = kQNSqlLongVarBinary; c.size = kLongBinarySize; break;
    case kCharOid: c.type = kQNSqlChar; c.size = 1; break;
    case kNameOid: c.type = kQNSqlVarChar; c.size = kNameSize; break;
    // An oid is unsigned with 32 bits, so its upper half would not fit a signed 32-bit integer.
    case kInt8Oid: case kOidOid: c.type = kQNSqlBigInt; c.size = 19; break;
    case kInt2Oid: c.type = kQNSqlSmallInt; c.size = 5; break;
    case kInt4Oid: c.type = kQNSqlInteger; c.size = 10; break;
    case kFloat4Oid: c.type = kQNSqlReal; c.size = 7; break;
    case kFloat8Oid: c.type = kQNSqlDouble; c.size = 15; break;
    case kBpcharOid:
      c.type = declared > 0 ? kQNSqlChar : kQNSqlLongVarChar;
      c.size = declared > 0 ? declared : kLongTextSize;
      break;
    case kVarcharOid:
      c.type = declared > 0 ? kQNSqlVarChar : kQNSqlLongVarChar;
      c.size = declared > 0 ? declared : kLongTextSize;
      break;
    case kDateOid: c.type = kQNSqlDate; c.size = 10; break;
    case kTimeOid: case kTimetzOid: c.type = kQNSqlTime; c.size = 8; break;
    case kTimestampOid: case kTimestamptzOid:
      c.type = kQNSqlTimestamp;
      c.size = kTimestampSize;
      c.scale = kTimestampScale;
      break;
    case kNumericOid:
      c.type = kQNSqlNumeric;
      // With the header taken off, the precision is in the upper 16 bits and the scale in the
      // lower: numeric(10,2) arrives as 655366, which leaves 655362 = 10 * 65536 + 2.
      c.size = declared >= 0 ? (declared >> 16) & 0xffff : kNumericDefaultPrecision;
      c.scale = static_cast<int16_t>(declared >= 0 ? declared & 0xffff : kNumericDefaultScale);
      break;
    case kUuidOid: c.type = kQNSqlChar; c.size = kUuidSize; break;
    default:  // text, json, intervals, arrays, ...: their text, uncut
      c.type = kQNSqlLongVarChar;
      c.size = kLongTextSize;
      break;
  }
  return c;
}

// Numeric falls under Text, so its digits reach the caller as the server wrote them instead of
// rounded to a double. Dates and times without a zone are passed on as text too.
QNPgForm QNPgFormOf(Oid type) {
  switch (type) {
    case kInt2Oid: case kInt4Oid: case kInt8Oid: case kOidOid: return QNPgForm::Integer;
    case kFloat4Oid: case kFloat8Oid: return QNPgForm::Real;
    case kBoolOid: return QNPgForm::Bool;
    case kByteaOid: return QNPgForm::Bytes;
    case kTimestamptzOid: case kTimetzOid: return QNPgForm::ZonedTime;
    default: return QNPgForm::Text;
  }
}

QNSqnValue QNPgValue(const PGresult* r, int row, int column, QNPgForm form, std::string& scratch) {
  QNSqnValue v;
  if (PQgetisnull(r, row, column)) return v;
  const char* text = PQgetvalue(r, row, column);
  // The view points into the result's memory, so the value is good only until the result is
  // cleared.
  const std::string_view t(text, static_cast<size_t>(PQgetlength(r, row, column)));
  // Text is the starting point: a number that does not parse as a whole keeps this kind and its
  // original characters.
  v.kind = QNSqnValue::Kind::Text;
  v.bytes = t;
  switch (form) {
    case QNPgForm::Integer: {
      int64_t i = 0;
      const auto res = std::from_chars(t.data(), t.data() + t.size(), i);
      if (res.ec == std::errc() && res.ptr == t.data() + t.size()) {
        v.kind = QNSqnValue::Kind::Int;
        v.i = i;
      }
      break;
    }
    case QNPgForm::Real: {
      double d = 0;
      // from_chars ignores the locale, so the point is the decimal sign wherever the process runs.
      // A number out of double's range stays text.
      const auto res = std::from_chars(t.data(), t.data() + t.size(), d);
      if (res.ec == std::errc() && res.ptr == t.data() + t.size()) {
        v.kind = QNSqnValue::Kind::Real;
        v.d = d;
      }
      break;
    }
    case QNPgForm::Bool:
      v.kind = QNSqnValue::Kind::Int;
      v.i = !t.empty() && t[0] == 't' ? 1 : 0;
      break;
    case QNPgForm::Bytes:
      // Each call overwrites scratch, so a second bytea value decoded into the same string
      // invalidates the first.
      DecodeBytea(t, scratch);
      v.kind = QNSqnValue::Kind::Blob;
      v.bytes = scratch;
      break;
    case QNPgForm::ZonedTime: v.bytes = WithoutZone(t); break;
    case QNPgForm::Text: break;
  }
  return v;
}
