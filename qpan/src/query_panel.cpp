// QNQueryPanel: construction and destruction, the permissions, the modal
// run and its endings (accept, run, cancel, commit), the panel callback,
// the lists on the window's state, and the session adapter that the
// provider's panel-and-run loop builds through the factory of qpan/panel.h.
#include "qpan/query_panel.h"

#include <utility>

#include "objpick/cls_obj_tree_list.h"
#include "panelbase/pane_container.h"
#include "qpan/dataprovider.h"
#include "qpan/outline_node.h"
#include "qpan/panel_list_objects.h"
#include "qpan/panel_list_operators.h"
#include "qpan/query_frame.h"
#include "qpan/query_panes.h"
#include "query/query.h"
#include "query/request.h"
#include "stmtforge/sql_generator.h"
#include "switchboard/busclient.h"
#include "universe/parameters.h"
#include "universe/universe.h"
#include "viewkit/ui.h"

namespace {

// The universe asks for its preparation before a new query when its state
// value is this.
constexpr int32_t kUniverseNeedsPreparation = 1;
// The view around the condition-editor pane: the window system sizes it.
constexpr const char kBrowserViewClass[] = "CQPBrowserView";

// Leaves viewkit's wait state on every path out of a scope.
class WaitScope {
 public:
  WaitScope() { QNUI::BeginWait(); }
  ~WaitScope() { QNUI::EndWait(); }
  WaitScope(const WaitScope&) = delete;
  WaitScope& operator=(const WaitScope&) = delete;
};

}  // namespace

QNQueryPanel::QNQueryPanel(QNQpanDataProvider* provider, std::string_view prefix, std::string_view title,
                           int32_t mode, QNPanelCallback callback, std::optional<int32_t> excludedObject)
    : QNPanelBase(prefix, title),
      provider_(provider),
      mode_(mode),
      callback_(callback),
      excludedObject_(excludedObject) {
  WaitScope wait;
  _QNQuery* source = provider_ ? provider_->GetQpanQuery() : nullptr;
  QNUniverse* universe = source ? source->GetUniverse() : nullptr;
  // Without a query on a universe there is nothing to edit: the panel stays
  // closed (RunModal answers 0) and every operation answers 0.
  if (universe == nullptr) return;

  const QNString* name = source->GetName();
  workingQuery_ = std::make_unique<_QNQuery>(name ? *name : QNString(), universe);
  *workingQuery_ = *source;
  query_ = workingQuery_.get();

  if (universe->GetStateValue() == kUniverseNeedsPreparation) (void)universe->Prepare();

  auto* first = static_cast<_QNRequest*>(query_->GetRequest(0));
  if (first == nullptr) first = static_cast<_QNRequest*>(query_->AddRequest());
  if (first != nullptr) TakeRequest(first);

  outlineRoot_ = std::make_unique<QNOutlineNode>(nullptr);
  auto* frame = static_cast<CQPFrameWnd*>(RegisterFrame(std::make_unique<CQPFrameWnd>(*this, outlineRoot_.get())));

  paneSet_ = std::make_unique<QNQueryPaneSet>(this);
  SetActivePaneSet(paneSet_.get());

  ClearWrap();

  if (frame != nullptr) {
    editorPane_ = std::make_unique<QNConditionEditorPane>(this, universe);
    if (QNPanelView* view = CreateView(kBrowserViewClass, QNRect{}, editorPane_.get())) frame->SetView(view);
  }

  RebuildTabList();
  ReadPermissions();
}

QNQueryPanel::~QNQueryPanel() {
  // The frame, the panes and the lists refer to the working query and to
  // each other: they go first, the frame before what it shows, while the
  // query still exists.
  CloseWindow();
  ReleaseLists();
  (void)RegisterFrame(nullptr);
  SetActivePaneSet(nullptr);
  paneSet_.reset();
  editorPane_.reset();
  outlineRoot_.reset();
  tabList_.clear();
  currentRequest_ = nullptr;
  resultPart_ = nullptr;
  sortPart_ = nullptr;
  conditionPart_ = nullptr;
  // Uncommitted, the working copy is still ours, whatever the exit code.
  workingQuery_.reset();
  query_ = nullptr;
}

void QNQueryPanel::ReadPermissions() {
  if (mode_ == kQNPanelModeAllPermissions) {
    rightViewSQL_ = rightEditSQL_ = rightEditQuery_ = rightListsOfValues_ = 1;
    rightRefreshUniverse_ = 0;
    return;
  }
  QNBusClient* owner = provider_ ? provider_->GetBusOwner() : nullptr;
  // Without an owner nobody can grant anything: every switch stays 0.
  if (owner == nullptr) return;
  const auto granted = [owner](int32_t code) { return owner->IsRightGranted(code) == 1 ? 1 : 0; };
  rightViewSQL_ = granted(kQNRightViewSQL);
  rightEditSQL_ = granted(kQNRightEditSQL);
  rightEditQuery_ = granted(kQNRightEditQuery);
  rightListsOfValues_ = granted(kQNRightListsOfValues);
  rightRefreshUniverse_ = granted(kQNRightRefreshUniverse);
}

void QNQueryPanel::TakeRequest(_QNRequest* request) {
  currentRequest_ = request;
  resultPart_ = request ? request->ResultPart() : nullptr;
  sortPart_ = request ? request->SortPart() : nullptr;
  conditionPart_ = request ? request->ConditionPart() : nullptr;
}

