// libpq connection-string splitting; see pg_conninfo.h.
#include "pg_conninfo.h"

#include <cctype>

namespace {

// A single scan from left to right splits the text into key and value pairs, moves the password
// into its own field and rebuilds the other pairs with each value quoted again. AppendQuoted
// writes the quoted form that the same scan can read back.
bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Quotes and backslashes get a backslash in front, so it's becomes 'it\'s'. An empty value still
// yields a pair of quotes and keeps its key.
void AppendQuoted(std::string& out, std::string_view value) {
  out += '\'';
  for (char c : value) {
    if (c == '\'' || c == '\\') out += '\\';
    out += c;
  }
  out += '\'';
}

}  // namespace

QNSuccess SplitPgConnection(std::string_view s, PgConnectionParts& parts, std::string& error) {
  parts = {};
  if (s.starts_with("postgresql://") || s.starts_with("postgres://")) {
    error = "connection URIs are not supported here; use key=value pairs";
    return QNSuccess::Fail();
  }
  size_t i = 0;
  auto skipBlanks = [&] {
    while (i < s.size() && IsBlank(s[i])) ++i;
  };
  for (;;) {
    skipBlanks();
    if (i >= s.size()) break;
    const size_t keyStart = i;
    while (i < s.size() && s[i] != '=' && !IsBlank(s[i])) ++i;
    const std::string key(s.substr(keyStart, i - keyStart));
    skipBlanks();
    // An empty key, as in "=x", and a key at the end of the text both fail here.
    if (key.empty() || i >= s.size() || s[i] != '=') {
      error = "connection string: missing \"=\" after \"" + key + "\"";
      return QNSuccess::Fail();
    }
    ++i;
    skipBlanks();
    std::string value;
    if (i < s.size() && s[i] == '\'') {
      ++i;
      bool closed = false;
      while (i < s.size()) {
        if (s[i] == '\\' && i + 1 < s.size()) {
          value += s[i + 1];
          i += 2;
        } else if (s[i] == '\'') {
          ++i;
          closed = true;
          break;
        } else {
          value += s[i++];
        }
      }
      if (!closed) {
        error = "connection string: unterminated quoted value of \"" + key + "\"";
        return QNSuccess::Fail();
      }
    } else {
      while (i < s.size() && !IsBlank(s[i])) {
        if (s[i] == '\\' && i + 1 < s.size()) ++i;
        value += s[i++];
      }
    }
    // A repeated password key overwrites the earlier value, and neither reaches withoutPassword.
    if (key == "password") {
      parts.password = value;
      parts.hasPassword = true;
      continue;
    }
    if (!parts.withoutPassword.empty()) parts.withoutPassword += ' ';
    parts.withoutPassword += key + '=';
    AppendQuoted(parts.withoutPassword, value);
  }
  return QNSuccess::Ok();
}
