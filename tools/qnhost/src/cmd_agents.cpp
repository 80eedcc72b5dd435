// qnhost agents: loads the agent libraries as the host does at start-up and
// prints the agents they added and the bus's component table.
//
//   qnhost agents [--activate]
#include <cstdio>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "bus/entrypoints.h"
#include "command_line.h"
#include "commands.h"
#include "switchboard/switchboard.h"

namespace {

// Loads the agent libraries into the process's single switchboard and writes its contents to
// standard output as tab-separated records, agents first and component entries after them. Usage
// and failure text goes to standard error, so the records can be piped on their own. Activation
// has to come after loading and before the listing, because the ACTIVE column is read while each
// record is printed. The bus is shut down once the last record is out.
constexpr const char* kUsage = "usage: qnhost agents [--activate]\n";

constexpr std::string_view kHelp =
    "usage: qnhost agents [--activate]\n"
    "\n"
    "Loads the agent libraries (the built-in list, or the settings section\n"
    "\"Agents\": TypeLibraries and NamedAgents) and prints one tab-separated line\n"
    "per agent, then one per entry of the component table:\n"
    "  agent      KEY  KIND  PATH  LABEL  ACTIVE   (KIND resource, client or named;\n"
    "                                              ACTIVE yes or no)\n"
    "  component  KEY  MODULE  HANDLER             (HANDLER any, resource or\n"
    "                                              data-provider)\n"
    "\n"
    "options:\n"
    "  --activate  activate each agent first, as the first message to it would:\n"
    "              a resource agent loads its type's modules, and shows no when\n"
    "              they do not load\n"
    "  -h, --help  this text\n"
    "\n"
    "It fails when no agent library loads (the module path is then wrong).\n"
    "\n"
    "example: qnhost agents --activate | grep '^agent'\n";

std::string_view AgentKindName(int32_t kind) {
  switch (kind) {
    case QNAgent::kResource: return "resource";
    case QNAgent::kClient: return "client";
    case QNAgent::kNamed: return "named";
    default: return "other";
  }
}

// Each value other than the two named kinds prints as "any", so this column is never empty.
std::string_view HandlerKindName(int16_t kind) {
  switch (kind) {
    case kQNHandlerResource: return "resource";
    case kQNHandlerDataProvider: return "data-provider";
    default: return "any";
  }
}

// Tabs and line ends would split a record: printed as blanks.
void PrintFieldSafe(std::string_view text) {
  // One character gives one blank, so a label "A", tab, "B" prints as "A B" and the record keeps
  // its number of columns.
  for (char c : text) std::fputc(c == '\t' || c == '\n' || c == '\r' ? ' ' : c, stdout);
}

// The tab goes before each field but the first, so an empty field still holds its column. The
// views are read only during the call, which lets callers pass views of temporaries.
void PrintRecord(std::initializer_list<std::string_view> fields) {
  bool first = true;
  for (std::string_view field : fields) {
    if (!first) std::fputc('\t', stdout);
    PrintFieldSafe(field);
    first = false;
  }
  std::fputc('\n', stdout);
}

int Usage(const std::string& why) {
  std::fprintf(stderr, "qnhost agents: %s\n%s", why.c_str(), kUsage);
  return kQNHostExitUsage;
}

int RunAgents(std::span<char*> args) {
  static constexpr QNHostOptionSpec kOptions[] = {{"--activate", false}};
  QNHostParsedArgs parsed;
  std::string error;
  if (!QNHostParseArgs(args, kOptions, parsed, error)) return Usage(error);
  if (!parsed.operands.empty()) return Usage("unexpected argument '" + std::string(parsed.operands[0]) + "'");

  QNSwitchboard& bus = QNSwitchboard::Instance();
  const int loaded = bus.LoadAgentLibraries();
  if (parsed.Has("--activate")) {
    // A failed activation does not stop the loop; the agent then shows "no" in the listing if
    // IsActive is false.
    for (QNAgent* agent : bus.Agents()) (void)bus.ActivateAgent(agent->GetKey());
  }
  for (const QNAgent* agent : bus.Agents()) {
    const QNString key = QNAtomName(agent->GetKey());
    PrintRecord({"agent", key.view(), AgentKindName(agent->GetKind()), agent->GetPath().view(),
                 agent->GetLabel().view(), agent->IsActive() ? "yes" : "no"});
  }
  for (const QNComponentEntry& component : bus.Components())
    PrintRecord({"component", component.key.view(), component.moduleName.view(), HandlerKindName(component.kind)});
  // Pushes the records out before the shutdown and before the error text below.
  std::fflush(stdout);
  bus.Shutdown();

  // Tested after the listing, so the records are printed even when the command then fails.
  if (loaded == 0) {
    const QNString path = QNModule::SearchPath();
    std::fprintf(stderr, "qnhost agents: no agent library loaded (module path %s)\n", path.c_str());
    return kQNHostExitFailure;
  }
  return kQNHostExitSuccess;
}

const QNHostCommandRegistrar agentsCommand(
    {"agents", "load the agent libraries and print their agents and the component table", &RunAgents, kHelp});

}  // namespace
