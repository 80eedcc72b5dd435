// The query description reader: walks the JSON of docs/query-format.md and
// fills the query model's requests, conditions, operands, sorts, sub-queries
// and filters. The walk is strict: a key, keyword, type, operand count or
// constant it does not know for its place fails the read with the JSON path
// of the value at fault and what is allowed there, and nothing is built.
#include "queryjson/query_reader.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "constants.h"
#include "json_fields.h"
#include "query/condition.h"
#include "query/condition_part.h"
#include "query/request.h"
#include "querymodel/codes.h"
#include "universe/universe.h"
#include "universe/universe_dictionary.h"
#include "universe/universe_item.h"

namespace {

using namespace queryjson_internal;

// Sort orders as the sort part stores them.
constexpr int32_t kSortAscending = 1;
constexpr int32_t kSortDescending = 2;
// Quantifiers of an aggregate sub-query operand.
constexpr int32_t kQuantifierNone = 0;
constexpr int32_t kQuantifierAll = 1;
constexpr int32_t kQuantifierAny = 2;

// Bracket levels of a link. Deeper levels group nothing a lower one cannot,
// and the link's precedence (twice the level) must fit its 16 bits.
constexpr int64_t kMaxConditionLevel = kQNMaxConditionDepth;

// The deepest nesting a valid description has: the top object and its
// requests (2), the first request (1), three levels per sub-query (the
// conditions, a condition, the sub-query's request) and five inside the
// innermost request (conditions, a condition, its operands, an operand, an
// object reference). One sub-query level more still parses, so that the walk
// refuses it with its own message.
constexpr int kMaxJsonDepth = 3 + 3 * (kQNMaxSubRequestDepth + 1) + 5;

// Choice prints the names in the order of this table when it refuses an operator.
constexpr Keyword kOperators[] = {
    {"EQUAL", kQNOpEqual},           {"DIFF", kQNOpDiff},           {"STRICT_SUP", kQNOpStrictSup},
    {"SUP", kQNOpSup},               {"STRICT_INF", kQNOpStrictInf}, {"INF", kQNOpInf},
    {"BETWEEN", kQNOpBetween},       {"NOT_BETWEEN", kQNOpNotBetween}, {"IN_LIST", kQNOpInList},
    {"NOT_IN_LIST", kQNOpNotInList}, {"NULL", kQNOpNull},           {"NOT_NULL", kQNOpNotNull},
    {"MATCH", kQNOpMatch},           {"NOT_MATCH", kQNOpNotMatch},  {"EACH_VALUE", kQNOpEachValue},
    {"EXCEPT", kQNOpExcept}};

// The aggregates from sum to count_distinct take six consecutive codes starting at
// kQNOperandAggregateSum. IsAggregateOperand tests a range, so these codes and
// kQNOperandAggregateNone must stay within it.
constexpr Keyword kOperands[] = {{"constant", kQNOperandConstant},
                                 {"prompt", kQNOperandPrompt},
                                 {"object", kQNOperandObject},
                                 {"any", kQNOperandSubQueryAny},
                                 {"all", kQNOperandSubQueryAll},
                                 {"subquery", kQNOperandSubQuery},
                                 {"sum", kQNOperandAggregateSum},
                                 {"min", kQNOperandAggregateSum + 1},
                                 {"max", kQNOperandAggregateSum + 2},
                                 {"avg", kQNOperandAggregateSum + 3},
                                 {"count", kQNOperandAggregateSum + 4},
                                 {"count_distinct", kQNOperandAggregateSum + 5},
                                 {"aggregate", kQNOperandAggregateNone}};

// The operands a BETWEEN bound may be: each writes one value.
constexpr Keyword kBoundOperands[] = {
    {"constant", kQNOperandConstant}, {"prompt", kQNOperandPrompt}, {"object", kQNOperandObject}};
// EACH_VALUE makes one select per constant.
constexpr Keyword kEachValueOperands[] = {{"constant", kQNOperandConstant}};

constexpr Keyword kLinks[] = {{"and", kQNLinkAnd}, {"or", kQNLinkOr}};
constexpr Keyword kOrders[] = {{"asc", kSortAscending}, {"desc", kSortDescending}};
constexpr Keyword kCombines[] = {
    {"union", kQNCombineUnion}, {"minus", kQNCombineMinus}, {"intersect", kQNCombineIntersection}};
// There is no keyword for kQuantifierNone: its code 0 would read as no match. Leaving the key out
// is the way to ask for no quantifier.
constexpr Keyword kQuantifiers[] = {{"all", kQuantifierAll}, {"any", kQuantifierAny}};

// The keys that describe one operand, on a condition or in "operands".
constexpr std::string_view kOperandKeys[] = {"values", "value", "group_by", "correlated", "quantifier", "subquery"};

bool IsAggregateOperand(int32_t type) { return type >= kQNOperandAggregateSum && type <= kQNOperandAggregateNone; }
// Relies on the numeric order of the codes: every sub-query kind must lie between these two. A
// kind outside the range would pass through Operand as if it were a constant and be asked for
// "values".
bool IsSubQueryOperand(int32_t type) { return type >= kQNOperandSubQueryAll && type <= kQNOperandSubQuery; }

// The operand keys a kind of operand takes.
std::vector<std::string_view> KeysOf(int32_t type) {
  // Operand refuses any key of kOperandKeys that is not returned here, so a new operand key has to
  // be added in both places.
  if (type == kQNOperandConstant || type == kQNOperandPrompt) return {"values"};
  if (type == kQNOperandObject) return {"value"};
  if (IsAggregateOperand(type)) return {"value", "group_by", "correlated", "quantifier"};
  return {"subquery"};
}

// Turns a code back into its keyword for messages; a code not in the table gives an empty string.
std::string NameOf(int32_t code, std::span<const Keyword> keywords) {
  for (const Keyword& k : keywords)
    if (k.code == code) return std::string(k.name);
  return {};
}

// What an operand may be, given its operator.
enum class OperandUse { kSingle, kList, kEachValue, kBound };

// A sub-query operand waiting for its condition's element id: its
// description stays in the parsed document, which outlives the read.
struct PendingSubQuery {
  // Position in the request's "conditions" array, used both to find the condition again and to
  // rebuild the JSON path.
  int condition;
  const json* request;
};

// Walks a parsed description from the top down. Query adds the requests, Request fills one and
// calls itself for the sub-queries, Condition uses the operator's arity to choose which operands
// to read, and Operand and Link complete one condition. Model objects are added as the walk goes,
// so a failure leaves a half-filled query that the caller has to discard. f_ is never cleared, so
// an instance serves for one read.
class Reader {
 public:
  explicit Reader(QNUniverse& universe) : universe_(universe) {}

