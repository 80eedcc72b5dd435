// The query SQL dialog: the controls and their rules, the select tree, the
// generators it holds and hands back, regeneration, OK and Cancel.
#include "qpan/sql_dialog.h"

#include <utility>

#include "qpan/dataprovider.h"
#include "qpan/sql_dialog_texts.h"
#include "stmtforge/gen_select.h"
#include "stmtforge/sql_generator.h"
#include "universe/universe.h"
#include "utilkit/restext.h"
#include "viewkit/controls.h"
#include "viewkit/notify_codes.h"
#include "viewkit/tree_control.h"
#include "viewkit/ui.h"

namespace {

// Pairs a control of the dialog with the resource text it shows.
struct ControlText {
  int control;
  int32_t text;
};

// The SQL edit and the select tree are missing because their content comes from the generator,
// through ShowTree.
constexpr ControlText kControlTexts[] = {
    {kQNControlOK, kQNTextSqlOK},
    {kQNControlCancel, kQNTextSqlCancel},
    {CQPSqlDialog::kControlHelp, kQNTextSqlHelp},
    {CQPSqlDialog::kControlKeepSql, kQNTextSqlKeep},
    {CQPSqlDialog::kControlRegenerate, kQNTextSqlRegenerate},
    {CQPSqlDialog::kControlCheck, kQNTextSqlCheck},
    {CQPSqlDialog::kControlSave, kQNTextSqlSave},
};

}  // namespace

// The generator comes separately: without a SetGenerator call before Run, OnInit refuses to open.
CQPSqlDialog::CQPSqlDialog(void* parentWindow, QNQpanDataProvider* provider, _QNQuery* query, int editSwitch)
    : parent_(parentWindow), provider_(provider), query_(query), editSwitch_(editSwitch) {}

// The tree list goes first: its nodes point into the generators' trees.
CQPSqlDialog::~CQPSqlDialog() { tree_.reset(); }

// Takes ownership. root_ is cleared because it may point into a generator destroyed here; OnInit
// sets it again from the new one.
void CQPSqlDialog::SetGenerator(std::unique_ptr<_QNSqlGenerator> generator) {
  regenerated_.reset();
  own_ = std::move(generator);
  root_ = nullptr;
  accepted_ = false;
}

// Hands ownership back to the caller and leaves the dialog without a generator, so another opening
// needs SetGenerator first. The tree list goes before any generator it points into.
std::unique_ptr<_QNSqlGenerator> CQPSqlDialog::TakeGenerator() {
  tree_.reset();
  root_ = nullptr;
  // After OK the regenerated generator replaces the one passed in. After any other end it is
  // dropped and the caller gets its own back, as if Regenerate had not been pressed.
  if (accepted_ && regenerated_) {
    own_.reset();
    return std::move(regenerated_);
  }
  regenerated_.reset();
  // Only OK gives the root new SQL; any other end finds it as it opened.
  if (!accepted_ && own_) {
    // Only a root without children is restored, since OnInit keeps no SQL for a combination.
    if (_QNGenSelect* root = own_->GetSelectTree(); root != nullptr && root->GetChildCount() == 0 &&
                                                    root->GetSQL() != openingSql_)
      (void)root->SetSQL(openingSql_);
  }
  return std::move(own_);
}

int CQPSqlDialog::Run() { return QNUI::RunModal(*this, kQNControlCancel); }

QNString CQPSqlDialog::Title() const { return QNResourceString(kQNTextSqlCaption); }

// A regenerated generator takes precedence over the one passed in; checking, saving and
// regenerating all work on the one returned here.
_QNSqlGenerator* CQPSqlDialog::Current() const { return regenerated_ ? regenerated_.get() : own_.get(); }

// Hand-written SQL can only be edited and kept for a lone select that is not merged.
// ApplyEditRules and Accept share this test, so they cannot disagree on it.
bool CQPSqlDialog::IsSingleSelect() const {
  return root_ != nullptr && root_->GetChildCount() == 0 && root_->IsMerged() == 0;
}

// Returning false refuses the dialog. The provider, query, generator, select tree, and universe
// with its parameters must all be there before any control is touched.
bool CQPSqlDialog::OnInit(QNDialogState& state) {
  // Each opening starts from the panel's generator.
  regenerated_.reset();
  tree_.reset();
  accepted_ = false;
  if (provider_ == nullptr || query_ == nullptr || !own_) return false;
  root_ = own_->GetSelectTree();
  const QNUniverse* universe = own_->GetUniverse();
  if (root_ == nullptr || universe == nullptr || universe->GetParameters() == nullptr) return false;
  if (!state.Bind({kQNControlOK, kQNControlCancel, kControlHelp, kControlSql, kControlKeepSql, kControlRegenerate,
                   kControlCheck, kControlSave, kControlTree}))
    return false;
  tree_ = std::make_unique<CQPSelectTreeList>(&state);
  if (tree_->CreateControl(kControlTree, 0) == 0) return false;
  QNEditControl* edit = state.Models().Edit(kControlSql);
  if (edit == nullptr) return false;
  edit->SetMultiLine(true);

  // 1 means the text shown needs no check before OK: it comes from the generator, or has passed
  // CheckSql.
  valid_ = 1;
  edited_ = 0;
  // Only a single select's SQL can be given back; a combination's is its members'.
  openingSql_ = root_->GetChildCount() == 0 ? root_->GetSQL() : QNString();
  for (const ControlText& entry : kControlTexts) state.SetText(entry.control, QNResourceString(entry.text));
  ApplyEditRules(state);
  return ShowTree(state);
}

