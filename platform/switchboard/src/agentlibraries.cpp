// The system's agent libraries: the built-in list, the settings that replace
// it, and their loading at start-up.
#include <string>
#include <vector>

#include "groundlib/trace.h"
#include "settingslib/settings.h"
#include "switchboard/switchboard.h"

namespace {
// none
constexpr char kAgentsSection[] = "Agents";
constexpr char kTypeLibrariesKey[] = "TypeLibraries";
constexpr char kNamedAgentsKey[] = "NamedAgents";
constexpr char kListSeparator = ',';
constexpr char kNameSeparator = ':';

constexpr const char* kBuiltInTypeLibraries[] = {"plugqpan", "plugfrhd", "plugprsn", "plugstox"};

struct NamedAgentLibrary {
  std::string module;
  std::string agentName;
};

// Cuts the text at each comma, trims the pieces and drops the empty ones, so "a, ,b" gives "a" and
// "b", and an empty text gives an empty list.
std::vector<std::string> SplitList(std::string_view text) {
  std::vector<std::string> items;
  size_t start = 0;
  // For "a, b", of size 4, the first pass takes 0 to 1, the second starts at 2 and runs to the
  // end, and start becomes 5, which ends the loop.
  while (start <= text.size()) {
    size_t end = text.find(kListSeparator, start);
    if (end == std::string_view::npos) end = text.size();
    QNString item(text.substr(start, end - start));
    item.Trim();
    if (!item.IsEmpty()) items.push_back(item.str());
    start = end + 1;
  }
  return items;
}

// The value of an "Agents" key, when the settings hold one.
bool SettingOf(std::string_view key, QNString& value) {
  return QNPrf_GetRootSection().SubSection(kAgentsSection).GetString(key, value).IsSuccess();
}

std::vector<std::string> TypeLibraries() {
  QNString value;
  // The success of the lookup decides, not the text found, which keeps an empty value apart from a
  // missing key.
  if (SettingOf(kTypeLibrariesKey, value)) return SplitList(value.view());
  return {std::begin(kBuiltInTypeLibraries), std::end(kBuiltInTypeLibraries)};
}

std::vector<NamedAgentLibrary> NamedAgentLibraries() {
  QNString value;
  if (!SettingOf(kNamedAgentsKey, value)) return {{"plugrdblink", "RDBLINK"}, {"plugpflink", "PFLINK"}};
  std::vector<NamedAgentLibrary> libraries;
  for (const std::string& item : SplitList(value.view())) {
    const size_t colon = item.find(kNameSeparator);
    // Without a colon, substr(0, npos) takes the whole item as the module and the name stays
    // empty, so the check below refuses it. "m:A:B" splits at its first colon into "m" and "A:B".
    QNString module(std::string_view(item).substr(0, colon));
    QNString name(colon == std::string::npos ? std::string_view() : std::string_view(item).substr(colon + 1));
    module.Trim();
    name.Trim();
    if (module.IsEmpty() || name.IsEmpty()) {
      QNTrace::Printf("switchboard: agent setting %b refused: not module%cName", QNString(item), kNameSeparator);
      continue;
    }
    libraries.push_back({module.str(), name.str()});
  }
  return libraries;
}
}  // namespace

int QNSwitchboard::LoadAgentLibraries() {
  {
    std::lock_guard lock(mutex_);
    if (agentLibrariesLoaded_) return 0;
    // Set before anything loads, so a call made from library code during the loading answers 0
    // instead of starting over. The lock ends with this block and is not held while libraries
    // load.
    agentLibrariesLoaded_ = true;
  }
  int loaded = 0;
  for (const std::string& module : TypeLibraries()) {
    const QNSuccess status = LoadAgentLibrary(module);
    if (status.IsSuccess()) ++loaded;
    else QNTrace::Printf("switchboard: agent library %b skipped (code %d)", QNString(module), status.Code());
  }
  for (const NamedAgentLibrary& library : NamedAgentLibraries()) {
    const QNSuccess status = LoadNamedAgent(library.module, library.agentName);
    if (status.IsSuccess()) ++loaded;
    else
      QNTrace::Printf("switchboard: agent library %b (%b) skipped (code %d)", QNString(library.module),
                      QNString(library.agentName), status.Code());
  }
  return loaded;
}