  [[nodiscard]] const std::string& Error() const { return f_.Error(); }

  bool Query(const json& spec, _QNQuery& query) {
    // "name" is accepted but not read here: QNReadQueryJson needs it earlier, to construct the
    // query.
    if (!f_.KnownKeys(spec, "", {"name", "requests", "filters"})) return false;
    const json* requests = nullptr;
    if (!f_.Array(spec, "", "requests", true, requests)) return false;
    if (requests->empty()) return f_.Fail("requests", "a query needs at least one request");
    for (size_t i = 0; i < requests->size(); ++i) {
      const std::string at = At("requests", i);
      const json& r = (*requests)[i];
      if (!r.is_object()) return f_.Fail(at, "a request is an object");
      auto* request = dynamic_cast<_QNRequest*>(query.AddRequest());
      if (request == nullptr) return f_.Fail(at, "the request cannot be made");
      // Refused here because Request accepts the key for any request and could not tell the first
      // one from the others.
      if (i == 0 && r.contains("combine"))
        return f_.Fail(At(at, "combine"), "the first request combines with nothing");
      int32_t combine = kQNCombineUnion;
      if (!f_.Choice(r, at, "combine", kCombines, "combination", combine)) return false;
      // The operator sits on the later request of a pair. With requests A and B and "minus" on B,
      // B gets the minus and A gets no operator; without the key, B gets a union.
      if (i > 0) request->SetCombineOperator(combine);
      if (!Request(r, at, *request, 0)) return false;
    }
    return Filters(spec, query);
  }

