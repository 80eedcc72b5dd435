// The query panel of the editing fixture, opened for the condition edit's
// steps: a host callback that records every call (and keeps the chooser
// request it is handed) and answers as a test says, a UI script for the in-place editor and the dialogs, and, where a
// test needs them, the provider's resource (its universe reference and
// variables, through the real bus) and a "LOV" service whose providers
// answer as the test says.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bus/codes.h"
#include "dataprovider/panel_callback.h"
#include "lov/provider.h"
#include "qpan/panel_list_operators.h"
#include "qpan/resource.h"
#include "query_panel_edit_fixture.h"
#include "switchboard/issuing_service.h"
#include "switchboard/switchboard.h"
#include "vaultlib/vault.h"
#include "viewkit/ui.h"

namespace qpan_steps_test {

using namespace qpan_edit_test;

// ---- the host ------------------------------------------------------------------

struct HostCall {
  int32_t code = 0;
  QNPanelCallbackRecord record;
  bool withExtra = false;
};

// What the recording callback answers, and what it saw.
struct Host {
  QNStringList values;      // code 1: the host list
  int checkAnswer = 1;      // code 4
  QNHostChooserRequest chooser;  // code 2 with an extra: the request kept
  std::vector<HostCall> calls;

  [[nodiscard]] std::vector<int32_t> Codes() const {
    std::vector<int32_t> codes;
    for (const HostCall& c : calls) codes.push_back(c.code);
    return codes;
  }
  // The last call of the code; a default record when there is none.
  [[nodiscard]] HostCall Last(int32_t code) const {
    for (auto it = calls.rbegin(); it != calls.rend(); ++it)
      if (it->code == code) return *it;
    ADD_FAILURE() << "no callback code " << code;
    return {};
  }
};

inline Host* gHost = nullptr;

inline int RecordHostCall(int32_t code, QNPanelCallbackRecord* record, void* extra) {
  if (!gHost) return 0;
  gHost->calls.push_back({code, record ? *record : QNPanelCallbackRecord{}, extra != nullptr});
  switch (code) {
    case kQNPanelCallbackFillHostList:
      if (extra) *static_cast<QNStringList*>(extra) = gHost->values;
      return 1;
    case kQNPanelCallbackHostChooser:
      if (extra) gHost->chooser = *static_cast<QNHostChooserRequest*>(extra);
      return 1;
    case kQNPanelCallbackCheckHostValue:
      return gHost->checkAnswer;
    default:
      return 0;
  }
}

// ---- the list-of-values service ------------------------------------------------

// What the next provider's Show answers, and what the providers were asked.
struct ListOfValuesScript {
  int32_t answer = kQNLOVChosen;
  QNStringList values;
  std::vector<int32_t> objects;  // SetObject, in order
  std::vector<int32_t> modes;    // Show, in order
  std::vector<QNString> references;
  bool silent = false;  // a failure gives no reason
};

inline ListOfValuesScript* gLov = nullptr;

class ScriptedListOfValues : public QNLOVProvider {
 public:
  explicit ScriptedListOfValues(QNBusClient* owner) : QNLOVProvider(owner) {}
  QNSuccess SetUniverseRef(const QNUniverseRef& reference) override {
    gLov->references.push_back(reference.GetText());
    return QNSuccess::Ok();
  }
  QNSuccess SetObject(int32_t objectId) override {
    gLov->objects.push_back(objectId);
    return QNSuccess::Ok();
  }
  QNSuccess SetSelectedValues(const QNStringList&) override { return QNSuccess::Ok(); }
  int32_t Show(int32_t mode) override {
    gLov->modes.push_back(mode);
    if (gLov->answer == kQNLOVChosen) chosen_ = gLov->values;
    return gLov->answer;
  }
  [[nodiscard]] int32_t GetValueCount() const override { return chosen_.Count(); }
  [[nodiscard]] QNString GetValue(int32_t index) const override {
    return index >= 0 && index < chosen_.Count() ? chosen_.At(index) : QNString();
  }
  QNSuccess Refresh() override { return QNSuccess::Ok(); }
  [[nodiscard]] QNString GetLastError() const override {
    return gLov->answer == kQNLOVFailed && !gLov->silent ? QNString("no values could be read") : QNString();
  }

 private:
  QNStringList chosen_;
};

inline QNIssuingService& ScriptedProviders() {
  static QNIssuingService providers([](QNMessage& request) { return new ScriptedListOfValues(request.GetSender()); },
                                    QNSuccess::Fail());
  return providers;
}

inline void HandleListOfValues(QNSuccess& result, QNMessage& message) { ScriptedProviders().Handle(result, message); }

// ---- the fixture ---------------------------------------------------------------

class QueryPanelSteps : public QueryPanelEdit {
 protected:
  void SetUp() override {
    QueryPanelEdit::SetUp();
    gHost = &host_;
    gLov = &lov_;
    QNUI::SetScript(&script_);
  }
  void TearDown() override {
    EXPECT_EQ(script_.Remaining(), 0) << "expectations left unused";
    for (const QNString& e : script_.Errors()) ADD_FAILURE() << e.str();
    // The panel and the provider go first: the provider's resource is
    // deleted through the bus.
    QueryPanelEdit::TearDown();
    QNUI::SetScript(nullptr);
    if (busUp_) {
      busUp_ = false;
      QNSwitchboard::Instance().UnregisterService(kQNServiceListOfValues);
      ScriptedProviders().DeleteHandedOut();
      storage_.reset();
      document_.reset();
      QNSwitchboard::Instance().Shutdown();
    }
    gHost = nullptr;
    gLov = nullptr;
    host_ = Host{};
    lov_ = ListOfValuesScript{};
    script_ = QNUIScript{};
  }

