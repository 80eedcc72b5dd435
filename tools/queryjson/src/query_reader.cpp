// The query description reader: walks the JSON of docs/query-format.md and
// fills the query model's requests, conditions, operands, sorts, sub-queries
// and filters. Every failure, the JSON library's exceptions included, ends
// here as a status and a message naming the path of the value at fault.
#include "queryjson/query_reader.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "query/condition.h"
#include "query/condition_part.h"
#include "query/request.h"
#include "querymodel/codes.h"
#include "universe/universe.h"
#include "universe/universe_dictionary.h"

namespace {

using json = nlohmann::json;

// Sort orders as the sort part stores them.
constexpr int32_t kSortAscending = 1;
constexpr int32_t kSortDescending = 2;
// Quantifiers of an aggregate sub-query operand.
constexpr int32_t kQuantifierNone = 0;
constexpr int32_t kQuantifierAll = 1;
constexpr int32_t kQuantifierAny = 2;

int32_t OperatorCode(const std::string& name) {
  static constexpr std::pair<std::string_view, int32_t> kOperators[] = {
      {"EQUAL", kQNOpEqual},         {"DIFF", kQNOpDiff},          {"STRICT_SUP", kQNOpStrictSup},
      {"SUP", kQNOpSup},             {"STRICT_INF", kQNOpStrictInf}, {"INF", kQNOpInf},
      {"BETWEEN", kQNOpBetween},     {"NOT_BETWEEN", kQNOpNotBetween}, {"IN_LIST", kQNOpInList},
      {"NOT_IN_LIST", kQNOpNotInList}, {"NULL", kQNOpNull},        {"NOT_NULL", kQNOpNotNull},
      {"MATCH", kQNOpMatch},         {"NOT_MATCH", kQNOpNotMatch}, {"EACH_VALUE", kQNOpEachValue},
      {"EXCEPT", kQNOpExcept}};
  for (const auto& [n, code] : kOperators)
    if (name == n) return code;
  return 0;
}

int32_t OperandCode(const std::string& name) {
  static constexpr std::pair<std::string_view, int32_t> kOperands[] = {
      {"constant", kQNOperandConstant},
      {"prompt", kQNOperandPrompt},
      {"object", kQNOperandObject},
      {"all", kQNOperandSubQueryAll},
      {"any", kQNOperandSubQueryAny},
      {"subquery", kQNOperandSubQuery},
      {"sum", kQNOperandAggregateSum},
      {"min", kQNOperandAggregateSum + 1},
      {"max", kQNOperandAggregateSum + 2},
      {"avg", kQNOperandAggregateSum + 3},
      {"count", kQNOperandAggregateSum + 4},
      {"count_distinct", kQNOperandAggregateSum + 5},
      {"aggregate", kQNOperandAggregateNone}};
  for (const auto& [n, code] : kOperands)
    if (name == n) return code;
  return 0;
}

bool IsObjectOperand(int32_t type) {
  return type == kQNOperandObject || (type >= kQNOperandAggregateSum && type <= kQNOperandAggregateNone);
}

bool IsSubQueryOperand(int32_t type) { return type >= kQNOperandSubQueryAll && type <= kQNOperandSubQuery; }

std::string Indexed(const std::string& at, const char* key, size_t index) {
  return at + (at.empty() ? "" : ".") + key + "[" + std::to_string(index) + "]";
}

class Reader {
 public:
  explicit Reader(QNUniverse& universe) : universe_(universe) {}

  [[nodiscard]] const std::string& Error() const { return error_; }
  // The path being read when the JSON library threw.
  [[nodiscard]] const std::string& Where() const { return where_; }

  bool Query(const json& spec, _QNQuery& query) {
    where_ = "requests";
    const json& requests = spec["requests"];
    for (size_t i = 0; i < requests.size(); ++i) {
      const std::string at = Indexed("", "requests", i);
      where_ = at;
      const json& r = requests[i];
      if (!r.is_object()) return Fail(at, "a request is an object");
      auto* request = dynamic_cast<_QNRequest*>(query.AddRequest());
      if (request == nullptr) return Fail(at, "the request cannot be made");
      if (i > 0) {
        const std::string combine = r.value("combine", "union");
        request->SetCombineOperator(combine == "minus"       ? kQNCombineMinus
                                    : combine == "intersect" ? kQNCombineIntersection
                                                             : kQNCombineUnion);
      }
      if (!Request(r, at, *request)) return false;
    }
    return Filters(spec, query);
  }

 private:
  bool Fail(const std::string& at, const std::string& message) {
    error_ = at + ": " + message;
    return false;
  }

