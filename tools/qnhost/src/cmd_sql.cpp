// qnhost sql UNIVERSE.json QUERY.json [--profile NAME] [--trace]: reads a
// query description (docs/query-format.md), turns it into the query model's
// objects, generates its SQL and prints the SQL of each request (with
// --trace, the generation trace). The reader and the generation are shared
// with qnhost run (QNHostLoadAndGenerate below).
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "commands.h"
#include "generation.h"
#include "groundlib/bytestream.h"
#include "query/condition.h"
#include "query/condition_part.h"
#include "query/request.h"
#include "utilkit/batchmode.h"

using json = nlohmann::json;

namespace {

struct Reader {
  QNUniverse& universe;
  std::string error;

  int32_t ObjectId(const json& ref, const char* what) {
    if (!ref.is_object() || !ref.contains("class") || !ref.contains("object")) {
      error = std::string(what) + ": needs \"class\" and \"object\"";
      return 0;
    }
    const std::string cls = ref["class"].get<std::string>();
    const std::string obj = ref["object"].get<std::string>();
    const int32_t id = universe.GetDictionary()->FindObjectId(cls, obj);
    if (id == 0) error = std::string(what) + ": no object \"" + obj + "\" in class \"" + cls + "\"";
    return id;
  }

  static int32_t Operator(const std::string& name) {
    static const char* const kNames[] = {"",       "EQUAL",   "DIFF",        "STRICT_SUP", "SUP",  "STRICT_INF",
                                         "INF",    "BETWEEN", "NOT_BETWEEN", "IN_LIST",    "NOT_IN_LIST",
                                         "NULL",   "NOT_NULL", "MATCH",      "NOT_MATCH",  "EACH_VALUE",
                                         "EXCEPT"};
    for (int32_t i = 1; i <= 16; ++i)
      if (name == kNames[i]) return i;
    return 0;
  }

  static int32_t OperandType(const std::string& name) {
    static const std::pair<const char*, int32_t> kTypes[] = {
        {"constant", 1}, {"prompt", 2}, {"object", 3}, {"all", 5}, {"any", 6}, {"subquery", 7},
        {"sum", 8},      {"min", 9},    {"max", 10},   {"avg", 11}, {"count", 12}, {"count_distinct", 13},
        {"aggregate", 14}};
    for (const auto& [n, t] : kTypes)
      if (name == n) return t;
    return 0;
  }

