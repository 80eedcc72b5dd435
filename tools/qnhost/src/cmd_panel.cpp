// qnhost panel UNIVERSE.json QUERY.json [--offscreen DIR] [--script FILE]:
// the query panel on a query. A temporary document (in memory, never
// written) gets one query-technique data provider over the universe file's
// folder; the query is read on the universe and handed to the provider, and
// the provider's panel-and-run loop opens the query panel on it. Accepting
// the panel prints the SQL of the query as edited; running it prints the
// rows fetched (the SQL goes to standard error); cancelling exits with 1.
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cmd_panel_rights.h"
#include "cmd_panel_session.h"
#include "cmd_panel_windows.h"
#include "command_line.h"
#include "commands.h"
#include "dataprovider/wizardinfo.h"
#include "document_report.h"
#include "document_session.h"
#include "generation.h"
#include "host_services.h"
#include "qpan/dataprovider.h"
#include "qpan/panel.h"
#include "qpan/resource.h"
#include "queryjson/query_reader.h"
#include "refresh_failure.h"
#include "script_run.h"
#include "settingslib/settings.h"
#include "stmtforge/gen_select.h"
#include "stmtforge/sql_generator.h"
#include "universe/universe.h"
#include "universe/universe_dictionary.h"
#include "universe/universe_item.h"
#include "universe_json/file_repository.h"
#include "utilkit/batchmode.h"