 private:
  // The id of the object a reference {"class", "object"} names; 0 on failure.
  int32_t ObjectId(const json& ref, const std::string& at, std::initializer_list<std::string_view> keys) {
    std::string cls, obj;
    // The caller passes the allowed keys because a reference can share its JSON object with other
    // data: a filter adds "value", a sort adds "order", and a condition adds all its operator and
    // operand keys. This one call is therefore also the unknown-key check for those objects.
    if (!f_.KnownKeys(ref, at, keys) || !f_.String(ref, at, "class", true, cls) ||
        !f_.String(ref, at, "object", true, obj))
      return 0;
    const int32_t id = universe_.GetDictionary()->FindObjectId(cls, obj);
    if (id == 0) f_.Fail(at, "no object " + Quote(obj) + " in class " + Quote(cls));
    return id;
  }

  int32_t DataTypeOf(int32_t objectId) {
    const QNUniverseItem* item = universe_.GetDictionary()->GetObject(objectId);
    return item != nullptr ? item->GetDataType() : 0;
  }

  // Appends the ids in the order written and keeps duplicates. An absent key adds nothing and is
  // no failure; the first reference that cannot be resolved ends the read.
  bool ObjectList(const json& spec, const std::string& at, std::string_view key, std::vector<int32_t>& out) {
    const json* list = nullptr;
    if (!f_.Array(spec, at, key, false, list)) return false;
    for (size_t i = 0; list != nullptr && i < list->size(); ++i) {
      const int32_t id = ObjectId((*list)[i], At(At(at, key), i), {"class", "object"});
      if (id == 0) return false;
      out.push_back(id);
    }
    return true;
  }

  // Query filters: each an object equal to a constant, added to every select.
  bool Filters(const json& spec, _QNQuery& query) {
    const json* filters = nullptr;
    if (!f_.Array(spec, "", "filters", false, filters)) return false;
    for (size_t i = 0; filters != nullptr && i < filters->size(); ++i) {
      const std::string at = At("filters", i);
      const int32_t id = ObjectId((*filters)[i], at, {"class", "object", "value"});
      if (id == 0) return false;
      auto value = (*filters)[i].find("value");
      if (value == (*filters)[i].end()) return f_.Fail(At(at, "value"), "missing");
      std::string text, why;
      // The constant is checked against the type of the filter's own object, so the same
      // "2024-02-30" fails for a date object and passes for a character object.
      if (!ConstantText(DataTypeOf(id), *value, text, why)) return f_.Fail(At(at, "value"), why);
      // Object and value go in as a pair, and not before the constant has passed, so the n-th
      // object and the n-th value belong to the same filter.
      query.AddFilterObject(id);
      query.AddFilterValue(QNString(text));
    }
    return true;
  }

