// qnhost windows --offscreen DIR [--universe UNIVERSE.json]: draws sample
// pictures of the system's windows without a display and writes them as PNG
// files into DIR, one line per file written: the fetch engine's interrupt
// and progress dialogs, the three indicators of a data-access run, the
// universe object picker (with --universe), the condition value editor and
// the query panel's dialogs (cmd_windows_panel.h; most with --universe).
// Exit code 0 when every picture was drawn and written, 1 when one was blank
// or could not be written, 2 for a wrong command line.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "cmd_windows_lov.h"
#include "cmd_windows_panel.h"
#include "cmd_windows_pictures.h"
#include "command_line.h"
#include "commands.h"
#include "fetchcore/dialogs.h"
#include "pick_dialog.h"
#include "qpan/condition_edit.h"
#include "qtview/offscreen.h"
#include "runmeter/statusimpl.h"
#include "universe_loading.h"
#include "viewkit/controls.h"
#include "viewkit/templates.h"

namespace {

// Fills windows with fixed sample values, draws them offscreen and passes them to one shared
// picture folder, which keeps the list of files written. The drawing steps run in a fixed order,
// and the first failure skips the rest and leaves its reason in the shared error string. A
// universe, when given, is loaded before anything is drawn; without one, the pictures that need it
// are left out and the command can still succeed. The paths written so far are printed even when a
// later picture failed.
constexpr const char* kUsage = "usage: qnhost windows --offscreen DIR [--universe UNIVERSE.json] [--profile NAME]\n";

constexpr std::string_view kHelp =
    "usage: qnhost windows --offscreen DIR [--universe UNIVERSE.json] [--profile NAME]\n"
    "\n"
    "Draws sample pictures of the system's windows offscreen (no display is\n"
    "needed) and writes them into DIR as PNG files, printing each file's path:\n"
    "  interrupt.png          the dialog asking how to stop a fetch\n"
    "  progress.png           the fetch progress dialog\n"
    "  indicator-state.png    a data-access run executing its statement\n"
    "  indicator-rows.png     the run fetching: rows and time\n"
    "  indicator-summary.png  the run finished: its rows and time\n"
    "  pick.png               the universe object picker (with --universe)\n"
    "  value-editor.png       the condition value editor over its owner\n"
  "  options.png            the query options (duplicates, row limit)\n"
  "  choice-list.png        the choice among a statement's prompts\n"
  "with --universe, on a sample query of revenue by country (the classes of\n"
  "samples/retail.json):\n"
  "  value-select.png       the choice of the universe's contexts\n"
  "  sql.png                the query's SQL\n"
  "  sort.png               the query's sorts\n"
  "  scope.png              the scope of analysis\n"
  "  wizard.png             the complex-condition wizard's first page\n"
  "  lov.png                the list of values of Geography\\Country, read from\n"
  "                         the universe's database (left out, with a note,\n"
  "                         when the database gives no values)\n"
    "A picture that comes out blank fails the command.\n"
    "\n"
    "options:\n"
    "  --offscreen DIR      the folder to write the pictures in (it must exist)\n"
    "  --universe FILE      the universe of the picker and the query's dialogs\n"
    "  --profile NAME       the universe's parameter profile\n"
    "  -h, --help           this text\n"
    "\n"
    "example: qnhost windows --offscreen /tmp/windows --universe samples/retail.json\n";

int Fail(const std::string& what) {
  std::fprintf(stderr, "qnhost windows: %s\n", what.c_str());
  return kQNHostExitFailure;
}

// The sample run the dialogs and indicators show.
constexpr const char* kSampleAccess = "Sales";
constexpr int32_t kSampleRowLimit = 5000;
// The sample values must lie inside their ranges to look like a run under way: 1860 of 5000 rows
// is about 37 percent, and 14 seconds falls between 0 and 60.
constexpr int32_t kSampleRows = 1860;
constexpr int32_t kSampleSeconds = 14;
constexpr int32_t kSampleMinuteEnd = 60;

// Draws the two dialogs one after the other. The inner block ends the interrupt dialog, window and
// logic, before the progress dialog is built.
bool DrawFetchDialogs(QNHostPictureFolder& pictures, std::string& error) {
  {
    // The restore choice offered: a run over an existing result.
    QNDAInterruptDlg logic(false, kSampleAccess);
    // The window is built on the logic object, so the logic is declared first and destroyed last.
    // The other drawing functions here keep the same order.
    QNOffscreenDialog window(logic);
    if (!pictures.Write(&window, "interrupt.png", error)) return false;
  }
  QNDAFetchProgressDlg logic(kSampleRowLimit, 0);
  QNOffscreenDialog window(logic);
  // The dialog's state is touched only if the window opened. Either way the window goes on to
  // Write, whose result is the function's.
  if (window.IsOpen()) {
    if (QNProgressControl* bar = window.State().Models().FindProgress(QNDAFetchProgressDlg::kControlProgress))
      bar->SetPosition(kSampleRows);
    // The position was set on the control's model, so the window is synchronised with it before
    // the picture is taken.
    window.Sync();
  }
  return pictures.Write(&window, "progress.png", error);
}

// Picks the indicator that belongs to a state; states other than executing and fetching get the
// summary. The result may be null, which the caller checks.
const QNStatusIndicator* IndicatorOf(const QNDAStatusImpl& status, tagQNDAState state) {
  switch (state) {
    case kQNDAStateExecuting: return status.StateIndicator();
    case kQNDAStateFetching: return status.RowsTimeIndicator();
    default: return status.SummaryIndicator();
  }
}

bool DrawIndicators(QNHostPictureFolder& pictures, std::string& error) {
  // One status object passes through all three phases. Its name, ranges, current values and final
  // figures are set before it is shown, so each phase has to change nothing but the state.
  QNDAStatusImpl status;
  status.SetDAName(kSampleAccess);
  status.SetMinMaxTime(0, kSampleMinuteEnd);
  status.SetMinMaxRows(0, kSampleRowLimit);
  status.SetCurrentTime(kSampleSeconds);
  status.SetCurrentRow(kSampleRows);
  status.SetEndingRowTime(kSampleRows, kSampleSeconds);
  status.Show(QNTrue);
  struct Phase {
    tagQNDAState state;
    const char* picture;
  };
  static constexpr Phase kPhases[] = {
      {kQNDAStateExecuting, "indicator-state.png"},
      {kQNDAStateFetching, "indicator-rows.png"},
      {kQNDAStateFinished, "indicator-summary.png"},
  };
  for (const Phase& phase : kPhases) {
    // The state is switched before the indicator is looked up, because the picture is taken
    // through the window id the indicator has at that moment.
    status.SetCurrentState(phase.state);
    const QNStatusIndicator* shown = IndicatorOf(status, phase.state);
    if (shown == nullptr || !pictures.WriteModeless(shown->WindowId(), phase.picture, error)) {
      // A null indicator skips WriteModeless, so no reason has been set and one is made here, such
      // as "indicator-rows.png: the indicator did not open". A reason that is already there is
      // kept.
      if (error.empty()) error = std::string(phase.picture) + ": the indicator did not open";
      return false;
    }
  }
  status.Show(QNFalse);
  return true;
}

bool DrawPicker(QNHostPictureFolder& pictures, QNFileUniverse& universe, std::string& error) {
  QNPickDialog logic(universe, false);
  QNOffscreenDialog window(logic);
  return pictures.Write(&window, "pick.png", error);
}

// The owner of the value editor: a condition's operand, which the editor
// opens over.
class EditorOwner final : public QNDialogLogic {
 public:
  // These ids tie OnInit to Layout: the controls bound there must be the ones the layout creates,
  // so change them together.
  static constexpr int kControlCondition = 1001;
  static constexpr int kControlOperand = 1002;