  bool Request(const json& spec, _QNRequest& request) {
    if (spec.contains("name")) request.SetName(spec["name"].get<std::string>());
    request.SetDuplicatesAllowed(spec.value("distinct", false) ? 0 : 1);
    for (const json& ref : spec.value("results", json::array())) {
      const int32_t id = ObjectId(ref, "results");
      if (id == 0) return false;
      request.GetResultPart()->AddObject(id, 0);
    }
    for (const json& sort : spec.value("sorts", json::array())) {
      const int32_t id = ObjectId(sort, "sorts");
      if (id == 0) return false;
      request.GetSortPart()->AddSort(id, 0)->SetOrder(sort.value("order", "asc") == "desc" ? 2 : 1);
    }
    auto* part = dynamic_cast<_QNReqConditionPart*>(request.GetConditionPart());
    // Sub-queries are keyed by their condition's element id, which the
    // condition trees give: they are attached once the trees exist.
    std::vector<std::pair<int, const json*>> subqueries;
    int index = 0;
    for (const json& c : spec.value("conditions", json::array())) {
      QNReqCondition* condition = part->AddCondition();
      if (c.contains("condition")) {
        const json& ref = c["condition"];
        const int32_t id = universe.GetDictionary()->FindConditionId(ref.value("class", ""), ref.value("name", ""));
        if (id == 0) {
          error = "conditions: no predefined condition \"" + ref.value("name", "") + "\"";
          return false;
        }
        condition->SetObjectId(id, 1);
      } else {
        const int32_t id = ObjectId(c, "conditions");
        if (id == 0) return false;
        condition->SetObjectId(id, 0);
        const int32_t op = Operator(c.value("operator", "EQUAL"));
        if (op == 0) {
          error = "conditions: unknown operator \"" + c.value("operator", "") + "\"";
          return false;
        }
        condition->SetOperator(op);
        const json operands = c.contains("operands") ? c["operands"] : json::array({c});
        for (size_t k = 0; k < operands.size() && static_cast<int>(k) < condition->GetOperandCount(); ++k) {
          const json& o = operands[k];
          const int32_t type = OperandType(o.value("operand", "constant"));
          if (type == 0) {
            error = "conditions: unknown operand \"" + o.value("operand", "") + "\"";
            return false;
          }
          condition->SetOperandType(type, static_cast<int>(k));
          auto* operand = dynamic_cast<_QNReqConditionOperand*>(condition->GetOperand(static_cast<int>(k)));
          operand->RemoveAllValues();  // a new operand holds one empty value
          if (type == 3 || (type >= 8 && type <= 14)) {
            const int32_t ref = ObjectId(o.value("value", json::object()), "conditions.value");
            if (ref == 0) return false;
            operand->AddValue(QNString::FromLong(ref));
            for (const json& g : o.value("group_by", json::array())) {
              const int32_t gid = ObjectId(g, "group_by");
              if (gid == 0) return false;
              operand->AddGroupByObject(gid);
            }
            for (const json& g : o.value("correlated", json::array())) {
              const int32_t gid = ObjectId(g, "correlated");
              if (gid == 0) return false;
              operand->AddCorrelationObject(gid);
            }
            const std::string q = o.value("quantifier", "");
            operand->SetQuantifier(q == "all" ? 1 : q == "any" ? 2 : 0);
          } else if (type >= 5 && type <= 7) {
            if (!o.contains("subquery")) {
              error = "conditions: a sub-query operand needs \"subquery\"";
              return false;
            }
            subqueries.emplace_back(index, &o["subquery"]);
          } else {
            for (const json& v : o.value("values", json::array())) {
              operand->AddValue(v.is_string() ? v.get<std::string>() : v.dump());
            }
          }
        }
      }
      condition->SetLink(c.value("link", "and") == "or" ? kQNLinkOr : kQNLinkAnd);
      condition->SetLevel(static_cast<int16_t>(c.value("level", 0)));
      ++index;
    }
    part->BuildItemsFromLinks();
    part->BuildElementsFromItems();
    for (const auto& [at, sub] : subqueries) {
      QNReqCondition* condition = part->GetCondition(at, kQNConditionsSaved);
      condition->CreateSubRequest();
      auto* subRequest = dynamic_cast<_QNRequest*>(condition->GetSubRequest());
      if (subRequest == nullptr || !Request(*sub, *subRequest)) {
        if (error.empty()) error = "conditions: the sub-query cannot be made";
        return false;
      }
    }
    return true;
  }
};

bool ReadFile(const char* path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  out = text.str();
  return true;
}

}  // namespace

