// Resource strings by number and the safe substitution of their fields.
#include "utilkit/restext.h"

#include "textpool/textpool.h"

QNString QNResourceString(int32_t number, bool& found) {
  std::string_view text = QNTextPool::Find(number, found);
  if (!found) return QNString::Format("[text %d]", static_cast<int>(number));
  return QNString(text);
}

QNString QNResourceString(int32_t number) {
  bool found = false;
  return QNResourceString(number, found);
}

bool QNLoadResourceString(int32_t number, QNString& out) {
  bool found = false;
  out = QNResourceString(number, found);
  return found;
}

QNString QNSubstituteFields(std::string_view text, std::span<const QNString> args) {
  QNString out;
  size_t next = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 1 < text.size() && text[i + 1] == '%') {
      out += '%';
      ++i;
      continue;
    }
    // Width, precision and length flags are skipped: the arguments are text.
    size_t j = i + 1;
    while (j < text.size() && (text[j] == '-' || text[j] == '.' || text[j] == '+' ||
                               (text[j] >= '0' && text[j] <= '9')))
      ++j;
    while (j < text.size() && (text[j] == 'l' || text[j] == 'h')) ++j;
    if (j < text.size() && std::string_view("sbcdiu").find(text[j]) != std::string_view::npos) {
      if (next < args.size()) out += args[next].view();
      ++next;
      i = j;
      continue;
    }
    out += '%';  // not a field: kept as written
  }
  return out;
}
