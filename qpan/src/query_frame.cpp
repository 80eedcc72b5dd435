// The query panel frame: its bars, its creation, the command table, the
// message filter of mode 1 and the two window settings.
#include "qpan/query_frame.h"

#include "qpan/panel.h"
#include "qpan/query_frame_texts.h"
#include "qpan/query_panel.h"
#include "query/query.h"
#include "universe/parameters.h"
#include "universe/universe.h"
#include "utilkit/restext.h"
#include "viewkit/control_makers.h"
#include "viewkit/dialog.h"

namespace {

// The title the frame is built with, before the universe's name is known.
constexpr const char kBaseTitle[] = "Query Panel";

// SaveSettings and LoadSettings share these stored names. Changing one makes the values already
// saved under the old name unreachable.
constexpr const char kKeyWrap[] = "Wrap Result Objects";
constexpr const char kKeyHelpBar[] = "Help Bar";

// The flag is stored as decimal text, so 1 becomes "1", and LoadSettings reads it back as a
// number. The cast matches the argument to the %u format.
QNSuccess WriteFlag(QNRegisterySection& section, std::string_view key, int value) {
  return section.SetString(key, QNString::Format("%u", static_cast<unsigned>(value)).view());
}

}  // namespace

// ---- bars ----------------------------------------------------------------------

bool CQPButtonBar::Create(C3PaneFrameWnd& frame) {
  // Nothing may touch the frame's state before the bar exists, as the state is dereferenced
  // without a test just below.
  if (!frame.CreateBar(kBarId, kTemplate)) return false;
  QNDialogState& state = *frame.State();
  // The bar's template places the depth box by its maker's class name: the
  // maker makes it a drop-down list, as a dialog's preparation would.
  bool made = true;
  for (const int id : frame.BarControls(kBarId)) {
    // Controls that are not custom, or that already have a maker, are left alone, so no control is
    // made twice.
    if (state.Kind(id) != QNControlKind::Custom || state.Maker(id) != nullptr) continue;
    const QNString className = state.Control(id).className;
    // The maker call stands to the left of the && so that it runs for every remaining control even
    // after one has failed. With the operands swapped, the first failure would stop the later ones
    // from being made.
    made = QNMakeCustomControl(state, id, className.view()) != 0 && made;
  }
  // The buttons are labelled even when the box could not be made.
  OnInitDialog(state);
  return made;
}

void CQPButtonBar::OnInitDialog(QNDialogState& state) const {
  state.SetText(kQNCmdOptions, QNResourceString(kQNTextButtonOptions).view());
  // Only the accept button's label depends on the mode: in list-of-values mode it has a text of
  // its own.
  const int32_t accept = mode_ == kQNPanelModeListOfValues ? kQNTextButtonAcceptValues : kQNTextButtonAccept;
  state.SetText(kQNCmdAccept, QNResourceString(accept).view());
  state.SetText(kQNCmdRun, QNResourceString(kQNTextButtonRun).view());
  state.SetText(kQNCmdCancel, QNResourceString(kQNTextButtonCancel).view());
}

bool CQPHelpBar::Create(C3PaneFrameWnd& frame) {
  if (!frame.CreateBar(kBarId, kTemplate)) return false;
  // Remembered only once the bar has been created. Until then SetText does nothing and Text
  // returns an empty string, so both may be called early.
  frame_ = &frame;
  return true;
}

void CQPHelpBar::SetText(std::string_view text) {
  if (frame_ && frame_->State()) frame_->State()->SetText(kControlText, text);
}

QNString CQPHelpBar::Text() const {
  return frame_ && frame_->State() ? frame_->State()->Text(kControlText) : QNString();
}

// ---- the frame -----------------------------------------------------------------

CQPFrameWnd::CQPFrameWnd(QNQueryPanel& controller, QNOutlineNode* outlineRoot)
    : C3PaneFrameWnd(kBaseTitle, kQNHelpQueryPanel),
      controller_(controller),
      buttonBar_(std::make_unique<CQPButtonBar>(controller.GetMode())),
      helpBar_(std::make_unique<CQPHelpBar>()),
      outlineRoot_(outlineRoot),
      mode_(controller.GetMode()) {
  AddCommands();
  SetAccelerator(kQNKeyF1, kQNCmdHelp);
}

CQPFrameWnd::~CQPFrameWnd() = default;

// Each entry ties a command to its action and to an enabler that gives its enabled and checked
// state. The lambdas capture this, so the table must not be used after the frame is gone.
void CQPFrameWnd::AddCommands() {
  QNCommandTable& table = Commands();
  const auto always = [] { return QNCommandStatus{true, false}; };
  const auto never = [] { return QNCommandStatus{false, false}; };
  table.Add(kQNCmdHelpText, nullptr, always);
  table.Add(kQNCmdAccept, [this] { OnAccept(); }, [this] { return UpdateAccept(); });
  table.Add(kQNCmdRun, [this] { OnRun(); }, [this] { return UpdateRun(); });
  table.Add(kQNCmdCancel, [this] { OnCancel(); }, always);
  table.Add(kQNCmdOptions, [this] { OnOptions(); }, [this] { return UpdateEdit(); });
  table.Add(kQNCmdShowTree, [this] { OnShowTree(); }, [this] { return UpdateShowTree(); });
  table.Add(kQNCmdShowHelpBar, [this] { OnShowHelpBar(); }, [this] { return UpdateShowHelpBar(); });
  table.Add(kQNCmdWrapResults, [this] { OnWrapResults(); }, [this] { return UpdateWrapResults(); });
  table.Add(kQNCmdUnused, [] {}, never);
  table.Add(kQNCmdListOfValues, [this] { OnListOfValues(); }, [this] { return UpdateListOfValues(); });
  table.Add(kQNCmdSortSelected, [this] { OnSortSelected(); }, [this] { return UpdateSortSelected(); });
  table.Add(kQNCmdSecondSort, [this] { OnSecondSort(); }, never);
  table.Add(kQNCmdSortDialog, [this] { OnSortDialog(); }, [this] { return UpdateEdit(); });
  table.Add(kQNCmdScope, [this] { OnScope(); }, [this] { return UpdateScope(); });
  table.Add(kQNCmdNewRequest, [this] { OnNewRequest(); }, [this] { return UpdateNewRequest(); });
  // The box itself is the command: choices arrive as its selection events.
  table.Add(kQNCmdDepth, [] {}, [this] { return UpdateDepth(); });
  table.Add(kQNCmdShowSql, [this] { OnShowSql(); }, [this] { return UpdateShowSql(); });
  table.Add(kQNCmdRefreshUniverse, [this] { OnRefreshUniverse(); }, [this] { return UpdateRefreshUniverse(); });
  table.Add(kQNCmdHelp, [this] { OnHelp(); }, always);
}