// Loads the universe and the query and generates the SQL, in batch mode (no
// question: several fitting contexts answer -2002). Prints what went wrong
// on standard error and answers false.
bool QNHostLoadAndGenerate(const char* command, const char* universePath, const char* queryPath,
                           const char* profile, QNHostGeneration& out) {
  QNUniverseLoadOptions options;
  if (profile != nullptr) options.profile = profile;
  QNString error;
  if (QNFileUniverse::FromFile(universePath, options, out.universe, error).IsFailure()) {
    std::fprintf(stderr, "qnhost %s: %s\n", command, error.c_str());
    return false;
  }
  std::string text;
  if (!ReadFile(queryPath, text)) {
    std::fprintf(stderr, "qnhost %s: cannot read %s\n", command, queryPath);
    return false;
  }
  json spec = json::parse(text, nullptr, false);
  if (spec.is_discarded() || !spec.is_object() || !spec.contains("requests") || !spec["requests"].is_array() ||
      spec["requests"].empty()) {
    std::fprintf(stderr, "qnhost %s: %s is not a query description (see docs/query-format.md)\n", command, queryPath);
    return false;
  }
  out.query = std::make_unique<_QNQuery>(QNString(spec.value("name", "Query")), out.universe.get());
  Reader reader{*out.universe, {}};
  try {
    bool first = true;
    for (const json& r : spec["requests"]) {
      auto* request = dynamic_cast<_QNRequest*>(out.query->AddRequest());
      if (!first) {
        const std::string combine = r.value("combine", "union");
        request->SetCombineOperator(combine == "minus"       ? kQNCombineMinus
                                    : combine == "intersect" ? kQNCombineIntersection
                                                             : kQNCombineUnion);
      }
      first = false;
      if (!reader.Request(r, *request)) {
        std::fprintf(stderr, "qnhost %s: %s: %s\n", command, queryPath, reader.error.c_str());
        return false;
      }
    }
  } catch (const json::exception& e) {
    std::fprintf(stderr, "qnhost %s: %s: %s\n", command, queryPath, e.what());
    return false;
  }
  out.generator = std::make_unique<_QNSqlGenerator>(out.query.get());
  QNBatchModeScope batch(true);
  if (!out.generator->Generate(nullptr, nullptr)) {
    std::fprintf(stderr, "qnhost %s: generation failed with error %d\n", command, out.generator->GetLastError());
    return false;
  }
  return true;
}

// The statements of a tree: one per leaf of its JOIN and SYNCHRO nodes
// (their results are combined by the data provider), else the root's.
void QNHostCollectStatements(_QNGenSelect& node, std::vector<QNString>& out) {
  if (node.GetChildCount() == 0) {
    out.push_back(node.GetSQL());
    return;
  }
  for (int i = 0; i < node.GetChildCount(); ++i) QNHostCollectStatements(*node.GetChild(i), out);
}

bool QNHostParseQueryArgs(std::span<char*> args, bool allowTrace, QNHostQueryArgs& out) {
  const char* paths[2] = {nullptr, nullptr};
  size_t n = 0;
  for (size_t i = 0; i < args.size(); ++i) {
    if (allowTrace && std::strcmp(args[i], "--trace") == 0) {
      out.trace = true;
    } else if (std::strcmp(args[i], "--profile") == 0 && i + 1 < args.size()) {
      out.profile = args[++i];
    } else if (n < 2) {
      paths[n++] = args[i];
    } else {
      return false;
    }
  }
  out.universe = paths[0];
  out.query = paths[1];
  return n == 2;
}

namespace {

int RunSql(std::span<char*> args) {
  QNHostQueryArgs a;
  if (!QNHostParseQueryArgs(args, true, a)) {
    std::fprintf(stderr, "usage: qnhost sql UNIVERSE.json QUERY.json [--profile NAME] [--trace]\n");
    return 2;
  }
  QNHostGeneration generation;
  if (!QNHostLoadAndGenerate("sql", a.universe, a.query, a.profile, generation)) return 1;
  if (a.trace) {
    QNMemoryStream stream;
    (void)generation.generator->DumpTrace(stream);
    std::fwrite(stream.Bytes().data(), 1, stream.Bytes().size(), stdout);
    return 0;
  }
  std::vector<QNString> statements;
  QNHostCollectStatements(*generation.generator->GetSelectTree(), statements);
  for (size_t i = 0; i < statements.size(); ++i) {
    if (statements.size() > 1) std::printf("-- statement %zu\n", i + 1);
    std::fputs(statements[i].c_str(), stdout);
  }
  return 0;
}

const QNHostCommandRegistrar kRegistrar({"sql", "print the SQL generated for a query over a universe", RunSql});

}  // namespace
