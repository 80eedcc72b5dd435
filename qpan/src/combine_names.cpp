// Intermediate table names of combined queries (combine_names.h).
#include "combine_names.h"

#include <algorithm>
#include <limits>
#include <set>
#include <vector>

#include "combine.h"

namespace {

// Leaf tables of one run are numbered from 1; no select tree has this many.
constexpr int32_t kMaxLeafTables = 4096;

}  // namespace

QNSuccess QNQpanFormulaNames::Next(QNString& out) {
  // Only names the local database does not know are taken, so a number
  // handed out once stays taken: the variable made under it holds it.
  while (last_ < std::numeric_limits<int32_t>::max()) {
    const QNString name = kQNQpanIntermediatePrefix + QNString::FromLong(++last_);
    QNLDBTable* existing = nullptr;
    const QNSuccess found = owner_.Find(name, kQNLDBKindAny, existing);
    if (found.IsFailure() && found.Code() == kQNLDBNotFound) {
      out = name;
      return QNSuccess::Ok();
    }
    if (found.IsFailure()) return found;  // the local database cannot tell: never guess
  }
  return QNSuccess::Fail(kQNLDBBadArgument);
}

bool QNQpanIsIntermediateName(const QNString& name) {
  const std::string_view prefix(kQNQpanIntermediatePrefix);
  const std::string_view text = name.view();
  if (text.size() <= prefix.size() || !text.starts_with(prefix)) return false;
  return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(prefix.size()), text.end(),
                     [](char c) { return c >= '0' && c <= '9'; });
}

namespace {

// The two tables a step formula "KIND(A,B,...)" combines; names hold no
// "(" or "," (the local database refuses such names), so the text splits there.
void CombinedTables(const QNString& formula, std::vector<QNString>& out) {
  const std::string_view text = formula.view();
  const size_t open = text.find('(');
  if (open == std::string_view::npos) return;
  size_t start = open + 1;
  for (int i = 0; i < 2 && start < text.size(); ++i) {
    const size_t end = text.find_first_of(",)", start);
    if (end == std::string_view::npos) return;
    out.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
}

}  // namespace

QNSuccess QNQpanCollectIntermediates(QNLDBOwner& owner, const QNString& result, QNStringList& out) {
  std::set<QNString> seen{result};
  std::vector<QNString> pending{result};
  while (!pending.empty()) {
    const QNString name = std::move(pending.back());
    pending.pop_back();
    QNLDBTable* table = nullptr;
    if (owner.Find(name, kQNLDBKindAny, table).IsFailure() || !table) continue;  // already gone
    QNLDBAttribute* attribute = nullptr;
    if (table->GetAttribute(kQNQpanFormulaAttribute, attribute, 0).IsFailure() || !attribute) continue;
    QNString formula;
    if (QNSuccess s = attribute->GetText(formula); s.IsFailure()) return s;
    std::vector<QNString> tables;
    CombinedTables(formula, tables);
    for (QNString& t : tables) {
      if (!QNQpanIsIntermediateName(t) || !seen.insert(t).second) continue;
      out.Append(t);
      pending.push_back(std::move(t));
    }
  }
  return QNSuccess::Ok();
}

QNSuccess QNQpanRemoveIntermediates(QNLDBOwner& owner, const QNStringList& names, const QNStringList& keep) {
  QNSuccess status = QNSuccess::Ok();
  for (const QNString& name : names) {
    if (keep.IndexOf(name.view()) >= 0) continue;
    const QNSuccess s = owner.RemoveTable(name);
    // One already gone is what was wanted; any other failure is reported
    // once every other name has had its turn.
    if (s.IsFailure() && s.Code() != kQNLDBNotFound && status.IsSuccess()) status = s;
  }
  return status;
}

QNSuccess QNQpanRemoveLeafTablesFrom(QNLDBOwner& owner, const QNString& dataAccessName, int32_t firstStale) {
  for (int32_t n = std::max(firstStale, int32_t{1}); n <= kMaxLeafTables; ++n) {
    const QNString leaf = dataAccessName + "#" + QNString::FromLong(n);
    QNLDBTable* table = nullptr;
    if (owner.Find(leaf, kQNLDBKindAny, table).IsFailure() || !table) return QNSuccess::Ok();
    if (QNSuccess s = owner.RemoveTable(leaf); s.IsFailure() && s.Code() != kQNLDBNotFound) return s;
  }
  return QNSuccess::Ok();
}
