// Cleaned and unique column names.
#include "column_names.h"

#include <map>
#include <set>

#include "fetchcore/texts.h"
#include "utilkit/restext.h"

QNString QNDACleanColumnName(std::string_view name, int position) {
  // Everything the local database's formula language reads as syntax goes:
  // brackets, slashes and commas, and also quotes and control characters,
  // which the local database refuses in a name; a refused name would leave
  // the whole result set unstored.
  QNString out;
  for (char c : name) {
    if (c == '(' || c == ')' || c == '[' || c == ']' || c == '/' || c == ',') continue;
    if (c == '\'' || c == '"' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) continue;
    out += c;
  }
  out.Trim();  // blanks at either end would not survive a reload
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
  // A name that occurs once keeps it, wherever it stands in the list, so a
  // numbered name of a group must step over it ("A", "A", "A#1" gives
  // "A#2", "A#3", "A#1").
  std::set<QNString> taken;
  for (const QNString& name : out)
    if (groupSize[name] == 1) taken.insert(name);
  std::map<QNString, int> lastNumber;
  for (QNString& name : out) {
    if (groupSize[name] < 2) continue;
    int& n = lastNumber[name];
    QNString numbered;
    do {
      numbered = name + "#" + QNString::FromLong(++n);
    } while (taken.contains(numbered));
    taken.insert(numbered);
    name = std::move(numbered);
  }
  return out;
}
