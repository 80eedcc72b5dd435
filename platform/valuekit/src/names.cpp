// Name checking for tables and columns that formulas name.
#include "valuekit/names.h"

// Refuses empty names and those that would clash with formula syntax (a leading dollar sign, outer
// blanks, separators, brackets, quotes) or hold control characters; bytes from 0x80 up pass.
QNSuccess QNVKCheckName(std::string_view name) {
  if (name.empty() || name.front() == '$' || name.front() == ' ' || name.back() == ' ')
    return QNSuccess::Fail(kQNVKBadName);
  for (unsigned char c : name) {
    switch (c) {
      case ',': case '(': case ')': case '/': case '[': case ']': case '\'': case '"':
        return QNSuccess::Fail(kQNVKBadName);
      default:
        if (c < 0x20 || c == 0x7f) return QNSuccess::Fail(kQNVKBadName);
    }
  }
  return QNSuccess::Ok();
}