// Depends on root_, so it runs again whenever root_ changes. Unless the select is editable and the
// switch is exactly 1, the edit is read-only and Keep, Regenerate and Check are disabled; Save is
// left alone.
void CQPSqlDialog::ApplyEditRules(QNDialogState& state) const {
  const bool editable = IsSingleSelect() && editSwitch_ == 1;
  if (QNEditControl* edit = state.Models().Edit(kControlSql)) edit->SetReadOnly(!editable);
  for (int control : {kControlKeepSql, kControlRegenerate, kControlCheck}) state.Enable(control, editable);
  state.Enable(kControlHelp, true);
  state.SetCheck(kControlKeepSql, keepSql_);
}

// Fill selects the first plain select it finds, which gives ShowSelected a text to put in the
// edit.
bool CQPSqlDialog::ShowTree(QNDialogState& state) {
  if (!tree_) return false;
  tree_->SetRoot(root_);
  if (tree_->Fill() == 0) return false;
  ShowSelected(state);
  return true;
}

void CQPSqlDialog::ShowSelected(QNDialogState& state) {
  if (!tree_ || tree_->Tree() == nullptr) return;
  const int32_t node = tree_->Tree()->SelectedNode();
  // A combination node has no SQL of its own to show, so the edit keeps its previous text.
  if (!tree_->IsSelectNode(node)) return;
  if (QNEditControl* edit = state.Models().Edit(kControlSql)) edit->SetText(tree_->SelectOf(node)->GetSQL().view());
  // The text shown is the generator's (or the SQL kept before): valid.
  valid_ = 1;
}

bool CQPSqlDialog::OnEvent(QNDialogState& state, const QNDialogEvent& event) {
  // Tested ahead of the control switch. Each edit withdraws the earlier verdict, so OK checks the
  // text again if it is to be kept.
  if (event.kind == QNDialogEvent::Kind::Change || event.code == kQNNotifyEditChange) {
    valid_ = 0;
    edited_ = 1;
    return true;
  }
  switch (event.control) {
    case kControlKeepSql:
      if (event.code != kQNNotifyCheck) return false;
      keepSql_ = state.Check(kControlKeepSql) == 1 ? 1 : 0;
      return true;
    case kControlTree:
      if (event.code != kQNNotifyTreeSelect) return false;
      ShowSelected(state);
      return true;
    case kControlRegenerate:
      if (event.code != kQNNotifyPress) return false;
      Regenerate(state);
      return true;
    // The verdict can be dropped here because CheckSql shows its own message and records a pass in
    // valid_.
    case kControlCheck:
      if (event.code != kQNNotifyPress) return false;
      (void)CheckSql(state, true);
      return true;
    case kControlSave:
      if (event.code != kQNNotifyPress) return false;
      Save(state);
      return true;
    case kQNControlOK:
      if (event.code != kQNNotifyPress) return false;
      Accept(state);
      return true;
    case kQNControlCancel:
      if (event.code != kQNNotifyPress) return false;
      Cancel(state);
      return true;
    default:
      return false;
  }
}

void CQPSqlDialog::Regenerate(QNDialogState& state) {
  _QNSqlGenerator* current = Current();
  if (query_ == nullptr || current == nullptr) return;
  // The generator in use keeps the tree the dialog shows until the new one
  // has generated.
  auto fresh = std::make_unique<_QNSqlGenerator>(query_);
  // The new generator is built from the query alone, so this mode has to be carried over from the
  // one in use.
  fresh->SetRead31Mode(current->GetRead31Mode());
  // On failure the fresh generator is discarded; the current one, root_ and the text in the edit
  // stay as they were.
  if (fresh->Generate(QNChooseContexts, QNConfirmCartesianProduct) == 0 || fresh->GetSelectTree() == nullptr) {
    // A generator that failed without recording an error is reported as -1.
    QNQpanDataProvider::ReportGenerationError(fresh->GetLastError() != 0 ? fresh->GetLastError()
                                                                         : static_cast<int16_t>(-1));
    return;
  }
  // On a first regeneration this is empty, and own_ stays untouched for Cancel. On a second it
  // holds the first result, whose nodes the tree still shows until ShowTree runs.
  std::unique_ptr<_QNSqlGenerator> replaced = std::move(regenerated_);
  regenerated_ = std::move(fresh);
  root_ = regenerated_->GetSelectTree();
  ApplyEditRules(state);
  (void)ShowTree(state);
  state.Enable(kQNControlOK, true);
  // `replaced` (a generator regenerated before) goes now that the tree no
  // longer shows its nodes.
}

void CQPSqlDialog::Accept(QNDialogState& state) {
  // If the SQL is not to be kept, OK closes without a check and the typed text is not written to
  // the select.
  if (keepSql_ == 1 && query_ != nullptr && IsSingleSelect()) {
    // An edit sets valid_ to 0 and a passed check sets it to 1, so text already checked with the
    // button is not sent to the database twice. A pass here is silent.
    if (valid_ != 1) valid_ = CheckSql(state, false) ? 1 : 0;
    if (valid_ != 1) return;  // the message said why; the dialog stays open
    (void)root_->SetSQL(state.Text(kControlSql));
  }
  // Set only once nothing can keep the dialog open; TakeGenerator reads it to choose the generator
  // to hand back.
  accepted_ = true;
  state.End(kQNControlOK);
}

void CQPSqlDialog::Cancel(QNDialogState& state) {
  accepted_ = false;
  state.End(kQNControlCancel);
}