  int32_t ObjectId(const json& ref, const std::string& at) {
    where_ = at;
    if (!ref.is_object() || !ref.contains("class") || !ref.contains("object")) {
      Fail(at, "needs \"class\" and \"object\"");
      return 0;
    }
    const std::string cls = ref["class"].get<std::string>();
    const std::string obj = ref["object"].get<std::string>();
    const int32_t id = universe_.GetDictionary()->FindObjectId(cls, obj);
    if (id == 0) Fail(at, "no object \"" + obj + "\" in class \"" + cls + "\"");
    return id;
  }

  // Query filters: each an object equal to a value, added to every select.
  bool Filters(const json& spec, _QNQuery& query) {
    const json filters = spec.value("filters", json::array());
    for (size_t i = 0; i < filters.size(); ++i) {
      const std::string at = Indexed("", "filters", i);
      const int32_t id = ObjectId(filters[i], at);
      if (id == 0) return false;
      where_ = at;
      if (!filters[i].contains("value")) return Fail(at, "a filter needs \"value\"");
      const json& value = filters[i]["value"];
      query.AddFilterObject(id);
      query.AddFilterValue(QNString(value.is_string() ? value.get<std::string>() : value.dump()));
    }
    return true;
  }

  bool Request(const json& spec, const std::string& at, _QNRequest& request) {
    where_ = at;
    if (spec.contains("name")) request.SetName(spec["name"].get<std::string>());
    request.SetDuplicatesAllowed(spec.value("distinct", false) ? 0 : 1);
    const json results = spec.value("results", json::array());
    for (size_t i = 0; i < results.size(); ++i) {
      const int32_t id = ObjectId(results[i], Indexed(at, "results", i));
      if (id == 0) return false;
      request.GetResultPart()->AddObject(id, 0);
    }
    const json sorts = spec.value("sorts", json::array());
    for (size_t i = 0; i < sorts.size(); ++i) {
      const int32_t id = ObjectId(sorts[i], Indexed(at, "sorts", i));
      if (id == 0) return false;
      request.GetSortPart()->AddSort(id, 0)->SetOrder(sorts[i].value("order", "asc") == "desc" ? kSortDescending
                                                                                               : kSortAscending);
    }
    auto* part = dynamic_cast<_QNReqConditionPart*>(request.GetConditionPart());
    if (part == nullptr) return Fail(at, "the request has no condition part");
    // Sub-queries are keyed by their condition's element id, which the
    // condition trees give: they are attached once the trees exist. Each
    // keeps a copy of its description, as the operand it came from is gone
    // by then.
    std::vector<std::pair<int, json>> subqueries;
    const json conditions = spec.value("conditions", json::array());
    for (size_t i = 0; i < conditions.size(); ++i) {
      const std::string cat = Indexed(at, "conditions", i);
      if (!Condition(conditions[i], cat, *part->AddCondition(), static_cast<int>(i), subqueries)) return false;
    }
    part->BuildItemsFromLinks();
    part->BuildElementsFromItems();
    for (const auto& [index, sub] : subqueries) {
      const std::string sat = Indexed(at, "conditions", static_cast<size_t>(index)) + ".subquery";
      QNReqCondition* condition = part->GetCondition(index, kQNConditionsSaved);
      if (condition == nullptr) return Fail(sat, "the sub-query's condition is missing");
      condition->CreateSubRequest();
      auto* subRequest = dynamic_cast<_QNRequest*>(condition->GetSubRequest());
      if (subRequest == nullptr) return Fail(sat, "the sub-query cannot be made");
      if (!sub.is_object()) return Fail(sat, "a sub-query is a request object");
      if (!Request(sub, sat, *subRequest)) return false;
    }
    return true;
  }

