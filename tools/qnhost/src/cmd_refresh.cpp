// qnhost refresh DOC [--universes DIR] [--profile P] [--answer Q=V]...: reopens a document
// (its local database through "LDB", each data provider through "DPC"),
// refreshes every data provider into the local database and saves the
// document. A query-technique provider runs its stored query again through
// its own creation without panel (Create with panel switch 0). The first failure stops the command before anything is
// written, so the document on disk stays as it was.
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "command_line.h"
#include "connection_supply.h"
#include "commands.h"
#include "dataaccess/dataaccess.h"
#include "document_session.h"
#include "host_services.h"
#include "prompt_answers.h"
#include "provcore/dataprovider_impl.h"
#include "qpan/dataprovider.h"
#include "qpan/resource.h"
#include "refresh_failure.h"
#include "universe_json/file_repository.h"
#include "valuekit/variables.h"

namespace {

constexpr const char* kUsage =
    "usage: qnhost refresh DOC [--universes DIR] [--profile P] [--answer Q=V[,V...]]...\n";

constexpr std::string_view kHelp =
    "usage: qnhost refresh DOC [--universes DIR] [--profile P] [--answer Q=V[,V...]]...\n"
    "\n"
    "Refreshes every data provider of the document DOC into its local database,\n"
    "in the order of their numbers, and writes DOC back. Each data access that\n"
    "names a universe runs only when the universe is found (DIR/NAME.json) and\n"
    "granted; it gives the row limit and the login (never stored). A refresh\n"
    "adds an entry to the data provider's history, which keeps the newest five.\n"
    "A query-technique data provider (see qnhost show --help) opens its universe\n"
    "by reference in DIR, generates the SQL of its stored query again and runs it\n"
    "without panel; nobody is asked anything, so a cartesian query is declined.\n"
    "Its prompts take the answers given with --answer; a prompt without one keeps\n"
    "the answer its provider stored at its last run, and a prompt that never had\n"
    "an answer fails the refresh, naming its question.\n"
    "When any refresh fails, nothing is written: DOC stays as it was.\n"
    "\n"
    "options:\n"
    "  --universes DIR  the folder of the universe files (default: the current folder)\n"
    "  --profile NAME   the universes' parameter profile (default: QN_UNIVERSE_PROFILE,\n"
    "                   else each file's default_profile)\n"
    "  --answer 'Q=V[,V...]'  the answer to the prompt Q of a query-technique data\n"
    "                   provider (repeatable); every ',' separates two values, so a\n"
    "                   single value cannot hold a comma\n"
    "  -h, --help       this text\n"
    "\n"
    "example: qnhost refresh /tmp/cities.qnd --universes samples\n";

int Usage(const std::string& why) {
  if (!why.empty()) std::fprintf(stderr, "qnhost refresh: %s\n", why.c_str());
  std::fprintf(stderr, "%s", kUsage);
  return kQNHostExitUsage;
}

int Fail(const std::string& why) {
  std::fprintf(stderr, "qnhost refresh: %s\n", why.c_str());
  return kQNHostExitFailure;
}

// The stored query again, without panel: its universe, generation and run.
// Create loads the stored variables again; the answers handed over before
// are given to the prompts after that load.
QNSuccess RefreshQpan(QNHostDataProvider& entry, QNLDBOwner& database, const QNHostAnswers& answers) {
  constexpr int32_t kWithoutPanel = 0;
  entry.qpan->SetGivenAnswers(QNHostGivenAnswers(answers));
  return entry.qpan->Create(entry.storage.get(), &database, kWithoutPanel, nullptr);
}

// The questions the refreshed query-technique provider's SQL asks.
void NoteAskedPrompts(QNHostDataProvider& entry, std::set<std::string>& asked) {
  if (entry.qpan == nullptr || entry.qpan->GetQpanResource() == nullptr) return;
  QNVKVariables scan;
  std::vector<QNString> found;
  if (scan.ListPrompts(entry.qpan->GetQpanResource()->GetQpanSQLText(), &found).IsFailure()) return;
  for (const QNString& question : found) asked.insert(question.str());
}

// A query-technique provider that did not find its universe ran nothing:
// that is the reason, not the data access it never set up.
std::string DescribeFailure(QNHostDataProvider& entry, QNSuccess status, const QNHostServices& services,
                            const std::string& folder) {
  if (entry.qpan != nullptr && status.Code() == kQNDAPromptsRefused) {
    const QNString question = entry.qpan->FirstUnansweredPrompt();
    if (!question.IsEmpty())
      return "the prompt \"" + question.str() + "\" has no answer (give --answer '" + question.str() + "=VALUE')";
  }
  if (entry.qpan != nullptr && entry.qpan->GetUniverse() == nullptr && entry.qpan->GetQpanResource() != nullptr)
    return "its universe \"" + entry.qpan->GetQpanResource()->UniverseRef().GetText().str() +
           "\" is not found or not granted in " + folder;
  return QNHostDescribeRunFailure(*entry.provider, status, services.Universes());
}

int RunRefresh(std::span<char*> args) {
  static constexpr QNHostOptionSpec kOptions[] = {{"--universes", true}, {"--profile", true}, {"--answer", true}};
  QNHostParsedArgs parsed;
  std::string error;
  if (!QNHostParseArgs(args, kOptions, parsed, error)) return Usage(error);
  if (parsed.operands.size() != 1)
    return Usage(parsed.operands.empty() ? "say which document to refresh" : "one document at a time");
  if (parsed.Has("--universes") && parsed.Last("--universes").empty()) return Usage("--universes needs a folder");
  QNHostAnswers answers;
  for (const QNHostParsedOption& option : parsed.options)
    if (option.name == "--answer" && !QNHostParseAnswer(std::string(option.value), answers, error)) return Usage(error);
  const std::string path(parsed.operands[0]);
  const std::string folder = parsed.Has("--universes") ? std::string(parsed.Last("--universes")) : ".";

  QNHostServices services(folder, std::string(parsed.Last("--profile")));
  std::unique_ptr<QNHostDocument> document;
  if (!QNHostDocument::Open(path, true, document, error)) return Fail(error);
  if (document->DataProviders().empty()) return Fail(path + " holds no data provider");
  std::set<std::string> asked;
  for (QNHostDataProvider& entry : document->DataProviders()) {
    QNHostSupplyConnections(entry, *services.Universes());
    const QNSuccess s = entry.qpan != nullptr ? RefreshQpan(entry, *document->Database(), answers)
                                              : entry.provider->Refresh(document->Database());
    if (s.IsFailure())
      return Fail("the refresh of " + entry.name.str() + " failed: " + DescribeFailure(entry, s, services, folder) +
                  "; " + path + " is left as it was");
    NoteAskedPrompts(entry, asked);
  }
  for (const auto& [question, values] : answers)
    if (!asked.count(question))
      std::fprintf(stderr, "qnhost refresh: warning: no query of %s has the prompt \"%s\"; its answer is not used\n",
                   path.c_str(), question.c_str());
  if (!document->Save(error)) return Fail(error);
  std::printf("%zu data provider(s) of %s refreshed\n", document->DataProviders().size(), path.c_str());
  return kQNHostExitSuccess;
}

const QNHostCommandRegistrar refreshCommand(
    {"refresh", "refresh every data provider of a document and save it", &RunRefresh, kHelp});

}  // namespace
