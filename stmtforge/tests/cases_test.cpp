// The generator's case files (cases/README.md) run as tests: one test per
// file generates its query under each profile it names and compares the
// error code, the SQL, the statements, the tree's shape, the trace and the
// questions asked with the file; files with a run section also run the SQL
// on SQLite and PostgreSQL and compare the rows. A failure names the case
// file and the line of the first expected value that differs.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "case_databases.h"
#include "case_file.h"
#include "groundlib/bytestream.h"
#include "query/query.h"
#include "queryjson/query_reader.h"
#include "stmtforge/sql_generator.h"
#include "testkit/postgres.h"
#include "universe_json/file_universe.h"
#include "utilkit/batchmode.h"

namespace {

namespace fs = std::filesystem;
using stmtforge_cases::CaseFile;
using stmtforge_cases::json;

fs::path TestFolder() { return fs::path(QN_TEST_SOURCE_DIR_VALUE); }
fs::path SourceRoot() { return TestFolder().parent_path().parent_path(); }
fs::path CaseFolder() { return TestFolder() / "cases"; }

// The answers a case gives to the generator's questions, and how often
// each was asked. The callbacks are plain functions, hence one global.
struct Answers {
  bool allContexts = false;
  std::vector<std::string> contexts;  // by name, in the order chosen
  int contextsAsked = 0;
  int32_t cartesian = 0;  // 1 accepts the product
  int cartesianAsked = 0;
};
Answers g_answers;

QNPtrList<QNUniverseContext>* AnswerContexts(int32_t, int32_t, QNPtrList<QNUniverseContext>* candidates,
                                             const QNString*) {
  ++g_answers.contextsAsked;
  auto* chosen = new QNPtrList<QNUniverseContext>();  // the generator takes it
  if (g_answers.allContexts) {
    for (QNUniverseContext* c : *candidates) chosen->Append(c);
    return chosen;
  }
  constexpr int32_t kNameForm = 1;
  for (const std::string& name : g_answers.contexts)
    for (QNUniverseContext* c : *candidates)
      if (c->GetName(kNameForm).str() == name) chosen->Append(c);
  return chosen;
}

int32_t AnswerCartesian(int32_t) {
  ++g_answers.cartesianAsked;
  return g_answers.cartesian;
}

struct Generation {
  std::unique_ptr<QNFileUniverse> universe;
  std::unique_ptr<_QNQuery> query;
  std::unique_ptr<_QNSqlGenerator> generator;
  int result = 0;
};

#define CASE_FAILURE(c, pointer) ADD_FAILURE_AT((c).path.c_str(), (c).LineOf(pointer))

// Loads the universe under profile, reads the query, applies the reload
// patch and generates with the case's answers. False (the failure added)
// when the case cannot be set up.
bool Generate(const CaseFile& c, const std::string& profile, Generation& g) {
  QNUniverseLoadOptions options;
  options.profile = QNString(profile);
  QNString error;
  if (!QNFileUniverse::FromText(c.universe.dump(), options, g.universe, error)) {
    CASE_FAILURE(c, "/universe") << "the universe does not load: " << error.str();
    return false;
  }
  std::string readError;
  if (!QNReadQueryJson(c.doc["query"].dump(), *g.universe, g.query, readError)) {
    CASE_FAILURE(c, "/query") << "the query cannot be read: " << readError;
    return false;
  }
  const json generate = c.doc.value("generate", json::object());
  if (generate.contains("reload_patch")) {
    // The universe changes under a query already read: items it uses go away.
    json changed;
    try {
      changed = c.universe.patch(generate["reload_patch"]);
    } catch (const json::exception& e) {
      CASE_FAILURE(c, "/generate/reload_patch") << e.what();
      return false;
    }
    if (!g.universe->Reload(changed.dump(), options, error)) {
      CASE_FAILURE(c, "/generate/reload_patch") << "the changed universe does not load: " << error.str();
      return false;
    }
  }
  g_answers = {};
  QNContextCallback contextCallback = nullptr;
  if (generate.contains("contexts")) {
    const json& contexts = generate["contexts"];
    contextCallback = AnswerContexts;
    if (contexts == "all") {
      g_answers.allContexts = true;
    } else if (contexts.is_array()) {
      for (const json& name : contexts) g_answers.contexts.push_back(name.get<std::string>());
    } else {
      CASE_FAILURE(c, "/generate/contexts") << "contexts: \"all\" or a list of context names";
      return false;
    }
  }
  QNCartesianCallback cartesianCallback = nullptr;
  if (generate.contains("cartesian")) {
    const std::string answer = generate["cartesian"].get<std::string>();
    if (answer != "accept" && answer != "decline") {
      CASE_FAILURE(c, "/generate/cartesian") << "cartesian: \"accept\" or \"decline\"";
      return false;
    }
    g_answers.cartesian = answer == "accept" ? 1 : 0;
    cartesianCallback = AnswerCartesian;
  }
  g.generator = std::make_unique<_QNSqlGenerator>(g.query.get());
  if (generate.contains("cartesian_policy")) g.generator->SetCartesianPolicy(generate["cartesian_policy"].get<int32_t>());
  if (generate.value("read31", false)) g.generator->SetRead31Mode(1);
  QNBatchModeScope batch(generate.value("batch", false));
  g.result = g.generator->Generate(contextCallback, cartesianCallback);
  return true;
}

// The select tree as text: SELECT for a leaf, a node's kind with its
// members in parentheses; a node the query's own requests combine is
// marked [user].
std::string Shape(const _QNGenSelect& node) {
  static const char* const kKinds[] = {"SELECT", "UNION", "MINUS", "INTERSECT", "JOIN", "SYNCHRO"};
  const int32_t kind = node.GetCombineKind();
  std::string out = kind >= 0 && kind <= kQNSelectSynchro ? kKinds[kind] : "KIND" + std::to_string(kind);
  if (node.GetChildCount() == 0) return out;
  if (node.IsUserCombined()) out += "[user]";
  out += "(";
  for (int i = 0; i < node.GetChildCount(); ++i) out += (i > 0 ? ", " : "") + Shape(*node.GetChild(i));
  return out + ")";
}

std::string StatusName(int32_t status) {
  switch (status) {
    case kQNGenNew: return "new";
    case kQNGenAmbiguousContext: return "ambiguous_context";
    case kQNGenCartesian: return "cartesian";
    case kQNGenFailed: return "failed";
    case kQNGenDone: return "done";
    default: return std::to_string(status);
  }
}

void CollectStatements(_QNGenSelect& node, std::vector<std::string>& out) {
  if (node.GetChildCount() == 0) {
    out.push_back(node.GetSQL().str());
    return;
  }
  for (int i = 0; i < node.GetChildCount(); ++i) CollectStatements(*node.GetChild(i), out);
}

void ExpectText(const CaseFile& c, const std::string& what, const json& expected, const std::string& pointer,
                std::string_view actual) {
  const auto difference = stmtforge_cases::FirstDifference(stmtforge_cases::ExpectedText(expected), actual);
  if (!difference) return;
  CASE_FAILURE(c, stmtforge_cases::LinePointer(expected, pointer, difference->line))
      << what << " differs at line " << difference->line + 1 << ":\n  expected "
      << stmtforge_cases::Visible(difference->expected) << "\n  actual   "
      << stmtforge_cases::Visible(difference->actual) << "\nwhole text generated, in the case file's form:\n"
      << stmtforge_cases::CaseForm(actual).dump(2);
}

// One expectation set: the keys of /expect, those of the profile's own
// section taking their place.
class Expectations {
 public:
  Expectations(const CaseFile& c, const std::string& pointer) : c_(c), pointer_(pointer) {}
  // The value of key and its pointer; nullptr when neither section has it.
  const json* Find(const std::string& key, std::string& at) const {
    for (const std::string& section : {pointer_, std::string("/expect")}) {
      const json::json_pointer p(section);
      if (c_.doc.contains(p) && c_.doc[p].contains(key)) {
        at = section + "/" + key;
        return &c_.doc[p][key];
      }
    }
    return nullptr;
  }

