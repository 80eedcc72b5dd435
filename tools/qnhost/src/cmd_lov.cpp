// qnhost lov UNIVERSE.json CLASS OBJECT [--multiple] [--profile NAME]
// [--offscreen DIR] [--script FILE]: reads the values of a universe object
// through the "LOV" service, lets the user choose in the list of values and
// prints the chosen values, one a line. Exit code 0 when values were chosen
// (or, offscreen without a script, when the list was drawn), 1 when the list
// was cancelled or could not run, 2 for a wrong command line.
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "cmd_lov_windows.h"
#include "command_line.h"
#include "commands.h"
#include "host_services.h"
#include "lov_services.h"
#include "script_run.h"
#include "viewkit/ui.h"

namespace {

// Resolves a universe object by class and name, lets a list-of-values provider show its values and
// prints the chosen ones. The provider's Show call is wrapped in a function, so that the same call
// can run offscreen, under a script or on the display. All three ways report through one answer
// value, which decides between printing, a cancel message and the provider's own error. The
// services must be ready before the object is looked up, and the provider needs its universe and
// object before it is shown.
constexpr const char* kUsage =
    "usage: qnhost lov UNIVERSE.json CLASS OBJECT [--multiple] [--profile NAME] [--offscreen DIR] [--script FILE]\n";

constexpr std::string_view kHelp =
    "usage: qnhost lov UNIVERSE.json CLASS OBJECT [--multiple] [--profile NAME] [--offscreen DIR] [--script FILE]\n"
    "\n"
    "Reads the values of the object OBJECT of class CLASS from the universe's\n"
    "database (the distinct values, sorted, at most the setting\n"
    "ListOfValues/MaxRows of them, 1000 by default), shows them in the list of\n"
    "values and prints the values chosen, one a line. The list opens on the\n"
    "display (DISPLAY or WAYLAND_DISPLAY); --script answers it from a UI script\n"
    "instead (docs/ui-script-format.md): the list is control 1001,\n"
    "{\"select\": 1001, \"index\": N} selects value N (with \"extend\": true it is\n"
    "added to a multiple selection), {\"click\": 1} is OK and {\"click\": 2}\n"
    "Cancel. --offscreen draws the list without a display into DIR/lov.png;\n"
    "with --script the steps are then played on that window.\n"
    "\n"
    "options:\n"
    "  --multiple       let several values be chosen\n"
    "  --profile NAME   the universe's parameter profile\n"
    "  --offscreen DIR  draw the list offscreen and write DIR/lov.png\n"
    "  --script FILE    answer the list from a JSON UI script\n"
    "  -h, --help       this text\n"
    "\n"
    "example: qnhost lov samples/retail.json Geography Country --script choose.json\n";

int Fail(const std::string& what) {
  std::fprintf(stderr, "qnhost lov: %s\n", what.c_str());
  return kQNHostExitFailure;
}

int RunLOV(std::span<char*> args) {
  static constexpr QNHostOptionSpec kOptions[] = {
      {"--multiple", false}, {"--profile", true}, {"--offscreen", true}, {"--script", true}};
  QNHostParsedArgs parsed;
  std::string error;
  if (!QNHostParseArgs(args, kOptions, parsed, error)) {
    std::fprintf(stderr, "qnhost lov: %s\n%s", error.c_str(), kUsage);
    return kQNHostExitUsage;
  }
  // An option given with an empty value is a usage error. The code below tells "not given" by an
  // empty string, so --offscreen "" would otherwise quietly open the list on the display.
  const bool emptyValue = parsed.AnyGivenEmpty({"--profile", "--offscreen", "--script"});
  if (parsed.operands.size() != 3 || emptyValue) {
    std::fprintf(stderr, "%s", kUsage);
    return kQNHostExitUsage;
  }
  const std::string file(parsed.operands[0]);
  const std::string className(parsed.operands[1]);
  const std::string objectName(parsed.operands[2]);
  const std::string offscreen(parsed.Last("--offscreen"));
  const std::string scriptPath(parsed.Last("--script"));
  std::string folder, reference;
  if (!QNHostUniverseReference(file, folder, reference, error)) return Fail(error);

  QNHostLOVServices services(folder, std::string(parsed.Last("--profile")));
  if (!services.IsReady()) return Fail("the universe and list-of-values services cannot be registered");
  const int32_t objectId = services.FindObject(reference, className, objectName, error);
  // Zero stands for "not found"; the reason is then in error.
  if (objectId == 0) return Fail(error);

  QNHostHeldLOVProvider held;
  QNLOVProvider* provider = held.Get();
  if (provider == nullptr) return Fail("the list-of-values service gave no provider");
  // The universe reference is set first, and the object is not tried when that fails, so the error
  // text read below belongs to the call that failed.
  if (provider->SetUniverseRef(QNUniverseRef(reference)).IsFailure() || provider->SetObject(objectId).IsFailure())
    return Fail(provider->GetLastError().str());

  const int32_t mode = parsed.Has("--multiple") ? kQNLOVMultiple : kQNLOVSingle;
  // Captures locals by reference, so it may be called only while RunLOV is running.
  const std::function<int()> show = [&] { return provider->Show(mode); };
  int answer = kQNLOVCancelled;
  // Offscreen is tested first: with both options given, the script is passed on and played on the
  // offscreen window.
  if (!offscreen.empty()) {
    if (!QNHostLOVOffscreen(show, offscreen, scriptPath, answer, error)) return Fail(error);
    // Without a script the drawn list is closed as cancelled, which counts as success here. A list
    // that failed to run falls through to the error below.
    if (scriptPath.empty() && answer != kQNLOVFailed) return kQNHostExitSuccess;  // drawn, nothing chosen
  } else if (!scriptPath.empty()) {
    if (!QNHostRunUnderScript(scriptPath, "list", show, answer, error,
                              [](int shown) { return shown == kQNLOVFailed; }))
      return Fail(error);
  } else if (!QNHostLOVOnDisplay(show, answer, error)) {
    return Fail(error);
  }
  // Tested before the cancel case, because a failed list has a reason to report and would
  // otherwise be called cancelled.
  if (answer == kQNLOVFailed) return Fail(provider->GetLastError().str());
  if (answer != kQNLOVChosen) return Fail("cancelled, nothing chosen");
  for (int32_t i = 0; i < provider->GetValueCount(); ++i) std::printf("%s\n", provider->GetValue(i).c_str());
  // Catches write errors that the buffered printf calls may not have shown.
  if (std::fflush(stdout) != 0) return Fail("the values cannot be written to standard output");
  return kQNHostExitSuccess;
}

const QNHostCommandRegistrar lovCommand(
    {"lov", "choose values of a universe object from its list of values", &RunLOV, kHelp});

}  // namespace