  // Fills one request, at the top level (depth 0) or nested. Names, results and sorts come first,
  // then all conditions, then the trees built from them, and last the sub-queries, which need
  // those trees. A nested request goes through the same stages completely before its parent
  // continues.
  bool Request(const json& spec, const std::string& at, _QNRequest& request, int depth) {
    // "combine" is let through without being read: Query has handled it for a top-level request,
    // and the sub-query loop below refuses it before the recursion.
    if (!f_.KnownKeys(spec, at, {"name", "combine", "distinct", "results", "conditions", "sorts"})) return false;
    std::string name;
    if (!f_.String(spec, at, "name", false, name)) return false;
    if (!name.empty()) request.SetName(name);
    bool distinct = false;
    if (!f_.Bool(spec, at, "distinct", distinct)) return false;
    // The model's flag is the opposite of the JSON key: an absent "distinct" counts as false and
    // allows duplicates.
    request.SetDuplicatesAllowed(distinct ? 0 : 1);
    std::vector<int32_t> results;
    if (!ObjectList(spec, at, "results", results)) return false;
    for (int32_t id : results) request.GetResultPart()->AddObject(id, 0);
    const json* sorts = nullptr;
    if (!f_.Array(spec, at, "sorts", false, sorts)) return false;
    for (size_t i = 0; sorts != nullptr && i < sorts->size(); ++i) {
      const std::string sat = At(At(at, "sorts"), i);
      const int32_t id = ObjectId((*sorts)[i], sat, {"class", "object", "order"});
      int32_t order = kSortAscending;
      // The id is tested first, so "order" is not looked at after a failed reference. Without an
      // order the sort is ascending.
      if (id == 0 || !f_.Choice((*sorts)[i], sat, "order", kOrders, "order", order)) return false;
      request.GetSortPart()->AddSort(id, 0)->SetOrder(order);
    }
    auto* part = dynamic_cast<_QNReqConditionPart*>(request.GetConditionPart());
    if (part == nullptr) return f_.Fail(at, "the request has no condition part");
    // Sub-queries are keyed by their condition's element id, which the
    // condition trees give: they are attached once the trees exist.
    std::vector<PendingSubQuery> subqueries;
    const json* conditions = nullptr;
    if (!f_.Array(spec, at, "conditions", false, conditions)) return false;
    for (size_t i = 0; conditions != nullptr && i < conditions->size(); ++i) {
      // One condition is added per JSON entry, before the entry is checked. This keeps the model's
      // positions equal to the array's, which the sub-query loop below relies on.
      QNReqCondition* condition = part->AddCondition();
      if (condition == nullptr) return f_.Fail(At(At(at, "conditions"), i), "the condition cannot be made");
      if (!Condition((*conditions)[i], At(At(at, "conditions"), i), *condition, static_cast<int>(i), depth, subqueries))
        return false;
    }
    // Both calls have to wait for the end of the loop, when the last condition has its link and
    // level, and must keep their order, since the second works on the items the first makes.
    part->BuildItemsFromLinks();
    part->BuildElementsFromItems();
    for (const PendingSubQuery& sub : subqueries) {
      const std::string sat = At(At(At(at, "conditions"), static_cast<size_t>(sub.condition)), "subquery");
      // The condition is fetched again by position, since the pending entry holds no pointer to
      // it.
      QNReqCondition* condition = part->GetCondition(sub.condition, kQNConditionsSaved);
      if (condition == nullptr) return f_.Fail(sat, "the sub-query's condition is missing");
      condition->CreateSubRequest();
      auto* subRequest = dynamic_cast<_QNRequest*>(condition->GetSubRequest());
      if (subRequest == nullptr) return f_.Fail(sat, "the sub-query cannot be made");
      if (sub.request->contains("combine")) return f_.Fail(At(sat, "combine"), "a sub-query combines with nothing");
      // The recursion is bounded: Operand has already refused a sub-query deeper than
      // kQNMaxSubRequestDepth, so no such entry reaches the list. The nested request keeps its own
      // pending list, separate from this one.
      if (!Request(*sub.request, sat, *subRequest, depth + 1)) return false;
      // The operand names its sub-request, as the query panel gives it.
      QNStringList path;
      path.Append(subRequest->LabelPath());
      // Slot 0 is always right here: the two-operand form allows constants, prompts and objects,
      // so a sub-query can come only from the single operand of a condition.
      if (!condition->SetOperandValues(path, 0)) return f_.Fail(sat, "the sub-query's operand cannot be set");
    }
    return true;
  }

