// qnhost pick UNIVERSE.json [--conditions] [--offscreen DIR] [--script FILE]:
// shows a universe's classes with their objects (or predefined conditions)
// in the object picker and prints the items chosen, one a line: class\name,
// a tab, the id. Exit code 0 when the picker ended with OK, 1 when it was
// cancelled or could not run, 2 for a wrong command line.
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "command_line.h"
#include "commands.h"
#include "pick_dialog.h"
#include "pick_windows.h"
#include "universe_loading.h"
#include "viewkit/ui.h"
#include "script_run.h"

namespace {

// Printed after the reason when the options don't parse, and alone for a wrong operand count or an
// empty option value. kHelp repeats this text, so the two change together.
constexpr const char* kUsage =
    "usage: qnhost pick UNIVERSE.json [--conditions] [--profile NAME] [--offscreen DIR] [--script FILE]\n";

constexpr std::string_view kHelp =
    "usage: qnhost pick UNIVERSE.json [--conditions] [--profile NAME] [--offscreen DIR] [--script FILE]\n"
    "\n"
    "Shows the universe's classes with their objects, as the query panel shows\n"
    "them (hidden objects and objects above the user's access level left out),\n"
    "and prints the items chosen, one a line: class\\name, a tab, the id.\n"
    "The picker opens on the display (DISPLAY or WAYLAND_DISPLAY); --script\n"
    "answers it from a UI script instead (docs/ui-script-format.md): the tree\n"
    "is control 7102, {\"select\": 7102, \"index\": N} selects node N alone (as a\n"
    "click; -1 none), {\"notify\": 7102, \"code\": 1302, \"detail\": N} adds it\n"
    "(as a Ctrl+click), {\"click\": 1} is OK and {\"click\": 2} Cancel.\n"
    "--offscreen draws it without a display and writes DIR/pick.png; with\n"
    "--script the steps are then played on that window.\n"
    "\n"
    "options:\n"
    "  --conditions     show predefined conditions instead of objects\n"
    "  --profile NAME   the universe's parameter profile\n"
    "  --offscreen DIR  draw the picker offscreen and write DIR/pick.png\n"
    "  --script FILE    answer the picker from a JSON UI script\n"
    "  -h, --help       this text\n"
    "\n"
    "example: qnhost pick samples/retail.json --script pick-two.json\n";

// Returns the failure code so that callers can report and leave in one statement. The format must
// hold exactly one %s, filled by what; variable text goes in what, where a percent sign is printed
// as it stands.
int Fail(const char* format, const std::string& what) {
  std::fprintf(stderr, "qnhost pick: ");
  std::fprintf(stderr, format, what.c_str());
  std::fprintf(stderr, "\n");
  return kQNHostExitFailure;
}

// Runs the dialog under the script; false with the script's first error.
int RunPick(std::span<char*> args) {
  static constexpr QNHostOptionSpec kOptions[] = {
      {"--conditions", false}, {"--profile", true}, {"--offscreen", true}, {"--script", true}};
  QNHostParsedArgs parsed;
  std::string error;
  if (!QNHostParseArgs(args, kOptions, parsed, error)) {
    std::fprintf(stderr, "qnhost pick: %s\n%s", error.c_str(), kUsage);
    return kQNHostExitUsage;
  }
  // Further down, an empty string means that the option was not given. Without this check,
  // --script "" would open the picker on the display instead of being refused.
  const bool emptyValue = parsed.AnyGivenEmpty({"--profile", "--offscreen", "--script"});
  if (parsed.operands.size() != 1 || emptyValue) {
    std::fprintf(stderr, "%s", kUsage);
    return kQNHostExitUsage;
  }
  const std::string file(parsed.operands[0]);
  const std::string profile(parsed.Last("--profile"));
  const std::string offscreen(parsed.Last("--offscreen"));
  const std::string scriptPath(parsed.Last("--script"));

  std::unique_ptr<QNFileUniverse> universe;
  if (!QNHostLoadUniverse("pick", file.c_str(), profile.empty() ? nullptr : profile.c_str(), universe))
    return kQNHostExitFailure;
  // The universe is declared before the dialog built from it, so it is destroyed after it.
  QNPickDialog dialog(*universe, parsed.Has("--conditions"));

  // Starting from Cancel, a run that leaves the code unset counts as nothing chosen.
  int endCode = kQNControlCancel;
  // Tested first because the offscreen run takes the script too: with both options given, the
  // script plays on that window, and the next branch serves --script alone. A false return means
  // the picker could not run; a cancelled one is told by endCode.
  if (!offscreen.empty()) {
    if (!QNHostPickOffscreen(dialog, offscreen, scriptPath, endCode, error)) return Fail("%s", error);
  } else if (!scriptPath.empty()) {
    if (!QNHostRunUnderScript(scriptPath, "picker", [&] { return QNUI::RunModal(dialog); }, endCode, error))
      return Fail("%s", error);
  } else {
    if (!QNHostPickOnDisplay(dialog, endCode, error)) return Fail("%s", error);
  }
  // Must come before the OK test, which would report this code as a cancellation.
  if (endCode == kQNDialogNotOpened) return Fail("%s", "the picker could not be opened");
  if (endCode != kQNControlOK) return Fail("%s", "cancelled, nothing chosen");
  // An item named Customer\City with id 12 gives that name, a tab and 12. With nothing picked, no
  // line is printed and the exit code is still 0.
  for (const QNPickedItem& item : dialog.Picked()) std::printf("%s\t%d\n", item.name.c_str(), item.id);
  // Output is buffered, so a full disk may show only at this flush.
  if (std::fflush(stdout) != 0) return Fail("%s", "the items cannot be written to standard output");
  return kQNHostExitSuccess;
}

const QNHostCommandRegistrar pickCommand(
    {"pick", "choose universe objects or conditions in the object picker", &RunPick, kHelp});

}  // namespace