namespace {

constexpr const char* kUsage = "usage: qnhost panel UNIVERSE.json QUERY.json [--offscreen DIR] [--script FILE]\n";

constexpr std::string_view kHelp =
    "usage: qnhost panel UNIVERSE.json QUERY.json [--offscreen DIR] [--script FILE]\n"
    "\n"
    "Opens the query panel on the query QUERY.json (docs/query-format.md) of the\n"
    "universe UNIVERSE.json, in a query-technique data provider of a temporary\n"
    "document that is never written. When the panel is accepted, the SQL of the\n"
    "query as edited is printed, each statement ended by ';'. When it is run,\n"
    "the query runs on the universe's connection and the rows of its result are\n"
    "printed (tab-separated, a header line of the result objects' names, \\N for\n"
    "NULL); its SQL goes to standard error. A run that fails shows why and opens\n"
    "the panel again. Cancelling the panel exits with 1.\n"
    "\n"
    "The panel opens on the display (DISPLAY or WAYLAND_DISPLAY); --script\n"
    "answers it from a UI script instead (docs/ui-script-format.md, \"Panels\"):\n"
    "one \"dialog\" expectation for the panel, whose steps edit the query and end\n"
    "with accept ({\"command\": 41783}), run (42116) or cancel (42117); the boxes,\n"
    "dialogs and in-place edits its steps open take the next expectations.\n"
    "--offscreen draws the panel without a display into PNG files of DIR: the\n"
    "query as it opens, a second request's tab, and a condition being edited in\n"
    "each of the five editor modes; the panel is then closed and nothing runs.\n"
    "\n"
    "What the user may do comes from the settings section \"Permissions\": the\n"
    "key 18 (view the SQL), 19 (edit the query), 20 (edit the SQL), 23 (refresh\n"
    "the universe) and 35 (lists of values), each 0 (refused) or 1 (granted); a\n"
    "missing key grants the right.\n"
    "\n"
    "options:\n"
    "  --offscreen DIR  draw the panel offscreen into DIR (not with --script)\n"
    "  --script FILE    answer the panel from a JSON UI script\n"
    "  -h, --help       this text\n"
    "\n"
    "exit: 0 accepted (or, with --offscreen, drawn) or run; 1 cancelled or failed.\n"
    "\n"
    "example: qnhost panel samples/retail.json samples/queries/join-path.json --script edit.json\n";

// The provider's bus-client kind that opens the panel in its default mode.
constexpr int32_t kDefaultPanelKind = 1;
// The creation parameters' panel switch: the panel opens.
constexpr int32_t kPanelSwitchOn = 1;

int Usage(const std::string& why) {
  if (!why.empty()) std::fprintf(stderr, "qnhost panel: %s\n", why.c_str());
  std::fprintf(stderr, "%s", kUsage);
  return kQNHostExitUsage;
}

int Fail(const std::string& why) {
  std::fprintf(stderr, "qnhost panel: %s\n", why.c_str());
  return kQNHostExitFailure;
}

void PrintStatements(std::FILE* to, const QNQpanResource& resource) {
  std::vector<QNString> statements;
  for (int i = 0; i < resource.Statements().Count(); ++i) statements.push_back(resource.Statements().At(i));
  QNHostPrintStatements(to, statements);
}

// The names of the result objects of the run's first statement, as qnhost
// run heads its rows (the statements of a combined query have alike
// columns); empty when the select tree does not name them all.
std::vector<std::string> ResultNames(const QNQpanDataProvider& provider) {
  std::vector<std::string> names;
  const _QNSqlGenerator* generator = provider.GetGenerator();
  _QNGenSelect* leaf = generator != nullptr ? generator->GetSelectTree() : nullptr;
  while (leaf != nullptr && leaf->GetChildCount() > 0) leaf = leaf->GetChild(0);
  QNUniverseDictionary* dictionary = provider.GetUniverse() ? provider.GetUniverse()->GetDictionary() : nullptr;
  if (leaf == nullptr || dictionary == nullptr) return names;
  for (int c = 0; c < leaf->GetColumnCount(); ++c) {
    QNUniverseItem* object = dictionary->GetObject(leaf->GetColumnObject(c));
    if (object == nullptr) return {};
    names.push_back(object->GetName(1).str());
  }
  return names;
}

// What the loop's end says, for a loop that failed.
std::string DescribeFailure(QNQpanDataProvider& provider, QNSuccess status, const QNHostServices& services,
                            const QNHostPanelSessions& sessions) {
  if (sessions.Opened() == 0)
    return sessions.Built() == 0 ? "no query panel could be made" : "the query panel did not open";
  const _QNSqlGenerator* generator = provider.GetGenerator();
  if (generator != nullptr && generator->GetLastError() != 0)
    return "the generation failed with error " + std::to_string(generator->GetLastError()) +
           (generator->GetLastErrorText().IsEmpty() ? "" : ": " + generator->GetLastErrorText().str());
  return "the run failed: " + QNHostDescribeRunFailure(provider, status, services.Universes());
}

int RunPanel(std::span<char*> args) {
  static constexpr QNHostOptionSpec kOptions[] = {{"--offscreen", true}, {"--script", true}};
  QNHostParsedArgs parsed;
  std::string error;
  if (!QNHostParseArgs(args, kOptions, parsed, error)) return Usage(error);
  if (parsed.operands.size() != 2)
    return Usage(parsed.operands.size() < 2 ? "UNIVERSE.json and QUERY.json are needed" : "too many operands");
  if (parsed.AnyGivenEmpty({"--offscreen", "--script"})) return Usage("an option was given an empty value");
  const std::string offscreen(parsed.Last("--offscreen"));
  const std::string scriptPath(parsed.Last("--script"));
  if (!offscreen.empty() && !scriptPath.empty())
    return Usage("--offscreen draws the panel and closes it; a script is played without it");
  const std::string universeFile(parsed.operands[0]);
  const std::string queryFile(parsed.operands[1]);

  QNHostPanelRights rights;
  if (!rights.Load(QNRegisterySection(kQNHostPermissionsSection), error)) return Fail(error);

  std::string folder, reference;
  if (!QNHostUniverseReference(universeFile, folder, reference, error)) return Fail(error);
  QNHostServices services(folder, {});
  // The panel is a user's: nothing of it may be answered as in batch mode.
  QNBatchModeScope interactive(false);

  std::unique_ptr<QNHostDocument> document;
  if (!QNHostDocument::CreateNew(document, error)) return Fail(error);
  // The document's providers ask the host's rights, and open the panel in
  // its default mode.
  document->SetOwner(&rights);
  document->SetKind(kDefaultPanelKind);
  QNHostDataProvider* entry = nullptr;
  if (!document->AddQpanDataProvider(entry, error)) return Fail(error);
  QNQpanDataProvider& provider = *entry->qpan;

  // ["DOZUV", reference, no query, panel switch 1]: the panel opens.
  QNDPWizardInfo record(kQNQpanComponentKey);
  record.parameters =
      QNDPParameterList{QNString(kQNQpanComponentKey), QNString(reference), std::monostate{}, kPanelSwitchOn};
  QNSuccess s = provider.PrepareCreate(entry->storage.get(), document->Database(), record);
  if (s.IsFailure() || provider.GetUniverse() == nullptr)
    return Fail("the universe " + universeFile + " cannot be opened: " +
                (services.Universes()->GetLastError().IsEmpty() ? QNHostDescribeStatus(s)
                                                                 : services.Universes()->GetLastError().str()));
  std::unique_ptr<_QNQuery> query;
  if (QNReadQueryJsonFile(queryFile, *provider.GetUniverse(), query, error).IsFailure())
    return Fail(queryFile + ": " + error);
  provider.SetQuery(std::move(query));

  QNHostPanelSessions sessions(offscreen.empty() ? QNHostPanelSessions::Source::Registered
                                                 : QNHostPanelSessions::Source::Held);
  QNSuccess status;
  const std::function<void()> loop = [&] { status = provider.EditAndRun(); };
  if (!offscreen.empty()) {
    if (!QNHostPanelOffscreen(loop, sessions, offscreen, error)) return Fail(error);
    return kQNHostExitSuccess;  // drawn, then closed: nothing ran
  }
  if (!scriptPath.empty()) {
    int opened = 0;
    const std::function<int()> show = [&] {
      loop();
      return sessions.Opened();
    };
    if (!QNHostRunUnderScript(scriptPath, "panel", show, opened, error, [](int shown) { return shown == 0; }))
      return Fail(error);
  } else if (!QNHostPanelOnDisplay(loop, error)) {
    return Fail(error);
  }

  if (sessions.Opened() > 0 && sessions.LastExitCode() == kQNPanelExitCancel)
    return Fail("cancelled, nothing run");
  if (status.IsFailure()) return Fail(DescribeFailure(provider, status, services, sessions));
  if (sessions.LastExitCode() == kQNPanelExitAccept) {
    PrintStatements(stdout, *provider.GetQpanResource());
    return std::fflush(stdout) == 0 ? kQNHostExitSuccess : Fail("the SQL cannot be written to standard output");
  }
  PrintStatements(stderr, *provider.GetQpanResource());
  const std::vector<std::string> names = ResultNames(provider);
  if (!QNHostWriteFinalResult(stdout, *entry, *document->Database(), QNHostFormat::kTsv, error, &names))
    return Fail(error);
  return std::fflush(stdout) == 0 ? kQNHostExitSuccess : Fail("the rows cannot be written to standard output");
}

const QNHostCommandRegistrar panelCommand(
    {"panel", "edit a query in the query panel, then print its SQL or the rows it fetches", &RunPanel, kHelp});

}  // namespace