int CQPFrameWnd::OnCreate() {
  int result = C3PaneFrameWnd::OnCreate();
  if (result >= 0) {
    for (int i = 0; i < static_cast<int>(kQNHelpQueryPanes.size()); ++i)
      SetPaneHelpContext(i, kQNHelpQueryPanes[static_cast<size_t>(i)]);
    (void)buttonBar_->Create(*this);
    // The bar is created even when it is to stay hidden, so that LoadSettings and the show command
    // can reveal it later without building it.
    if (helpBar_->Create(*this)) ShowBar(CQPHelpBar::kBarId, helpBarShown_ == 1);
    // Stays empty when the controller has no universe or the universe has no options; the title is
    // then formatted with an empty name.
    QNString name;
    if (QNUniverse* universe = controller_.GetUniverse())
      if (QNUniverseOptions* options = universe->GetOptions()) name = options->GetDisplayName();
    SetTitle(QNResourceFormat(kQNTextFrameTitle, name).view());
    result = 0;
  } else {
    result = -1;
  }
  if (!images_.IsValid()) return 0;
  QNTabControl* tabs = CreateTabControl();
  if (!tabs) return 0;
  tabs->SetImageList(images_);
  FillTabs();
  // The window opens on tab 0: its request's result objects and conditions.
  if (tabs->Count() > 0) {
    (void)controller_.RefreshResultPane(0);
    (void)controller_.RefreshConditionPane(0);
  }
  // The depth box is made by the button bar's creation above, so this has to come after it. The
  // first call also fills the box with its entries.
  ShowDepth();
  return result;
}

// Closing the window takes the same path as the cancel command, so the controller is told of it
// either way.
void CQPFrameWnd::OnClose() { OnCancel(); }

void CQPFrameWnd::SetHelpText(std::string_view text) { helpBar_->SetText(text); }

// Messages go to the host only in callback mode and only when a callback is set; otherwise the
// base class filters them. When the host is asked, its answer is the result and the base class
// does not see the message.
int CQPFrameWnd::FilterMessage(const QNPanelMessage& message) {
  if (mode_ != kQNPanelModeCallback || controller_.GetPanelCallback() == nullptr)
    return C3PaneFrameWnd::FilterMessage(message);
  // Emptied for each message, so that the host finds nothing left over from the call before.
  callbackRecord_ = QNPanelCallbackRecord{};
  // The host gets its own copy: what it does with it cannot touch the frame's.
  QNPanelMessage forwarded = message;
  return controller_.CallPanelCallback(kQNPanelCallbackFilterMessage, callbackRecord_, &forwarded);
}

// All three writes are tried before any status is looked at, so one failure does not keep the
// others from being saved. If the wrap flag fails and the help bar flag succeeds, the latter is
// stored and the wrap failure is returned.
QNSuccess CQPFrameWnd::SaveSettings(QNRegisterySection& section) {
  const QNSuccess base = C3PaneFrameWnd::SaveSettings(section);
  const QNSuccess wrap = WriteFlag(section, kKeyWrap, controller_.GetWrap() == 1 ? 1 : 0);
  const QNSuccess help = WriteFlag(section, kKeyHelpBar, helpBarShown_);
  if (base.IsFailure()) return base;
  if (wrap.IsFailure()) return wrap;
  return help;
}

// Unlike saving, loading stops at the first failure: if the help bar value cannot be read, the
// wrap setting is not read either and keeps its current state.
QNSuccess CQPFrameWnd::LoadSettings(QNRegisterySection& section) {
  if (QNSuccess base = C3PaneFrameWnd::LoadSettings(section); base.IsFailure()) return base;
  int32_t helpBar = 0;
  if (QNSuccess s = section.GetNumber(kKeyHelpBar, helpBar); s.IsFailure()) return s;
  // Taken over only after a successful read, so a failed one leaves the current choice standing.
  helpBarShown_ = helpBar;
  // The window already exists when the settings are read: show the bar as
  // stored now, not only at the next creation.
  if (HasBar(CQPHelpBar::kBarId)) ShowBar(CQPHelpBar::kBarId, helpBarShown_ == 1);
  int32_t wrap = 0;
  if (QNSuccess s = section.GetNumber(kKeyWrap, wrap); s.IsFailure()) return s;
  // Any number but 0 turns wrapping on, whereas the help bar is shown only for exactly 1.
  if (wrap != 0)
    controller_.SetWrap();
  else
    controller_.ClearWrap();
  return QNSuccess::Ok();
}