  // The panel on `query` with the recording callback; `kind` is the
  // provider's bus-client kind (6: the operand list offers the host's
  // kinds). With `resource`, the provider has its resource on the real
  // bus (universe reference "retail", variables) and "LOV" is scripted.
  // `excluded`: the object whose list of values the panel defines;
  // without `withHost` the panel has no callback.
  void OpenWithHost(std::unique_ptr<_QNQuery> query, int32_t kind = 0, bool resource = false,
                    std::optional<int32_t> excluded = std::nullopt, bool withHost = true) {
    ClosePanel();
    if (resource && !busUp_) {
      busUp_ = true;
      QNSwitchboard::Instance().Shutdown();
      (void)QNSwitchboard::Instance().LoadAgentLibraries();
      ASSERT_TRUE(QNSwitchboard::Instance().RegisterService(kQNServiceListOfValues, &HandleListOfValues).IsSuccess());
      ASSERT_TRUE(QNVaultDocument::CreateNew(document_).IsSuccess());
      ASSERT_TRUE(document_->Root()->CreateStorage("#DP#1", storage_).IsSuccess());
      ASSERT_TRUE(provider_->RequestResource(storage_.get(), 1).IsSuccess());
      ASSERT_NE(provider_->GetQpanResource(), nullptr);
      provider_->GetQpanResource()->UniverseRef() = QNUniverseRef("retail");
    }
    provider_->SetKind(kind);
    provider_->SetQuery(std::move(query));
    panel_ = std::make_unique<QNQueryPanel>(provider_.get(), kQNPanelPrefix, kQNPanelTitle, kQNPanelModeDefault,
                                            withHost ? &RecordHostCall : nullptr, excluded);
    state_ = std::make_unique<QNDialogState>();
    ASSERT_TRUE(panel_->OpenWindow(*state_, panel_->GetEditorPane()));
    ASSERT_NE(panel_->GetTree(), nullptr);
    for (int i = 0; i < PaneSet().PaneCount(); ++i) PaneSet().Pane(i)->SetClientSize({600, 400});
    ASSERT_EQ(panel_->RefreshResultPane(0), 1);
    // An empty condition tree shows nothing (and answers so).
    (void)panel_->RefreshConditionPane(0);
    host_.calls.clear();
  }

  // The standard query without its conditions but one on `object`: the
  // edits of a test start from an empty condition tree.
  std::unique_ptr<_QNQuery> QueryWithoutConditions() {
    std::unique_ptr<_QNQuery> query = StandardQuery();
    _QNRequest* request = query->RequestAt(0);
    _QNReqConditionElement* root = request->ConditionPart()->RootElement();
    (void)root->DeleteChildren(nullptr);
    return query;
  }

  // A new condition on the object, made as a drop on the conditions pane
  // makes it: it becomes current and the operators are shown.
  QNConditionPaneItem* NewCondition(int32_t objectId) {
    SelectObject(objectId);
    EXPECT_EQ(Panel().AddCondition(), 1);
    return Panel().GetCurrentItem();
  }
  // The list actions, as the condition-editor pane runs them.
  int ChooseOperator(int32_t listCode) {
    EXPECT_TRUE(Panel().GetOperatorList()->SelectOperator(listCode)) << "operator " << listCode << " not offered";
    EXPECT_EQ(Panel().IsListChoiceValid(), 1);
    return Panel().SetOperatorFromList();
  }
  int ChooseKind(int32_t kind) {
    EXPECT_TRUE(Panel().GetOperandList()->SelectOperand(kind)) << "operand kind " << kind << " not offered";
    EXPECT_EQ(Panel().IsListChoiceValid(), 1);
    return Panel().SetOperandKindFromList();
  }
  // The in-place editor's next run types `text` and presses Enter.
  void TypeNext(std::string_view text) {
    script_.EditInPlace({QNInPlaceStep::Type(text), QNInPlaceStep::Key(QNInPlaceStep::Action::Enter)});
  }
  void EscapeNext() { script_.EditInPlace({QNInPlaceStep::Key(QNInPlaceStep::Action::Escape)}); }

  // A click on a part of the condition item at `index`, through the pane.
  void ClickPart(int index, int part, int operand = 0) {
    QNConditionPaneItem* item = ConditionItems().ConditionItem(index);
    ASSERT_NE(item, nullptr);
    QNPoint point;
    ASSERT_TRUE(item->PartPoint(part, operand, point)) << "part " << part << " operand " << operand;
    (void)PaneSet().ConditionPane()->OnClick(point);
  }

  static QNStringList Values(const _QNReqCondition& condition, int operand) {
    QNStringList values;
    (void)condition.GetOperandValues(values, operand);
    return values;
  }
  static std::string Joined(const QNStringList& list) {
    std::string out;
    for (const QNString& v : list) out += (out.empty() ? "" : "|") + v.str();
    return out;
  }

  Host host_;
  ListOfValuesScript lov_;
  QNUIScript script_;
  bool busUp_ = false;
  std::unique_ptr<QNVaultDocument> document_;
  std::shared_ptr<QNStorage> storage_;
};

}  // namespace qpan_steps_test