  // Reads one of two forms: a predefined condition, named under "condition" and taking nothing but
  // a link and a level, or an object with an operator and its operands. Sub-queries are not built
  // here but added to subqueries for Request to finish.
  bool Condition(const json& c, const std::string& at, QNReqCondition& condition, int index, int depth,
                 std::vector<PendingSubQuery>& subqueries) {
    if (!c.is_object()) return f_.Fail(at, "a condition is an object");
    // The presence of this key alone picks the form, so mixing it with "operator" or "values"
    // fails as an unknown key.
    if (c.contains("condition")) {
      if (!f_.KnownKeys(c, at, {"condition", "link", "level"})) return false;
      const std::string rat = At(at, "condition");
      std::string cls, name;
      const json& ref = c["condition"];
      if (!f_.KnownKeys(ref, rat, {"class", "name"}) || !f_.String(ref, rat, "class", true, cls) ||
          !f_.String(ref, rat, "name", true, name))
        return false;
      const int32_t id = universe_.GetDictionary()->FindConditionId(cls, name);
      if (id == 0) return f_.Fail(rat, "no predefined condition " + Quote(name) + " in class " + Quote(cls));
      // The second argument tells the two kinds of id apart: 1 for a predefined condition here, 0
      // for an object below.
      condition.SetObjectId(id, 1);
      return Link(c, at, condition, index);
    }
    const int32_t id = ObjectId(c, at,
                                {"class", "object", "operator", "link", "level", "operand", "values", "value",
                                 "group_by", "correlated", "quantifier", "subquery", "operands"});
    if (id == 0) return false;
    condition.SetObjectId(id, 0);
    int32_t op = kQNOpEqual;
    if (!f_.Choice(c, at, "operator", kOperators, "operator", op)) return false;
    condition.SetOperator(op);
    uint16_t count = 0;
    int isList = 0;
    // The count decides where operands may stand: with 0 nowhere, with 1 directly on the
    // condition, with 2 in the "operands" array. isList matters for a count of 1 and says whether
    // several constants are allowed.
    condition.GetOperatorArity(op, count, isList);
    const std::string opName = NameOf(op, kOperators);
    const bool listed = c.contains("operands");
    if (count != 2 && listed)
      return f_.Fail(At(at, "operands"), "only BETWEEN and NOT_BETWEEN take \"operands\"");
    if (count != 1) {
      // The operator takes no operand on the condition itself.
      if (c.contains("operand")) return f_.Fail(At(at, "operand"), opName + " takes no such operand");
      // The key check above accepts the operand keys for every operator. Without this loop, a
      // "values" beside an operator that takes none would be dropped without a word.
      for (std::string_view key : kOperandKeys)
        if (c.contains(key)) return f_.Fail(At(at, key), opName + " takes no such operand");
    }
    if (count == 0) return Link(c, at, condition, index);
    if (count == 2) {
      const json* operands = nullptr;
      if (!f_.Array(c, at, "operands", true, operands)) return false;
      if (operands->size() != 2)
        return f_.Fail(At(at, "operands"), opName + " takes two operands, not " + std::to_string(operands->size()));
      // The position in the array becomes the operand slot, so the order written is the order
      // kept. Both bounds are checked against the type of the condition's object, and one may be a
      // constant while the other is a prompt or an object.
      for (size_t k = 0; k < 2; ++k) {
        const std::string oat = At(At(at, "operands"), k);
        if (!f_.KnownKeys((*operands)[k], oat, {"operand", "values", "value"})) return false;
        if (!Operand((*operands)[k], oat, condition, static_cast<int>(k), OperandUse::kBound, id, index, depth,
                     subqueries))
          return false;
      }
      return Link(c, at, condition, index);
    }
    // A list operator other than EACH_VALUE may still take any operand kind; kList just lifts the
    // limit of one constant.
    const OperandUse use = !isList ? OperandUse::kSingle : op == kQNOpEachValue ? OperandUse::kEachValue
                                                                                : OperandUse::kList;
    // The operand is read before the link, so when both are wrong the message names the operand.
    return Operand(c, at, condition, 0, use, id, index, depth, subqueries) && Link(c, at, condition, index);
  }

  // The link to the condition before and its bracket level. The first
  // condition has none: the query model marks it with kQNLinkNone, level 0.
  bool Link(const json& c, const std::string& at, QNReqCondition& condition, int index) {
    int32_t link = kQNLinkAnd;
    int64_t level = 0;
    if (!f_.Choice(c, at, "link", kLinks, "link", link) || !f_.Int(c, at, "level", 0, kMaxConditionLevel, level))
      return false;
    if (index == 0) {
      // An explicit "and" on the first condition passes and has no effect, because it cannot be
      // told from the default. An "or" is refused, since it would be lost.
      if (link == kQNLinkOr) return f_.Fail(At(at, "link"), "the first condition has no condition before it");
      if (level != 0) return f_.Fail(At(at, "level"), "the first condition has no link, hence no level");
      condition.SetLink(kQNLinkNone);
      condition.SetLevel(0);
      return true;
    }
    condition.SetLink(link);
    // Int has held the level to 0..kMaxConditionLevel, so narrowing to 16 bits loses nothing.
    condition.SetLevel(static_cast<int16_t>(level));
    return true;
  }