  [[nodiscard]] QNString Title() const override { return "Condition value"; }
  // The controls come from Layout(), which is handed to QNOffscreenDialog together with this
  // object.
  [[nodiscard]] int TemplateId() const override { return 0; }
  [[nodiscard]] bool OnInit(QNDialogState& state) override {
    return state.Bind({kControlCondition, kControlOperand});
  }
  // The owner handles no event of its own; it serves as the background of the picture.
  bool OnEvent(QNDialogState& /*state*/, const QNDialogEvent& /*event*/) override { return false; }

  // Its layout: the condition's text and the operand the editor covers.
  static QNTemplate Layout() {
    // Static storage keeps the array valid after the return, whether the layout copies the lines
    // or refers to them.
    static const QNTemplateControl kLines[] = {
        Line(0, QNControlKind::Unknown, 0, kOwnerWidth, "Condition value"),
        Line(kControlCondition, QNControlKind::Static, 0, 0, "Quantity sold is greater than"),
        // Empty: the editor covers the operand while it runs.
        Line(kControlOperand, QNControlKind::Static, 1, kOperandWidth, ""),
    };
    QNTemplate layout;
    layout.lines = kLines;
    return layout;
  }

 private:
  static constexpr int32_t kOwnerWidth = 36;  // in average characters
  static constexpr int32_t kOperandWidth = 12;

