// Cleaned and unique column names.
#include "column_names.h"

#include <map>

#include "fetchcore/texts.h"
#include "utilkit/restext.h"

QNString QNDACleanColumnName(std::string_view name, int position) {
  QNString out;
  for (char c : name) {
    if (c == '(' || c == ')' || c == '[' || c == ']' || c == '/' || c == ',') continue;
    out += c;
  }
  if (out.IsEmpty()) out = QNResourceString(kQNTextUnnamedColumn) + " " + QNString::FromLong(position + 1);
  return out;
}

std::vector<QNString> QNDAUniqueColumnNames(const std::vector<QNString>& names) {
  std::vector<QNString> out;
  out.reserve(names.size());
  std::map<QNString, int> groupSize;
  for (size_t i = 0; i < names.size(); ++i) {
    out.push_back(QNDACleanColumnName(names[i].view(), static_cast<int>(i)));
    ++groupSize[out.back()];
  }
  std::map<QNString, int> seen;
  for (QNString& name : out) {
    if (groupSize[name] < 2) continue;
    const int n = ++seen[name];
    name = name + "#" + QNString::FromLong(n);
  }
  return out;
}
