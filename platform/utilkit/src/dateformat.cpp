// Date and time texts by pattern: a pattern is cut into fields and literals
// once, then formatted or parsed field by field.
#include "utilkit/dateformat.h"

#include <vector>

#include "utilkit/regional_settings.h"

namespace {

// Turns dates and times into text and back, driven by a pattern. Tokenize cuts the pattern into a
// list of fields and literals, which the format functions walk to append text and ParseTokens
// walks to consume it. Parsing collects raw numbers in Parts; QNParseDate and QNParseTime then
// check that they form a real value and only then write the caller's output. The locale functions
// at the end supply the pattern from QNLocale.
enum class Field { Literal, Day, Month, Year2, Year4, Hour24, Hour12, Minute, Second, AmPm };

struct Token {
  Field field = Field::Literal;
  bool padded = false;  // two digits (or four for a year) when formatting
  QNString literal;
};

bool IsLetter(char c, char lower) { return c == lower || c == lower - 'a' + 'A'; }

// isDate decides what the shared letter m means, month or minute; letters that belong only to the
// other kind become literals. For example, "d 'of' M" as a date gives Day, the literal " of " and
// Month.
std::vector<Token> Tokenize(std::string_view pattern, bool isDate) {
  std::vector<Token> tokens;
  auto literal = [&](char c) {
    // Neighbouring literal characters, quoted or not, are merged into one token.
    if (tokens.empty() || tokens.back().field != Field::Literal) tokens.push_back({});
    tokens.back().literal += c;
  };
  for (size_t i = 0; i < pattern.size();) {
    char c = pattern[i];
    if (c == '\'') {
      size_t j = i + 1;
      if (j < pattern.size() && pattern[j] == '\'') {  // '' is a quote
        literal('\'');
        i = j + 1;
        continue;
      }
      while (j < pattern.size() && pattern[j] != '\'') literal(pattern[j++]);
      // Without a closing quote the rest of the pattern is literal, and i ends past the size,
      // which stops the loop.
      i = j + 1;
      continue;
    }
    size_t run = 1;
    while (i + run < pattern.size() && pattern[i + run] == c) ++run;
    Token t;
    if (isDate && IsLetter(c, 'd')) {
      t.field = Field::Day;
      t.padded = run >= 2;
    } else if (isDate && IsLetter(c, 'm')) {
      t.field = Field::Month;
      t.padded = run >= 2;
    } else if (isDate && IsLetter(c, 'y')) {
      // Three or more letters give the four-digit year, one or two the two-digit year.
      t.field = run >= 3 ? Field::Year4 : Field::Year2;
    } else if (!isDate && c == 'H') {
      t.field = Field::Hour24;
      t.padded = run >= 2;
    } else if (!isDate && c == 'h') {
      t.field = Field::Hour12;
      t.padded = run >= 2;
    } else if (!isDate && IsLetter(c, 'm')) {
      t.field = Field::Minute;
      t.padded = run >= 2;
    } else if (!isDate && IsLetter(c, 's')) {
      t.field = Field::Second;
      t.padded = run >= 2;
    } else if (!isDate && IsLetter(c, 't')) {
      t.field = Field::AmPm;
    } else {
      literal(c);
      ++i;
      continue;
    }
    tokens.push_back(t);
    i += run;
  }
  return tokens;
}

// Pads with zeros on the left up to width and never cuts: 5 at width 2 gives "05", 12 at width 1
// gives "12".
void AppendNumber(QNString& out, int value, int width) {
  QNString digits = QNString::FromLong(value);
  for (size_t n = digits.Length(); n < static_cast<size_t>(width); ++n) out += '0';
  out += digits.view();
}

// A value of -1 means the pattern had no such field. Minute and second start at 0 instead, so a
// time pattern with only an hour yields the full hour.
struct Parts {
  int day = -1, month = -1, year = -1;
  int hour = -1, minute = 0, second = 0;
  int ampm = -1;  // 0 AM, 1 PM
};

// Stops at maxDigits even if more digits follow, so fields can touch: "yyyyMMdd" reads "20240305"
// as 2024, 3 and 5. With too few digits, out is untouched but pos may have moved, so callers give
// up at once.
bool ReadNumber(std::string_view text, size_t& pos, size_t minDigits, size_t maxDigits, int& out) {
  size_t start = pos;
  int value = 0;
  while (pos < text.size() && pos - start < maxDigits && text[pos] >= '0' && text[pos] <= '9')
    value = value * 10 + (text[pos++] - '0');
  if (pos - start < minDigits) return false;
  out = value;
  return true;
}

bool ParseTokens(std::string_view text, const std::vector<Token>& tokens, Parts& p) {
  QNString trimmed(text);
  trimmed.Trim();
  std::string_view t = trimmed.view();
  size_t pos = 0;
  for (const Token& tok : tokens) {
    switch (tok.field) {
      case Field::Literal:
        // pos moves only over characters already matched, so it never passes the end and substr
        // cannot throw; a text that is too short just compares unequal.
        if (t.substr(pos, tok.literal.Length()) != tok.literal.view()) return false;
        pos += tok.literal.Length();
        break;
      case Field::Day:
        if (!ReadNumber(t, pos, 1, 2, p.day)) return false;
        break;
      case Field::Month:
        if (!ReadNumber(t, pos, 1, 2, p.month)) return false;
        break;
      case Field::Year4:
        if (!ReadNumber(t, pos, 4, 4, p.year)) return false;
        break;
      case Field::Year2: {
        int yy = 0;
        if (!ReadNumber(t, pos, 2, 2, yy)) return false;
        // 29 becomes 2029 and 30 becomes 1930.
        p.year = yy < 30 ? 2000 + yy : 1900 + yy;
        break;
      }
      case Field::Hour24:
      case Field::Hour12:
        if (!ReadNumber(t, pos, 1, 2, p.hour)) return false;
        // The 12-hour clock has no hour 0, so midnight must be written as 12.
        if (tok.field == Field::Hour12 && (p.hour < 1 || p.hour > 12)) return false;
        break;
      case Field::Minute:
        if (!ReadNumber(t, pos, 1, 2, p.minute)) return false;
        break;
      case Field::Second:
        if (!ReadNumber(t, pos, 1, 2, p.second)) return false;
        break;
      case Field::AmPm: {
        QNString word(t.substr(pos, 2));
        if (word.EqualsNoCase("AM")) p.ampm = 0;
        else if (word.EqualsNoCase("PM")) p.ampm = 1;
        else return false;
        pos += 2;
        break;
      }
    }
  }
  // Leftover text after the last field is a failure.
  return pos == t.size();
}

}  // namespace