  // Fills the operand in the given slot. use narrows the operand kinds and the number of constants
  // allowed, and objectId is the condition's object, whose data type the constants must fit. For a
  // sub-query, index and depth serve to queue it and to limit the nesting.
  bool Operand(const json& o, const std::string& at, QNReqCondition& condition, int slot, OperandUse use,
               int32_t objectId, int index, int depth, std::vector<PendingSubQuery>& subqueries) {
    std::span<const Keyword> kinds = kOperands;
    if (use == OperandUse::kBound) kinds = kBoundOperands;
    if (use == OperandUse::kEachValue) kinds = kEachValueOperands;
    int32_t type = kQNOperandConstant;
    if (!f_.Choice(o, at, "operand", kinds, "operand", type)) return false;
    const std::vector<std::string_view> keys = KeysOf(type);
    // An absent "operand" means constant, so a condition with "subquery" but no "operand" fails
    // here, as a key that a constant operand does not take.
    for (std::string_view key : kOperandKeys)
      if (o.contains(key) && std::find(keys.begin(), keys.end(), key) == keys.end())
        return f_.Fail(At(at, key), "not an operand key of a " + NameOf(type, kOperands) + " operand");
    condition.SetOperandType(type, slot);
    // Fetched after the type is set, so the pointer does not depend on what setting the type does
    // to the operand in that slot.
    auto* operand = dynamic_cast<_QNReqConditionOperand*>(condition.GetOperand(slot));
    if (operand == nullptr) return f_.Fail(at, "the operand cannot be made");
    // Without this, the empty value would stay in front of the ones added below, and a list of two
    // constants would hold three values.
    operand->RemoveAllValues();  // a new operand holds one empty value
    if (type == kQNOperandObject || IsAggregateOperand(type)) {
      if (!o.contains("value")) return f_.Fail(At(at, "value"), "missing: the object the operand takes");
      const int32_t ref = ObjectId(o["value"], At(at, "value"), {"class", "object"});
      if (ref == 0) return false;
      // An object operand is kept as its id in text form, in the same value list that holds
      // constants; the operand type set above tells them apart.
      operand->AddValue(QNString::FromLong(ref));
      if (type == kQNOperandObject) return true;
      std::vector<int32_t> groupBy, correlated;
      // Both lists are resolved before anything is added to the operand, so a bad reference in
      // "correlated" is reported with no group object added.
      if (!ObjectList(o, at, "group_by", groupBy) || !ObjectList(o, at, "correlated", correlated)) return false;
      for (int32_t g : groupBy) operand->AddGroupByObject(g);
      for (int32_t g : correlated) operand->AddCorrelationObject(g);
      int32_t quantifier = kQuantifierNone;
      if (!f_.Choice(o, at, "quantifier", kQuantifiers, "quantifier", quantifier)) return false;
      operand->SetQuantifier(quantifier);
      return true;
    }
    if (IsSubQueryOperand(type)) {
      auto sub = o.find("subquery");
      if (sub == o.end()) return f_.Fail(At(at, "subquery"), "missing: the nested request");
      if (!sub->is_object()) return f_.Fail(At(at, "subquery"), "a sub-query is a request object");
      // depth belongs to the request holding the condition. A sub-query of a top-level request is
      // therefore level 1, and one at exactly kQNMaxSubRequestDepth is still accepted.
      if (depth + 1 > kQNMaxSubRequestDepth)
        return f_.Fail(At(at, "subquery"),
                       "sub-queries nested deeper than " + std::to_string(kQNMaxSubRequestDepth) + " levels");
      // Stores the address of the description inside the parsed document, so that document must
      // not change before Request has worked through the list. Until then the operand has a type
      // but no value.
      subqueries.push_back({index, &*sub});
      return true;
    }
    const json* values = nullptr;
    // Constants and prompts are the kinds that get this far; the others have returned above.
    if (!f_.Array(o, at, "values", true, values)) return false;
    const std::string vat = At(at, "values");
    if (type == kQNOperandPrompt) {
      // A prompt keeps to one value even under a list operator, where constants may be many.
      if (values->size() != 1 || !(*values)[0].is_string())
        return f_.Fail(vat, "a prompt takes one value: its question");
      const std::string& question = (*values)[0].get_ref<const std::string&>();
      if (question.empty() || question.find('\0') != std::string::npos)
        return f_.Fail(At(vat, size_t{0}), "a prompt's question is a non-empty text without NUL characters");
      operand->AddValue(QNString(question));
      return true;
    }
    const bool many = use == OperandUse::kList || use == OperandUse::kEachValue;
    // An empty list is refused here because the loop below would accept it and leave the operand
    // without a value.
    if (many && values->empty()) return f_.Fail(vat, "expected at least one constant");
    // Three constants are all added for a list operator; for a single operand or a bound they fail
    // with "expected one constant, not 3".
    if (!many && values->size() != 1)
      return f_.Fail(vat, "expected one constant, not " + std::to_string(values->size()));
    for (size_t k = 0; k < values->size(); ++k) {
      std::string text, why;
      // Checked one by one, so the path names the exact entry: a bad third constant is reported at
      // values[2].
      if (!ConstantText(DataTypeOf(objectId), (*values)[k], text, why)) return f_.Fail(At(vat, k), why);
      operand->AddValue(QNString(text));
    }
    return true;
  }