  // Fields not set here keep the defaults of QNTemplateControl. The texts passed in are string
  // literals, so they last as long as the program.
  static QNTemplateControl Line(int32_t id, QNControlKind kind, int32_t column, int32_t minimumWidth,
                                std::string_view text) {
    QNTemplateControl line;
    line.id = id;
    line.kind = kind;
    line.column = column;
    line.minimumWidth = minimumWidth;
    line.literal = text;
    return line;
  }
};

// The editor typed into over its owner, drawn before the edit is committed.
bool DrawValueEditor(QNHostPictureFolder& pictures, std::string& error) {
  // Logic, layout and owner are locals that stay alive until the edit below is over, because the
  // callback draws the owner while the editor is open.
  EditorOwner logic;
  const QNTemplate layout = EditorOwner::Layout();
  QNOffscreenDialog owner(logic, layout);
  if (!owner.IsOpen()) {
    error = "value-editor.png: the editor's owner did not open";
    return false;
  }
  // Over the operand's cell, right of the condition's text.
  static constexpr QNRect kOperandPlace{.left = 200, .top = 8, .right = 300, .bottom = 32};
  // Used twice: as the editor's starting text and as the count of Backspace presses. "100" gives
  // three presses, which empty the field before "250" is typed; a longer value needs no other
  // change.
  static constexpr std::string_view kOldValue = "100";
  bool drawn = false;
  // Must be set up before Edit is called, since the steps run from inside that modal call. The
  // lambda captures by reference, and what it uses is declared earlier and so outlives it.
  QNOffscreenOnModal steps([&](QNOffscreenModal& editor) {
    // The operand's value replaced by a new one, as a user types it.
    for (size_t i = 0; i < kOldValue.size(); ++i) (void)editor.Key(QNOffscreenKey::Backspace);
    // The picture is taken of the owner after the typing and before Enter, while the editor still
    // lies over the operand. Enter follows even if typing or drawing failed, so that the editor is
    // not left waiting.
    drawn = editor.Type("250") && pictures.Write(&owner, "value-editor.png", error);
    (void)editor.Key(QNOffscreenKey::Enter);
  });
  CQPConditionEdit editor(CQPConditionEdit::kNumberEntry);
  (void)editor.Edit(nullptr, kOperandPlace, nullptr, kOldValue);
  // If the editor never opened, the callback did not run: drawn is still false and no reason was
  // recorded, so one is given here.
  if (!steps.Seen()) error = "value-editor.png: the editor did not open";
  return drawn;
}

int RunWindows(std::span<char*> args) {
  static constexpr QNHostOptionSpec kOptions[] = {{"--offscreen", true}, {"--universe", true}, {"--profile", true}};
  QNHostParsedArgs parsed;
  std::string error;
  if (!QNHostParseArgs(args, kOptions, parsed, error)) {
    std::fprintf(stderr, "qnhost windows: %s\n%s", error.c_str(), kUsage);
    return kQNHostExitUsage;
  }
  const std::string folder(parsed.Last("--offscreen"));
  const std::string universePath(parsed.Last("--universe"));
  const std::string profile(parsed.Last("--profile"));
  // An option given with an empty value is a usage error. After this check an empty universePath
  // or profile means that the option is absent.
  const bool emptyValue = (parsed.Has("--universe") && universePath.empty()) ||
                          (parsed.Has("--profile") && profile.empty());
  if (!parsed.operands.empty() || emptyValue) {
    std::fprintf(stderr, "%s", kUsage);
    return kQNHostExitUsage;
  }
  // A missing or empty --offscreen gets a message of its own, because the command has no way to
  // show the windows on a display.
  if (folder.empty()) {
    std::fprintf(stderr, "qnhost windows: the pictures are drawn offscreen only: give --offscreen DIR\n%s", kUsage);
    return kQNHostExitUsage;
  }
  // The error_code overload does not throw, so a path that cannot be examined is reported like a
  // folder that does not exist.
  std::error_code fsError;
  if (!std::filesystem::is_directory(folder, fsError)) return Fail("no folder " + folder + " to write the pictures in");

  // The universe first, so that a bad one fails before any picture is written.
  std::unique_ptr<QNFileUniverse> universe;
  if (!universePath.empty() &&
      !QNHostLoadUniverse("windows", universePath.c_str(), profile.empty() ? nullptr : profile.c_str(), universe))
    return kQNHostExitFailure;

  (void)QNOffscreenSession();
  QNHostPictureFolder pictures{std::filesystem::path(folder)};
  // The order of the operands is the order of drawing. "!universe ||" lets a step count as done
  // when no universe was given: the picker and the panel dialogs are then skipped, while the value
  // editor and the query options are still drawn.
  const bool drawn = DrawFetchDialogs(pictures, error) && DrawIndicators(pictures, error) &&
                     (!universe || DrawPicker(pictures, *universe, error)) && DrawValueEditor(pictures, error) &&
                     QNHostDrawPanelOptions(pictures, error) &&
                     (!universe || QNHostDrawPanelDialogs(pictures, *universe, error));
  std::string note;
  // Tried last, and only when everything before it was drawn and a universe is loaded. Otherwise
  // the value is true, so an earlier failure keeps its own error text. It is given the universe's
  // path and profile, not the object loaded above.
  const bool listDrawn = !drawn || !universe || QNHostDrawListOfValues(pictures, universePath, profile, note, error);
  for (const std::string& path : pictures.Written()) std::printf("%s\n", path.c_str());
  if (!note.empty()) std::fprintf(stderr, "qnhost windows: %s\n", note.c_str());
  // Checked after the paths and the note are printed, so a failed run still tells which files it
  // left in the folder.
  if (!drawn || !listDrawn) return Fail(error);
  if (std::fflush(stdout) != 0) return Fail("the file names cannot be written to standard output");
  return kQNHostExitSuccess;
}

const QNHostCommandRegistrar windowsCommand(
    {"windows", "draw sample pictures of the windows offscreen into PNG files", &RunWindows, kHelp});

}  // namespace