  bool Condition(const json& c, const std::string& at, QNReqCondition& condition, int index,
                 std::vector<std::pair<int, json>>& subqueries) {
    where_ = at;
    if (!c.is_object()) return Fail(at, "a condition is an object");
    if (c.contains("condition")) {
      const json& ref = c["condition"];
      const std::string name = ref.value("name", "");
      const int32_t id = universe_.GetDictionary()->FindConditionId(ref.value("class", ""), name);
      if (id == 0) return Fail(at, "no predefined condition \"" + name + "\"");
      condition.SetObjectId(id, 1);
    } else {
      const int32_t id = ObjectId(c, at);
      if (id == 0) return false;
      condition.SetObjectId(id, 0);
      where_ = at;
      const std::string opName = c.value("operator", "EQUAL");
      const int32_t op = OperatorCode(opName);
      if (op == 0) return Fail(at, "unknown operator \"" + opName + "\"");
      condition.SetOperator(op);
      // Without "operands" the condition itself holds its one operand's keys.
      const bool listed = c.contains("operands");
      const json operands = listed ? c["operands"] : json::array({c});
      for (size_t k = 0; k < operands.size(); ++k) {
        const int slot = static_cast<int>(k);
        if (slot >= condition.GetOperandCount()) {
          // Operands listed beyond the operator's own are kept as given.
          if (!listed) break;
          if (condition.AddOperand(kQNOperandConstant) < 0)
            return Fail(Indexed(at, "operands", k), "the operand cannot be added");
        }
        if (!Operand(operands[k], listed ? Indexed(at, "operands", k) : at, condition, slot, index, subqueries))
          return false;
      }
    }
    where_ = at;
    condition.SetLink(c.value("link", "and") == "or" ? kQNLinkOr : kQNLinkAnd);
    condition.SetLevel(static_cast<int16_t>(c.value("level", 0)));
    return true;
  }

  bool Operand(const json& o, const std::string& at, QNReqCondition& condition, int slot, int index,
               std::vector<std::pair<int, json>>& subqueries) {
    where_ = at;
    if (!o.is_object()) return Fail(at, "an operand is an object");
    const std::string name = o.value("operand", "constant");
    const int32_t type = OperandCode(name);
    if (type == 0) return Fail(at, "unknown operand \"" + name + "\"");
    condition.SetOperandType(type, slot);
    auto* operand = dynamic_cast<_QNReqConditionOperand*>(condition.GetOperand(slot));
    if (operand == nullptr) return Fail(at, "the operand cannot be made");
    operand->RemoveAllValues();  // a new operand holds one empty value
    if (IsObjectOperand(type)) {
      const int32_t ref = ObjectId(o.value("value", json::object()), at + ".value");
      if (ref == 0) return false;
      operand->AddValue(QNString::FromLong(ref));
      const json groupBy = o.value("group_by", json::array());
      for (size_t g = 0; g < groupBy.size(); ++g) {
        const int32_t gid = ObjectId(groupBy[g], Indexed(at, "group_by", g));
        if (gid == 0) return false;
        operand->AddGroupByObject(gid);
      }
      const json correlated = o.value("correlated", json::array());
      for (size_t g = 0; g < correlated.size(); ++g) {
        const int32_t gid = ObjectId(correlated[g], Indexed(at, "correlated", g));
        if (gid == 0) return false;
        operand->AddCorrelationObject(gid);
      }
      where_ = at;
      const std::string q = o.value("quantifier", "");
      operand->SetQuantifier(q == "all" ? kQuantifierAll : q == "any" ? kQuantifierAny : kQuantifierNone);
    } else if (IsSubQueryOperand(type)) {
      if (!o.contains("subquery")) return Fail(at, "a sub-query operand needs \"subquery\"");
      subqueries.emplace_back(index, o["subquery"]);
    } else {
      for (const json& v : o.value("values", json::array()))
        operand->AddValue(QNString(v.is_string() ? v.get<std::string>() : v.dump()));
    }
    return true;
  }

  QNUniverse& universe_;
  std::string error_;
  std::string where_;
};

}  // namespace

QNSuccess QNReadQueryJson(std::string_view text, QNUniverse& universe, std::unique_ptr<_QNQuery>& out,
                          std::string& error) {
  const json spec = json::parse(text, nullptr, false);
  if (spec.is_discarded() || !spec.is_object() || !spec.contains("requests") || !spec["requests"].is_array() ||
      spec["requests"].empty()) {
    error = "not a query description (see docs/query-format.md)";
    return QNSuccess::Fail(kQNQueryJsonSyntax);
  }
  Reader reader(universe);
  try {
    auto query = std::make_unique<_QNQuery>(QNString(spec.value("name", "Query")), &universe);
    if (!reader.Query(spec, *query)) {
      error = reader.Error();
      return QNSuccess::Fail(kQNQueryJsonInvalid);
    }
    out = std::move(query);
    return QNSuccess::Ok();
  } catch (const json::exception& e) {
    error = (reader.Where().empty() ? std::string("query") : reader.Where()) + ": " + e.what();
    return QNSuccess::Fail(kQNQueryJsonInvalid);
  }
}

QNSuccess QNReadQueryJsonFile(const std::string& path, QNUniverse& universe, std::unique_ptr<_QNQuery>& out,
                              std::string& error) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  if (in) text << in.rdbuf();
  if (!in) {
    error = "cannot read " + path;
    return QNSuccess::Fail(kQNQueryJsonUnreadable);
  }
  return QNReadQueryJson(text.view(), universe, out, error);
}
