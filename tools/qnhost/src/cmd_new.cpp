// qnhost new DOC UNIVERSE.json QUERY.json [options]: the main job of the
// system as a command. A new document with its local database and one
// query-technique data provider ("#DP#1") over the universe file's folder:
// the query is read on the universe (the query reader), handed to the
// provider, generated and run in batch mode into the local database, and
// the document is written only when all of that succeeded. The SQL goes to
// standard error, the final result's rows to standard output.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "command_line.h"
#include "commands.h"
#include "dataaccess/dataaccess.h"
#include "document_report.h"
#include "document_session.h"
#include "host_services.h"
#include "prompt_answers.h"
#include "qpan/dataprovider.h"
#include "qpan/resource.h"
#include "queryjson/query_reader.h"
#include "refresh_failure.h"
#include "stmtforge/sql_generator.h"
#include "universe_json/file_repository.h"
#include "valuekit/variables.h"
#include "dataprovider/wizardinfo.h"

namespace {

// Printed after a usage error; the longer text below goes to the registrar. Both list the options
// by hand, so a change to kOptions in RunNew has to be repeated in each.
constexpr const char* kUsage =
    "usage: qnhost new DOC UNIVERSE.json QUERY.json [--profile NAME] [--answer Q=V[,V...]]... [--format tsv|csv] "
    "[--force]\n";

constexpr std::string_view kHelp =
    "usage: qnhost new DOC UNIVERSE.json QUERY.json [--profile NAME] [--answer Q=V[,V...]]...\n"
    "                  [--format tsv|csv] [--force]\n"
    "\n"
    "Writes a new document DOC (an OLE2 compound file) with a local database\n"
    "(storage LDB) and one query-technique data provider (#DP#1) over the\n"
    "universe UNIVERSE.json. The query QUERY.json (docs/query-format.md) is\n"
    "read on the universe, its SQL generated and run on the universe's\n"
    "connection into the local database, and DOC is written only when all of\n"
    "that succeeded. The universe is found again by its reference (the file's\n"
    "name without .json) in its folder: refresh and show take that folder with\n"
    "--universes. The SQL is printed on standard error, each statement ended by\n"
    "';', and the rows of the final result on standard output. The universe's\n"
    "login is used in memory and never stored.\n"
    "\n"
    "The command runs in batch mode: nobody is asked anything. A query whose\n"
    "tables no join links (a cartesian product) is never asked about: it runs,\n"
    "unless the universe forbids cartesian products (options.cartesian_forbidden),\n"
    "when it is declined with generator error -2004 and nothing is written.\n"
    "\n"
    "options:\n"
    "  --profile NAME          the universe's parameter profile (default: QN_UNIVERSE_PROFILE,\n"
    "                          else the file's default_profile)\n"
    "  --answer 'Q=V[,V...]'   the answer to the prompt Q (repeatable); a prompt left\n"
    "                          unanswered fails before any SQL is sent. Q is all before\n"
    "                          the first '='; every ',' after it separates two values, so\n"
    "                          a single value cannot hold a comma\n"
    "  --format tsv|csv        the rows' form: tsv (default, \\N for NULL) or csv (RFC 4180)\n"
    "  --force                 replace an existing DOC\n"
    "  -h, --help              this text\n"
    "\n"
    "example: qnhost new /tmp/revenue.qnd samples/retail.json samples/queries/join-path.json\n";

// An empty reason prints the usage line alone. The exit code is returned so that callers can write
// "return Usage(...)" and leave in one step.
int Usage(const std::string& why) {
  if (!why.empty()) std::fprintf(stderr, "qnhost new: %s\n", why.c_str());
  std::fprintf(stderr, "%s", kUsage);
  return kQNHostExitUsage;
}

// Used once the arguments were understood but the work cannot go on; it prints the reason without
// the usage line and gives the general failure code.
int Fail(const std::string& why) {
  std::fprintf(stderr, "qnhost new: %s\n", why.c_str());
  return kQNHostExitFailure;
}

// Generates the SQL once, so that a prompt without an answer is named
// before the run connects or sends anything. The answers themselves are
// handed to the provider, which gives them to the prompts of each run.
bool CheckPrompts(QNQpanDataProvider& provider, const QNHostAnswers& answers, std::string& error) {
  // A generation that fails fails the run again, which says why.
  if (provider.GenerateSQL().IsFailure()) return true;
  // Read only after GenerateSQL, because ListPrompts works on the SQL text that the generation
  // left in the provider's resource.
  QNVKVariables* variables = provider.GetVariablesMember();
  std::vector<QNString> asked;
  if (variables == nullptr || variables->ListPrompts(provider.GetQpanResource()->GetQpanSQLText(), &asked).IsFailure()) {
    error = "the prompts of the query cannot be read";
    return false;
  }
  // Stops at the first prompt without an answer. With prompts Year and City and only Year
  // answered, the error names City and nothing has run yet.
  for (const QNString& question : asked) {
    const auto answer = answers.find(question.str());
    if (answer == answers.end()) {
      error = "the prompt \"" + question.str() + "\" has no answer (give --answer '" + question.str() + "=VALUE')";
      return false;
    }
  }
  // The opposite check is milder: an answer that matches no prompt, for instance through a
  // misspelled name, gives a warning and the command goes on.
  for (const auto& [question, values] : answers) {
    bool used = false;
    // The match is kept once found, so later prompts that differ do not reset it. The comparison
    // is exact, including case and spaces.
    for (const QNString& q : asked) used = used || q.str() == question;
    if (!used)
      std::fprintf(stderr, "qnhost new: warning: the query has no prompt \"%s\"; its answer is not used\n",
                   question.c_str());
  }
  return true;
}

// Goes to standard error so that standard output holds nothing but rows and can be piped. With no
// statements it prints nothing.
void PrintStatements(const QNQpanResource& resource) {
  for (int i = 0; i < resource.Statements().Count(); ++i)
    std::fprintf(stderr, "%s;\n", resource.Statements().At(i).c_str());
}

// The steps depend on each other: the provider opens the universe, the query is read on that
// universe, the prompts are checked on the generated SQL, and the file is saved after the run.
// Each failure returns at once, and the local objects clean up after themselves.
int RunNew(std::span<char*> args) {
  // The flag tells whether the option takes a value: --force stands alone, the other three are
  // followed by one.
  static constexpr QNHostOptionSpec kOptions[] = {
      {"--profile", true}, {"--answer", true}, {"--format", true}, {"--force", false}};
  QNHostParsedArgs parsed;
  std::string error;
  if (!QNHostParseArgs(args, kOptions, parsed, error)) return Usage(error);
  if (parsed.operands.size() != 3)
    return Usage(parsed.operands.size() < 3 ? "DOC, UNIVERSE.json and QUERY.json are needed" : "too many operands");
  QNHostFormat format = QNHostFormat::kTsv;
  // Without --format the TSV default set above stays. The name is checked here, before any file is
  // touched, so a typing error costs no run.
  if (parsed.Has("--format") && !QNHostParseFormat(parsed.Last("--format"), format))
    return Usage("unknown format '" + std::string(parsed.Last("--format")) + "' (tsv or csv)");
  QNHostAnswers answers;
  // Walks over all options instead of asking for the last one, since --answer may be repeated and
  // each occurrence adds to the same answers.
  for (const QNHostParsedOption& option : parsed.options)
    if (option.name == "--answer" && !QNHostParseAnswer(std::string(option.value), answers, error)) return Usage(error);
  const std::string path(parsed.operands[0]);
  const std::string universeFile(parsed.operands[1]);
  const std::string queryFile(parsed.operands[2]);

  std::error_code ec;
  // Looks at the path itself and does not follow a link. A symbolic link therefore counts as
  // existing even when its target is gone, and with --force it is still refused below as not being
  // a regular file. The error_code overload reports problems without throwing.
  const auto status = std::filesystem::symlink_status(path, ec);
  if (std::filesystem::exists(status) && !parsed.Has("--force")) return Fail(path + " exists; give --force to replace it");
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
    return Fail(path + " is not a regular file; it is not replaced");

  std::string folder, reference;
  if (!QNHostUniverseReference(universeFile, folder, reference, error)) return Fail(error);
  // Declared before the document, so it is destroyed after it and is still there while the
  // document and its provider are torn down.
  QNHostServices services(folder, std::string(parsed.Last("--profile")));

  // Nothing reaches DOC until SaveAs, so every return before that call leaves an existing file as
  // it was.
  std::unique_ptr<QNHostDocument> document;
  if (!QNHostDocument::CreateNew(document, error)) return Fail(error);
  // Both the entry and the provider reference below point into the document, which has to stay
  // alive as long as they are used.
  QNHostDataProvider* entry = nullptr;
  if (!document->AddQpanDataProvider(entry, error)) return Fail(error);
  QNQpanDataProvider& provider = *entry->qpan;

  // ["DOZUV", reference, no query, panel switch 0]: no panel, run at once.
  QNDPWizardInfo record(kQNQpanComponentKey);
  // The parameters are told apart by position. The query's place holds monostate because the query
  // can be read only after PrepareCreate has opened the universe; SetQuery hands it over later.
  record.parameters = QNDPParameterList{QNString(kQNQpanComponentKey), QNString(reference), std::monostate{}, int32_t{0}};
  QNSuccess s = provider.PrepareCreate(entry->storage.get(), document->Database(), record);
  // Success without a universe counts as failure too, since the next step dereferences it. The
  // repository's own error text is preferred, and the status is described only when that text is
  // empty.
  if (s.IsFailure() || provider.GetUniverse() == nullptr)
    return Fail("the universe " + universeFile + " cannot be opened: " +
                (services.Universes()->GetLastError().IsEmpty() ? QNHostDescribeStatus(s)
                                                                 : services.Universes()->GetLastError().str()));

  std::unique_ptr<_QNQuery> query;
  if (QNReadQueryJsonFile(queryFile, *provider.GetUniverse(), query, error).IsFailure())
    return Fail(queryFile + ": " + error);
  // Ownership moves to the provider, and the local pointer is empty from here on.
  provider.SetQuery(std::move(query));
  if (!CheckPrompts(provider, answers, error)) return Fail(error);
  // Has to come before EditAndRun, which takes the answers for its prompts from the provider.
  provider.SetGivenAnswers(QNHostGivenAnswers(answers));

  s = provider.EditAndRun();
  // Printed before the status is looked at, so that the SQL can also be seen when the run failed.
  PrintStatements(*provider.GetQpanResource());
  const _QNSqlGenerator* generator = provider.GetGenerator();
  // The most specific cause is tried first: a generator error, then a refused prompt, then the
  // general description. A forbidden cartesian product ends here, with -2004 in the message.
  if (s.IsFailure() && generator != nullptr && generator->GetLastError() != 0)
    return Fail("the generation failed with error " + std::to_string(generator->GetLastError()) +
                (generator->GetLastErrorText().IsEmpty() ? "" : ": " + generator->GetLastErrorText().str()) +
                "; nothing is written");
  // A second net behind CheckPrompts, which lets a query through when its own generation fails.
  // Without a prompt name the general message below is used.
  if (s.IsFailure() && s.Code() == kQNDAPromptsRefused && !provider.FirstUnansweredPrompt().IsEmpty())
    return Fail("the prompt \"" + provider.FirstUnansweredPrompt().str() + "\" has no answer; nothing is written");
  if (s.IsFailure())
    return Fail("the run of " + entry->name.str() + " failed: " +
                QNHostDescribeRunFailure(provider, s, services.Universes()) + "; nothing is written");
  // From here on DOC exists, which is why the later failure messages no longer say that nothing is
  // written.
  if (!document->SaveAs(path, error)) return Fail(error);
  if (!QNHostWriteFinalResult(stdout, *entry, *document->Database(), format, error)) return Fail(error);
  // Rows may still sit in the stdio buffer; flushing here lets a full disk or closed pipe show in
  // the exit code.
  return std::fflush(stdout) == 0 ? kQNHostExitSuccess : Fail("the rows cannot be written to standard output");
}

// Constructed during static initialization, which hands the command to the registrar without a
// call from elsewhere in this file.
const QNHostCommandRegistrar newCommand(
    {"new", "write a document whose query-technique data provider ran a query", &RunNew, kHelp});

}  // namespace
