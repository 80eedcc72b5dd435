// qnhost run UNIVERSE.json QUERY.json [options]: generates the SQL of a
// query (as qnhost sql does), answers its prompts, fetches its rows through
// the RDBMS data access and the fetch engine into a local database held in
// memory (fetch_road.h), and prints them from there once the fetch has
// succeeded, as TSV or CSV with the result objects' names as header. The
// universe's row and time limits and --max-rows / --max-seconds apply,
// whichever is smaller; a fetch cut by a limit says so on standard error.
// For the sample universe on SQLite, the sample database is built first
// when its file is missing.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "commands.h"
#include "fetch_road.h"
#include "generation.h"
#include "progress_meter.h"
#include "prompt_answers.h"
#include "query/query.h"
#include "run_options.h"
#include "samples/retail_sqlite.h"
#include "stmtforge/gen_select.h"
#include "stmtforge/sql_generator.h"
#include "table_printer.h"
#include "universe/universe_dictionary.h"
#include "universe/universe_item.h"
#include "universe_json/file_universe.h"

namespace {

constexpr const char* kUsage =
    "usage: qnhost run UNIVERSE.json QUERY.json [options]\n"
    "  --profile NAME        the universe's parameter profile\n"
    "  --format tsv|csv      tsv (default): PostgreSQL's COPY text, \\N for NULL, \\t \\n \\r \\\\ escaped, LF;\n"
    "                        csv: RFC 4180, NULL as an empty field, CRLF\n"
    "  --no-header           no line of the result objects' names\n"
    "  --max-rows N          at most N rows per statement (with the universe's limit, the smaller holds)\n"
    "  --max-seconds N       fetch for at most N seconds per statement (likewise)\n"
    "  --answer 'Q=V[,V...]' the answer to the prompt Q (repeatable; overrides --answers)\n"
    "  --answers FILE        answers as JSON: {\"Q\": [\"V\", ...]}; - reads standard input\n"
    "A run cut by a limit says so on standard error and exits 0; a failed fetch prints\n"
    "the database's message, no rows, and exits 1; bad arguments exit 2.\n"
    "example: qnhost run samples/retail.json samples/queries/join-path.json --format csv\n";

// The smaller of two limits, 0 meaning none on either side.
uint32_t SmallerLimit(uint32_t a, uint32_t b) {
  if (a == 0) return b;
  if (b == 0) return a;
  return std::min(a, b);
}

uint32_t UniverseLimit(QNBool set, int32_t value) {
  return set && value > 0 ? static_cast<uint32_t>(value) : 0;
}

// The leaves of the select tree, in tree order: one statement each.
void CollectLeaves(_QNGenSelect& node, std::vector<_QNGenSelect*>& out) {
  if (node.GetChildCount() == 0) {
    out.push_back(&node);
    return;
  }
  for (int i = 0; i < node.GetChildCount(); ++i) CollectLeaves(*node.GetChild(i), out);
}

// The result objects' names of a leaf ("Country", "Revenue"); the local
// database's column names where the leaf does not name every column.
std::vector<std::string> HeaderNames(_QNGenSelect* leaf, QNUniverse& universe, QNLDBTable& table) {
  std::vector<std::string> names;
  QNUniverseDictionary* dictionary = universe.GetDictionary();
  if (leaf && dictionary && leaf->GetColumnCount() == static_cast<int>(table.GetColumnCount())) {
    for (int c = 0; c < leaf->GetColumnCount(); ++c) {
      QNUniverseItem* object = dictionary->GetObject(leaf->GetColumnObject(c));
      if (!object) break;
      names.push_back(object->GetName(1).str());
    }
    if (names.size() == table.GetColumnCount()) return names;
  }
  return QNHostColumnNames(table);
}

// "1000 rows", "30 s", "1000 rows or 30 s".
std::string LimitText(const QNHostFetchRequest& request) {
  std::string text;
  if (request.maxRows != 0) text = std::to_string(request.maxRows) + " rows";
  if (request.maxRows != 0 && request.maxSeconds != 0) text += " or ";
  if (request.maxSeconds != 0) text += std::to_string(request.maxSeconds) + " s";
  return text;
}

bool GatherAnswers(const QNHostRunOptions& options, QNHostAnswers& answers) {
  std::string error;
  // A file first, so that an answer on the command line overrides it.
  for (const std::string& file : options.answerFiles) {
    if (!QNHostReadAnswersFile(file, answers, error)) {
      std::fprintf(stderr, "qnhost run: %s\n", error.c_str());
      return false;
    }
  }
  for (const std::string& answer : options.answers) {
    if (!QNHostParseAnswer(answer, answers, error)) {
      std::fprintf(stderr, "qnhost run: %s\n", error.c_str());
      return false;
    }
  }
  return true;
}

bool BuildSampleDatabaseIfMissing(QNFileUniverse& universe) {
  const QNParameters* parameters = universe.GetParameters();
  const QNString connect = parameters->GetConnectString();
  if (!parameters->GetNetworkLayer().EqualsNoCase("SQLite") || universe.GetOptions()->GetUniverseName() != "retail" ||
      std::filesystem::exists(connect.str()))
    return true;
  std::string error;
  std::fprintf(stderr, "qnhost run: building the sample database %s\n", connect.c_str());
  if (BuildRetailSqlite(connect.view(), RetailOptions{}, error).IsFailure()) {
    std::fprintf(stderr, "qnhost run: %s\n", error.c_str());
    return false;
  }
  return true;
}

QNHostFetchRequest MakeRequest(const QNParameters& parameters) {
  QNHostFetchRequest request;
  request.connection.name = parameters.GetConnectionName();
  request.connection.rdbmsName = parameters.GetRdbmsName();
  request.connection.networkLayer = parameters.GetNetworkLayer();
  request.connection.connectString = parameters.GetConnectString();
  request.connection.extraText = parameters.GetExtraText();
  request.connection.id = parameters.GetConnectionId();
  request.connection.valueA = parameters.GetConnectionValueA();
  request.connection.valueB = parameters.GetConnectionValueB();
  const QNString user = parameters.GetUserName();
  const QNString password = parameters.GetPassword();
  if (!user.IsEmpty()) request.login = password.IsEmpty() ? user : user + "/" + password;
  return request;
}

int Run(std::span<char*> args) {
  std::vector<char*> rest(args.begin(), args.end());
  QNHostRunOptions options;
  std::string optionError;
  if (!QNHostTakeRunOptions(rest, options, optionError)) {
    std::fprintf(stderr, "qnhost run: %s\n%s", optionError.c_str(), kUsage);
    return 2;
  }
  QNHostQueryArgs a;
  if (!QNHostParseQueryArgs(rest, false, a, optionError)) {
    std::fprintf(stderr, "qnhost run: %s\n%s", optionError.c_str(), kUsage);
    return 2;
  }
  QNHostAnswers answers;
  if (!GatherAnswers(options, answers)) return 2;

  QNHostGeneration generation;
  if (!QNHostLoadAndGenerate("run", a.universe, a.query, a.profile, generation)) return 1;
  std::vector<_QNGenSelect*> leaves;
  CollectLeaves(*generation.generator->GetSelectTree(), leaves);
  std::vector<QNString> statements;
  for (_QNGenSelect* leaf : leaves) statements.push_back(leaf->GetSQL());

  // Every prompt is answered before any SQL is sent: nobody is asked.
  std::vector<std::string> unused;
  std::string promptError;
  if (!QNHostAnswerPrompts(statements, answers, unused, promptError)) {
    std::fprintf(stderr, "qnhost run: %s\n", promptError.c_str());
    return 1;
  }
  for (const std::string& question : unused)
    std::fprintf(stderr, "qnhost run: warning: the query has no prompt \"%s\"; its answer is not used\n",
                 question.c_str());

  if (!BuildSampleDatabaseIfMissing(*generation.universe)) return 1;
  const QNParameters& parameters = *generation.universe->GetParameters();
  QNHostFetchRequest request = MakeRequest(parameters);
  request.statements = statements;
  for (_QNGenSelect* leaf : leaves) request.columnCounts.push_back(leaf->GetColumnCount());
  request.maxRows = SmallerLimit(options.maxRows, UniverseLimit(parameters.IsRowLimitSet(), parameters.GetRowLimit()));
  request.maxSeconds =
      SmallerLimit(options.maxSeconds, UniverseLimit(parameters.IsTimeLimitSet(), parameters.GetTimeLimit()));
  QNHostProgressMeter progress = QNHostProgressMeter::ForStandardError();
  request.reporter = &progress;

  QNHostFetchRoad road;
  QNHostFetchOutcome outcome;
  const bool fetched = road.Run(request, outcome);
  progress.Finish();
  if (!fetched) {
    std::fprintf(stderr, "qnhost run: %s\n", outcome.message.c_str());
    return 1;
  }

  QNHostTableWriter writer(stdout, options.output.format);
  QNLDBDocument& database = road.Database();
  std::vector<std::vector<std::string>> headers;
  std::vector<QNLDBTable*> tables;
  for (uint32_t i = 1; i <= outcome.resultSets; ++i) {
    QNLDBTable* table = nullptr;
    const QNString name = QNString(QNHostFetchRoad::kResultName) + "#" + QNString::FromLong(i);
    if (database.GetTable(name, table).IsFailure() || !table) {
      std::fprintf(stderr, "qnhost run: the result set %s is missing from the local database\n", name.c_str());
      return 1;
    }
    tables.push_back(table);
    headers.push_back(HeaderNames(i - 1 < leaves.size() ? leaves[i - 1] : nullptr, *generation.universe, *table));
  }
  // Result sets alike in their columns read as one: the local database's
  // combined result "<name>#0" appends them. Others print one after the
  // other, each named on standard error, so that the data stays data.
  const bool alike = std::all_of(headers.begin(), headers.end(), [&](const auto& h) { return h == headers[0]; });
  QNLDBTable* combined = nullptr;
  if (tables.size() > 1 && alike &&
      database.GetTable(QNString(QNHostFetchRoad::kResultName) + "#0", combined).IsSuccess() && combined) {
    QNHostPrintTable(*combined, headers[0], options.output.header, road, writer);
  } else {
    for (size_t i = 0; i < tables.size(); ++i) {
      if (tables.size() > 1) {
        if (!writer.Flush()) break;  // so that the naming line comes between the sets
        std::fprintf(stderr, "qnhost run: result set %zu of %zu (%s#%zu)\n", i + 1, tables.size(),
                     QNHostFetchRoad::kResultName, i + 1);
      }
      QNHostPrintTable(*tables[i], headers[i], options.output.header, road, writer);
    }
  }
  if (!writer.Flush()) {
    std::fprintf(stderr, "qnhost run: the rows cannot be written to standard output\n");
    return 1;
  }
  if (outcome.partial)
    std::fprintf(stderr, "qnhost run: the result is partial: the fetch stopped at its limit (%s per statement)\n",
                 LimitText(request).c_str());
  return 0;
}

constexpr std::string_view kHelp =
    "usage: qnhost run UNIVERSE.json QUERY.json [options]\n"
    "\n"
    "Generates the SQL of a query description (as qnhost sql does), fetches its\n"
    "rows from the universe's database and prints them once the fetch has\n"
    "succeeded, with the result objects' names as header. UNIVERSE.json or\n"
    "QUERY.json may be \"-\": standard input.\n"
    "\n"
    "options:\n"
    "  --profile NAME         the universe's parameter profile (default: QN_UNIVERSE_PROFILE,\n"
    "                         else the file's default_profile)\n"
    "  --format tsv|csv       tsv (default: PostgreSQL's COPY text, \\N for NULL) or csv (RFC 4180)\n"
    "  --no-header            no line of column names\n"
    "  --max-rows N           at most N rows per statement (with the universe's row limit,\n"
    "                         the smaller applies)\n"
    "  --max-seconds N        fetch for at most N seconds per statement (likewise)\n"
    "  --answer 'Q=V[,V...]'  the answer to the prompt Q (repeatable)\n"
    "  --answers FILE         answers from a JSON file of question -> values (\"-\": standard input)\n"
    "  -h, --help             this text\n"
    "\n"
    "A prompt left unanswered fails the run before any SQL is sent. A fetch cut\n"
    "by a limit says so on standard error and succeeds.\n"
    "\n"
    "example: qnhost run samples/retail.json samples/queries/join-path.json --format csv\n";

const QNHostCommandRegistrar kRegistrar(
    {"run", "generate a query's SQL and print the rows it fetches", Run, kHelp});

}  // namespace