 private:
  const CaseFile& c_;
  std::string pointer_;
};

void CheckCount(const CaseFile& c, const Expectations& e, const std::string& key, int64_t actual) {
  std::string at;
  if (const json* want = e.Find(key, at); want != nullptr && want->get<int64_t>() != actual)
    CASE_FAILURE(c, at) << key << ": expected " << want->get<int64_t>() << ", actual " << actual;
}

void CheckGeneration(const CaseFile& c, const std::string& pointer, Generation& g) {
  const Expectations e(c, pointer);
  std::string at = pointer;
  const json* error = e.Find("error", at);
  const int16_t wantError = error != nullptr ? error->get<int16_t>() : 0;
  _QNSqlGenerator& generator = *g.generator;
  _QNGenSelect* tree = generator.GetSelectTree();
  if (generator.GetLastError() != wantError || g.result != (wantError == 0 ? 1 : 0)) {
    CASE_FAILURE(c, at) << "expected " << (wantError == 0 ? "success" : "error " + std::to_string(wantError))
                        << ", the generation answered " << g.result << " with error " << generator.GetLastError();
    if (tree != nullptr) ADD_FAILURE() << "SQL generated:\n" << stmtforge_cases::CaseForm(tree->GetSQL().str()).dump(2);
    return;
  }
  if (const json* status = e.Find("status", at); status != nullptr && status->get<std::string>() != StatusName(generator.GetStatus()))
    CASE_FAILURE(c, at) << "status: expected " << status->get<std::string>() << ", actual "
                        << StatusName(generator.GetStatus());
  CheckCount(c, e, "contexts_asked", g_answers.contextsAsked);
  CheckCount(c, e, "cartesian_asked", g_answers.cartesianAsked);
  CheckCount(c, e, "cartesian_policy", generator.GetCartesianPolicy());
  if (wantError != 0) {
    // A failed generation leaves nothing behind that a caller could run.
    if (tree != nullptr) CASE_FAILURE(c, at) << "a failed generation kept a select tree";
    return;
  }
  if (tree == nullptr) {
    CASE_FAILURE(c, pointer) << "the generation succeeded without a select tree";
    return;
  }
  if (const json* sql = e.Find("sql", at)) ExpectText(c, "the SQL", *sql, at, tree->GetSQL().str());
  if (const json* statements = e.Find("statements", at)) {
    std::vector<std::string> actual;
    CollectStatements(*tree, actual);
    if (actual.size() != statements->size())
      CASE_FAILURE(c, at) << "expected " << statements->size() << " statements, generated " << actual.size();
    for (size_t i = 0; i < std::min(actual.size(), statements->size()); ++i)
      ExpectText(c, "statement " + std::to_string(i + 1), (*statements)[i], at + "/" + std::to_string(i), actual[i]);
  }
  if (const json* shape = e.Find("tree", at); shape != nullptr && shape->get<std::string>() != Shape(*tree))
    CASE_FAILURE(c, at) << "tree: expected " << shape->get<std::string>() << ", generated " << Shape(*tree);
  CheckCount(c, e, "columns", tree->GetColumnCount());
  if (const json* trace = e.Find("trace", at)) {
    QNMemoryStream stream;
    if (!generator.DumpTrace(stream)) {
      CASE_FAILURE(c, at) << "the trace cannot be written";
    } else {
      const std::vector<uint8_t> bytes = stream.Bytes();
      ExpectText(c, "the trace", *trace, at, std::string(bytes.begin(), bytes.end()));
    }
  }
}

std::string CaseName(const testing::TestParamInfo<fs::path>& info) {
  std::string name = info.param.stem().string();
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
}

std::vector<fs::path> AllCases() { return stmtforge_cases::FindCaseFiles(CaseFolder()); }

// The cases whose run section names engine. A file that does not parse is
// left to the generation test, which reports it.
std::vector<fs::path> CasesRunOn(const std::string& engine) {
  std::vector<fs::path> out;
  for (const fs::path& path : AllCases()) {
    CaseFile c;
    std::string ignored;
    if (!stmtforge_cases::LoadCaseFile(path, SourceRoot(), c, ignored)) continue;
    for (const std::string& e : c.Engines())
      if (e == engine) out.push_back(path);
  }
  return out;
}

class Cases : public testing::TestWithParam<fs::path> {
 protected:
  // Reads the case; false (the failure added) when it cannot be used.
  bool Load(CaseFile& c) {
    std::string error;
    if (stmtforge_cases::LoadCaseFile(GetParam(), SourceRoot(), c, error)) return true;
    ADD_FAILURE_AT(GetParam().c_str(), 1) << error;
    return false;
  }
};

TEST_P(Cases, GenerateAsTheFileExpects) {
  CaseFile c;
  if (!Load(c)) return;
  try {
    for (const auto& [profile, pointer] : c.ExpectationPointers()) {
      SCOPED_TRACE(profile.empty() ? std::string("default profile") : "profile " + profile);
      Generation g;
      if (Generate(c, profile, g)) CheckGeneration(c, pointer, g);
    }
  } catch (const json::exception& e) {
    ADD_FAILURE_AT(c.path.c_str(), 1) << "a value of the wrong type: " << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(Generation, Cases, testing::ValuesIn(AllCases()), CaseName);

// Runs the case's SQL, generated under the engine's profile, and the
// expectation's rows on runner.
void CheckRows(const CaseFile& c, const std::string& engine, stmtforge_cases::RowRunner& runner) {
  const bool profiled = c.universe.contains("profiles") && c.universe["profiles"].contains(engine);
  Generation g;
  if (!Generate(c, profiled ? engine : "", g)) return;
  _QNGenSelect* tree = g.generator->GetSelectTree();
  if (g.result != 1 || tree == nullptr) {
    CASE_FAILURE(c, "/run") << "the generation failed with error " << g.generator->GetLastError();
    return;
  }
  if (tree->GetCombineKind() == kQNSelectJoin || tree->GetCombineKind() == kQNSelectSynchro) {
    CASE_FAILURE(c, "/run") << "rows are compared for one statement; the query makes " << Shape(*tree);
    return;
  }
  const std::string sql = tree->GetSQL().str();
  std::vector<std::string> got, want;
  std::string error;
  if (!runner.Rows(sql, got, error)) {
    CASE_FAILURE(c, "/run") << "the generated SQL fails: " << error << "\n" << sql;
    return;
  }
  const json& run = c.doc["run"];
  std::string at;
  if (run.contains("same_as")) {
    at = "/run/same_as";
    if (!runner.Rows(stmtforge_cases::ExpectedText(run["same_as"]), want, error)) {
      CASE_FAILURE(c, at) << "the hand-written SQL fails: " << error;
      return;
    }
  } else {
    at = "/run/rows/" + engine;
    if (!run["rows"].contains(engine)) {
      CASE_FAILURE(c, "/run/rows") << "no rows given for " << engine;
      return;
    }
    for (const json& row : run["rows"][engine]) want.push_back(row.get<std::string>());
    std::sort(want.begin(), want.end());
  }
  // Two empty results would prove nothing about the joins.
  if (want.empty()) CASE_FAILURE(c, at) << "the expected rows are empty";
  if (got == want) return;
  size_t k = 0;
  while (k < got.size() && k < want.size() && got[k] == want[k]) ++k;
  CASE_FAILURE(c, at) << got.size() << " rows fetched, " << want.size() << " expected; first difference at sorted row "
                      << k + 1 << ":\n  expected " << (k < want.size() ? want[k] : "(no more rows)")
                      << "\n  actual   " << (k < got.size() ? got[k] : "(no more rows)") << "\ngenerated SQL:\n"
                      << sql;
}

class SqliteCases : public Cases {};

TEST_P(SqliteCases, FetchTheRowsTheFileExpects) {
  CaseFile c;
  if (!Load(c)) return;
  stmtforge_cases::SqliteDatabase& db = stmtforge_cases::SqliteDatabase::Get();
  ASSERT_FALSE(db.Path().empty()) << db.Error();
  stmtforge_cases::RowRunner runner("SQLite", db.Path());
  ASSERT_TRUE(runner.Ok()) << runner.Error();
  CheckRows(c, "sqlite", runner);
}

// A folder may hold no case with a run section.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(SqliteCases);
INSTANTIATE_TEST_SUITE_P(Run, SqliteCases, testing::ValuesIn(CasesRunOn("sqlite")), CaseName);

class PostgresCases : public Cases {};

// Skipped without the test server, except in CI where the server is needed.
TEST_P(PostgresCases, FetchTheRowsTheFileExpects) {
  CaseFile c;
  if (!Load(c)) return;
  stmtforge_cases::PostgresDatabase& db = stmtforge_cases::PostgresDatabase::Get();
  if (db.Connect().empty()) {
    if (QNTestServerRequired()) FAIL() << "PostgreSQL is needed in CI: " << db.Error();
    GTEST_SKIP() << db.Error();
  }
  stmtforge_cases::RowRunner runner("ODBC", db.Connect());
  if (!runner.Ok()) {
    if (QNTestServerRequired()) FAIL() << runner.Error();
    GTEST_SKIP() << runner.Error();
  }
  CheckRows(c, "postgresql", runner);
}

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(PostgresCases);
INSTANTIATE_TEST_SUITE_P(Run, PostgresCases, testing::ValuesIn(CasesRunOn("postgresql")), CaseName);

}  // namespace