int32_t QNQueryPanel::RunModal() {
  if (mode_ == kQNPanelModeNotOpened) return 0;
  QNUniverse* universe = GetUniverse();
  if (universe == nullptr || Frame() == nullptr || editorPane_ == nullptr) return 0;
  QNParameters* parameters = universe->GetParameters();
  if (parameters == nullptr || parameters->GetText(kQNTextDisplayName, universeText_).IsFailure()) return 0;

  const int code = QNPanelBase::RunModal(editorPane_.get(), mode_);
  // The lists' control lived in the window's state, gone with the window.
  ReleaseLists();
  // A window that the user or the window system closed without one of the
  // panel's commands ended as a cancel: never hand the loop an exit code of
  // 0, which it would take for an accepted panel.
  if (code != 0 && exitCode_ == 0) exitCode_ = kQNPanelExitCancel;
  return code;
}

void QNQueryPanel::SetGenerator(std::unique_ptr<_QNSqlGenerator> generator) { generator_ = std::move(generator); }

std::unique_ptr<_QNSqlGenerator> QNQueryPanel::TakeGenerator() { return std::move(generator_); }

int QNQueryPanel::SetExitCode(int32_t code) {
  if (code == kQNPanelExitCancel || code == kQNPanelExitAccept || code == kQNPanelExitRun) {
    exitCode_ = code;
    return 1;
  }
  exitCode_ = 0;
  return 0;
}

void QNQueryPanel::CommitQuery() {
  if (committed_ || !workingQuery_ || provider_ == nullptr) return;
  // The provider owns the query from now on; query_ stays valid for the
  // windows until the panel goes, as the provider outlives the panel.
  provider_->SetQuery(std::move(workingQuery_));
  committed_ = true;
}

int QNQueryPanel::Finish(int32_t exitCode) {
  if (exitCode != kQNPanelExitAccept && exitCode != kQNPanelExitRun) return 0;
  if (query_ == nullptr || IsQueryComplete() == 0) return 0;
  if (exitCode == kQNPanelExitRun) TellPanelCallbackEditEnds();
  (void)query_->ApplyScope();
  CommitQuery();
  SetExitCode(exitCode);
  if (C3PaneFrameWnd* frame = Frame(); frame && frame->State()) frame->EndModalLoop(exitCode);
  return 1;
}

void QNQueryPanel::Cancel() {
  TellPanelCallbackEditEnds();
  SetExitCode(kQNPanelExitCancel);
  if (C3PaneFrameWnd* frame = Frame(); frame && frame->State()) frame->EndModalLoop(kQNPanelExitCancel);
}

int QNQueryPanel::CallPanelCallback(int32_t code, QNPanelCallbackRecord& record, void* extra) const {
  if (callback_ == nullptr) return -1;
  if (record.provider == nullptr) record.provider = GetDataProvider();
  return callback_(code, &record, extra);
}

void QNQueryPanel::TellPanelCallbackEditEnds() const {
  QNPanelCallbackRecord record;
  (void)CallPanelCallback(kQNPanelCallbackHostChooser, record, nullptr);
}

bool QNQueryPanel::CreateLists(QNDialogState& state) {
  QNUniverse* universe = GetUniverse();
  if (universe == nullptr) return false;
  const int32_t hostMode = provider_ ? provider_->GetKind() : 0;
  tree_ = std::make_unique<QNCOTreeList>(&state, universe);
  operatorList_ = std::make_unique<CQPOperatorTreeList>(&state, universe, hostMode);
  operandList_ = std::make_unique<CQPOperandTreeList>(&state, hostMode);
  hostList_ = std::make_unique<CQPHostTreeList>(&state, this);
  return true;
}

void QNQueryPanel::ReleaseLists() {
  hostList_.reset();
  operandList_.reset();
  operatorList_.reset();
  tree_.reset();
  listControl_ = nullptr;
}

QNUniverse* QNQueryPanel::GetUniverse() const { return query_ ? query_->GetUniverse() : nullptr; }

QNDataProvider* QNQueryPanel::GetDataProvider() const { return provider_; }

CQPFrameWnd* QNQueryPanel::GetFrame() const { return static_cast<CQPFrameWnd*>(Frame()); }

QNResultPane* QNQueryPanel::GetResultPane() const { return paneSet_ ? paneSet_->ResultPane() : nullptr; }

QNConditionPane* QNQueryPanel::GetConditionPane() const { return paneSet_ ? paneSet_->ConditionPane() : nullptr; }

// ---- the session the provider's loop runs -------------------------------------

namespace {

class QNQueryPanelSession : public QNQpanPanelSession {
 public:
  explicit QNQueryPanelSession(const QNQpanPanelArguments& arguments)
      : panel_(arguments.provider, arguments.prefix.view(), arguments.title.view(), arguments.mode,
               arguments.callback, arguments.excludedObject) {}

  void SetKeepSQL(int32_t flag) override { panel_.SetKeepSQL(flag); }
  void SetGenerator(std::unique_ptr<_QNSqlGenerator> generator) override {
    panel_.SetGenerator(std::move(generator));
  }
  int32_t RunModal() override { return panel_.RunModal(); }
  [[nodiscard]] int32_t GetExitCode() const override { return panel_.GetExitCode(); }
  [[nodiscard]] int32_t GetKeepSQL() const override { return panel_.GetKeepSQL(); }
  std::unique_ptr<_QNSqlGenerator> TakeGenerator() override { return panel_.TakeGenerator(); }

 private:
  QNQueryPanel panel_;
};

}  // namespace

QNQpanPanelFactory QNRegisterQueryPanel() {
  return QNRegisterQpanPanelFactory([](const QNQpanPanelArguments& arguments) -> std::unique_ptr<QNQpanPanelSession> {
    if (arguments.provider == nullptr) return nullptr;
    return std::make_unique<QNQueryPanelSession>(arguments);
  });
}