QNString QNFormatDate(QNDate date, std::string_view pattern) {
  QNString out;
  if (!date.IsValid()) return out;
  for (const Token& tok : Tokenize(pattern, true)) {
    switch (tok.field) {
      case Field::Day: AppendNumber(out, date.Day(), tok.padded ? 2 : 1); break;
      case Field::Month: AppendNumber(out, date.Month(), tok.padded ? 2 : 1); break;
      case Field::Year2: AppendNumber(out, date.Year() % 100, 2); break;
      case Field::Year4: AppendNumber(out, date.Year(), 4); break;
      // Only literals get here, since a date pattern yields no time fields.
      default: out += tok.literal.view(); break;
    }
  }
  return out;
}

QNString QNFormatTime(QNTime time, std::string_view pattern) {
  QNString out;
  if (!time.IsValid()) return out;
  for (const Token& tok : Tokenize(pattern, false)) {
    int width = tok.padded ? 2 : 1;
    switch (tok.field) {
      case Field::Hour24: AppendNumber(out, time.Hour(), width); break;
      // Hours 0 and 12 both show as 12, and 13 shows as 1.
      case Field::Hour12: AppendNumber(out, time.Hour() % 12 == 0 ? 12 : time.Hour() % 12, width); break;
      case Field::Minute: AppendNumber(out, time.Minute(), width); break;
      case Field::Second: AppendNumber(out, time.Second(), width); break;
      case Field::AmPm: out += time.Hour() < 12 ? "AM" : "PM"; break;
      default: out += tok.literal.view(); break;
    }
  }
  return out;
}

bool QNParseDate(std::string_view text, std::string_view pattern, QNDate& out) {
  Parts p;
  if (!ParseTokens(text, Tokenize(pattern, true), p)) return false;
  if (p.day < 0 || p.month < 0 || p.year < 0) return false;  // the pattern lacks a field
  // FromYMD rejects days that do not exist, such as 30 February; out keeps its old value then.
  QNDate d = QNDate::FromYMD(p.year, p.month, p.day);
  if (!d.IsValid()) return false;
  out = d;
  return true;
}

bool QNParseTime(std::string_view text, std::string_view pattern, QNTime& out) {
  Parts p;
  if (!ParseTokens(text, Tokenize(pattern, false), p)) return false;
  if (p.hour < 0) return false;
  int hour = p.hour;
  if (p.ampm >= 0) {
    // An AM or PM mark may also follow a 24-hour field, where hours above 12 would contradict it.
    if (hour > 12) return false;
    // The remainder turns 12 into 0 before the afternoon is added: 12 AM gives 0, 12 PM gives 12,
    // 3 PM gives 15.
    hour = hour % 12 + (p.ampm == 1 ? 12 : 0);
  }
  QNTime t = QNTime::FromHMS(hour, p.minute, p.second);
  if (!t.IsValid()) return false;
  out = t;
  return true;
}

QNString QNFormatLocaleDate(QNDate date) { return QNFormatDate(date, QNLocale::ShortDateFormat().view()); }
QNString QNFormatLocaleTime(QNTime time) { return QNFormatTime(time, QNLocale::TimeFormat().view()); }
// With a two-digit year in the short format, only 1930 to 2029 survive formatting and reading
// back.
bool QNParseLocaleDate(std::string_view text, QNDate& out) {
  return QNParseDate(text, QNLocale::ShortDateFormat().view(), out);
}