  QNUniverse& universe_;
  Fields f_;
};

}  // namespace

// Runs in stages that each assume the one before: nesting check, parse, shape check, name, then
// the walk. Text that is no description at all gives the syntax code, while a problem found inside
// a description gives the invalid code.
QNSuccess QNReadQueryJson(std::string_view text, QNUniverse& universe, std::unique_ptr<_QNQuery>& out,
                          std::string& error) {
  // Has to come before the parse, as it bounds the depth of the document that is built and later
  // destroyed.
  if (NestedDeeperThan(text, kMaxJsonDepth)) {
    error = "JSON nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
    return QNSuccess::Fail(kQNQueryJsonSyntax);
  }
  try {
    json spec;
    try {
      spec = json::parse(text.begin(), text.end());
    } catch (const json::exception& e) {
      // The library's message names the byte where parsing stopped (or the
      // number too large for a double).
      error = std::string("not valid JSON: ") + e.what();
      return QNSuccess::Fail(kQNQueryJsonSyntax);
    }
    // A missing "requests" is caught here and counts as a syntax failure; one of the wrong type
    // passes and is refused by the reader as invalid.
    if (!spec.is_object() || !spec.contains("requests")) {
      error = "not a query description: an object with \"requests\" (see docs/query-format.md)";
      return QNSuccess::Fail(kQNQueryJsonSyntax);
    }
    // String leaves its output alone when the key is absent, so "Query" is the name of an unnamed
    // query. An empty "name" is an error, not a request for the default.
    std::string name = "Query";
    Fields names;
    if (!names.String(spec, "", "name", false, name)) {
      error = names.Error();
      return QNSuccess::Fail(kQNQueryJsonInvalid);
    }
    Reader reader(universe);
    // Built in a local pointer, so any failure or exception during the walk destroys the partial
    // query and leaves out untouched.
    auto query = std::make_unique<_QNQuery>(QNString(name), &universe);
    if (!reader.Query(spec, *query)) {
      error = reader.Error();
      return QNSuccess::Fail(kQNQueryJsonInvalid);
    }
    // The one place where out changes; a query it held before is released here.
    out = std::move(query);
    return QNSuccess::Ok();
  } catch (const std::exception& e) {
    // Every value is type-checked before it is read; this is the library's
    // edge for what may still throw (an allocation).
    error = std::string("cannot read the query: ") + e.what();
    return QNSuccess::Fail(kQNQueryJsonInvalid);
  }
}

QNSuccess QNReadQueryJsonFile(const std::string& path, QNUniverse& universe, std::unique_ptr<_QNQuery>& out,
                              std::string& error) {
  // Binary mode keeps the bytes as they are in the file, so the byte position in a parse error
  // matches it on every platform.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  // An empty file sets the fail state on text, not on in. It therefore passes the test below and
  // is reported as invalid JSON, not as unreadable.
  if (in) text << in.rdbuf();
  if (!in) {
    error = "cannot read " + path;
    return QNSuccess::Fail(kQNQueryJsonUnreadable);
  }
  // The view refers to the buffer inside text, which lives until the call has returned; the query
  // copies what it needs through the parsed document.
  return QNReadQueryJson(text.view(), universe, out, error);
}
