// QNQueryPanel: the operand handlers, one per kind the operand list offers
// (typed constant, list of values, new and existing prompt, object,
// sub-queries, the complex-condition wizard, the host's kinds), and the host
// values that reach an operand from the host's list, its chooser or the
// in-place editor.
//
// A handler answers 1 when the operand got its value or the value is on its
// way (an object from the tree, the host list, a sub-query's tab), 0 when
// nothing was given; the step machine (query_panel_steps.cpp) then decides
// whether the edit goes on.
#include "qpan/query_panel.h"

#include <string>
#include <utility>

#include "dataprovider/dataprovider.h"
#include "dataprovider/panel_callback.h"
#include "lov/provider.h"
#include "qpan/condition_code_tables.h"
#include "qpan/condition_pane.h"
#include "qpan/condition_wizard.h"
#include "qpan/dataprovider.h"
#include "qpan/panel_list_host.h"
#include "qpan/panel_list_objects.h"
#include "qpan/query_frame.h"
#include "qpan/query_panel_texts.h"
#include "qpan/value_choice.h"
#include "query/condition.h"
#include "query/condition_tree.h"
#include "query/result_part.h"
#include "querymodel/codes.h"
#include "universe/universe_item.h"
#include "utilkit/restext.h"
#include "valuekit/variables.h"
#include "viewkit/ui.h"
#include "held_list_of_values.h"

namespace {

// The title of the complex-condition wizard's sheet.
constexpr char kWizardTitle[] = "Quarnel : Complex Condition Wizard";
// The object name form the prompts are bound with: "<class>\<object>".
constexpr int32_t kQualifiedNameForm = 2;

[[nodiscard]] bool TakesNoList(int32_t op) {
  return (op >= kQNOpEqual && op <= kQNOpNotBetween) || (op >= kQNOpNull && op <= kQNOpNotMatch) ||
         op == kQNOpExcept;
}

[[nodiscard]] int32_t HostDataType(const QNUniverseItem* object) {
  if (!object) return kQNPanelDataTypeOther;
  switch (object->GetDataType()) {
    case kQNDataNumber:
      return kQNPanelDataTypeNumber;
    case kQNDataDate:
      return kQNPanelDataTypeDate;
    default:
      return kQNPanelDataTypeOther;
  }
}

}  // namespace

QNPanelCallbackRecord QNQueryPanel::HostRecord(const QNString& value, int16_t chooserNumber, int16_t origin) const {
  QNPanelCallbackRecord record;
  record.value = value;
  record.chooserNumber = chooserNumber;
  record.origin = origin;
  const _QNReqCondition* condition = CurrentCondition();
  const int32_t op = condition ? condition->GetOperator() : 0;
  record.severalValues = TakesNoList(op) ? 0 : 1;
  record.dataType = HostDataType(condition ? condition->GetObject() : nullptr);
  record.provider = GetDataProvider();
  return record;
}

int QNQueryPanel::EditConstant(QNConditionPaneItem& item, int operand) { return item.EditOperand(operand) ? 1 : 0; }

int QNQueryPanel::ChooseFromListOfValues(QNConditionPaneItem& item, int operand) {
  _QNReqCondition* condition = item.GetCondition();
  QNQpanDataProvider* provider = GetQpanProvider();
  if (!CanUseListsOfValues() || !condition || !provider || operand >= condition->GetOperandCount()) return 0;
  const QNUniverseRef* reference = provider->GetUniverseRefAddress();
  const int32_t op = condition->GetOperator();
  int32_t answer = kQNLOVFailed;
  QNStringList values;
  QNString failure;
  {
    QNWaitCursor wait;
    HeldListOfValues held(provider);
    QNLOVProvider* lov = held.Get();
    if (!reference) return 0;
    if (!lov) {
      // The operand kind was offered: a choice that does nothing would leave the user guessing.
      (void)QNUI::Message(QNResourceString(kQNTextNoListOfValuesService).view());
      return 0;
    }
    if (lov->SetUniverseRef(*reference).IsFailure() || lov->SetObject(condition->GetObjectId()).IsFailure()) {
      failure = lov->GetLastError();
    } else {
      answer = lov->Show(QNOperatorTakesSeveralValues(op) ? kQNLOVMultiple : kQNLOVSingle);
      if (answer == kQNLOVFailed) failure = lov->GetLastError();
      for (int32_t i = 0; answer == kQNLOVChosen && i < lov->GetValueCount(); ++i) values.Append(lov->GetValue(i));
    }
  }
  if (answer == kQNLOVCancelled) {
    (void)SetEditorMode(kQNEditorModeOperands, QNOperatorCodeToListIndex(op));
    return 0;
  }
  if (answer != kQNLOVChosen || values.IsEmpty()) {
    if (answer != kQNLOVChosen)
      (void)QNUI::Message(failure.IsEmpty() ? QNResourceString(kQNTextListOfValuesFailed).view() : failure.view());
    return 0;
  }
  // The service gives dates in the object's own date format, the form the
  // operand stores: they go in as they come.
  const bool stored = values.Count() == 1 ? item.SetOperandValue(operand, values.At(0).view())
                                          : item.SetOperandValues(operand, values);
  if (stored) ClearKeepSQL();
  return stored ? 1 : 0;
}

int QNQueryPanel::CreatePrompt(QNConditionPaneItem& item, int operand) {
  if (!item.EditOperand(operand)) return 0;
  ClearKeepSQL();
  _QNReqCondition* condition = item.GetCondition();
  const QNUniverseItem* object = condition ? condition->GetObject() : nullptr;
  QNDataProvider* provider = GetDataProvider();
  QNVKVariables* variables = nullptr;
  // The prompt stands in the operand either way; without variables it is
  // only not bound to its object until the next run binds it.
  if (!object || !provider || provider->GetVariables(variables).IsFailure() || !variables) return 1;
  const QNString name = FirstOperandValue(*condition, operand);
  if (name.IsEmpty()) return 1;
  QNVKPromptBinding binding;
  binding.objectName = object->GetName(kQualifiedNameForm);
  binding.valueSource = binding.objectName;
  if (const QNUniverseRef* reference = GetQpanProvider() ? GetQpanProvider()->GetUniverseRefAddress() : nullptr)
    binding.universeRef = reference->GetText();
  binding.options = QNVKPromptOptionsFor(condition->GetOperator(), object->GetDataType());
  // Bound through the provider's own variables, so that the prompt stays
  // theirs when a document's context holds the prompts.
  (void)variables->Bind(name, binding);
  return 1;
}

int QNQueryPanel::ChooseExistingPrompt(QNConditionPaneItem& item, int operand) {
  _QNReqCondition* condition = item.GetCondition();
  QNDataProvider* provider = GetDataProvider();
  if (!condition || !provider || operand >= condition->GetOperandCount()) return 0;
  CQPChoiceListDialog dialog(nullptr, *provider, FirstOperandValue(*condition, operand));
  if (dialog.Run() != CQPChoiceListDialog::kEndOK || dialog.ChosenText().IsEmpty()) return 0;
  if (!item.SetOperandValue(operand, dialog.ChosenText().view())) return 0;
  ClearKeepSQL();
  return 1;
}

int QNQueryPanel::PickObjectOperand(QNConditionPaneItem& /*item*/, int /*operand*/) {
  return SetEditorMode(kQNEditorModeObjects, 0);
}

int QNQueryPanel::OpenSubQuery(QNConditionPaneItem& item, int /*operand*/) {
  CQPFrameWnd* frame = GetFrame();
  const _QNReqConditionElement* element = item.GetElement();
  if (!frame || !element) return 0;
  return frame->OpenSubQueryTab(element->GetId()) >= 0 ? 1 : 0;
}

int QNQueryPanel::RunConditionWizard(QNConditionPaneItem& item, int operand) {
  _QNReqCondition* condition = item.GetCondition();
  if (!condition) return 0;
  QNIntArray candidates;
  if (const _QNReqResultPart* results = GetResultPart()) {
    for (int i = 0; i < results->GetObjectCount(); ++i)
      if (const _QNReqObject* object = results->ObjectAt(i)) candidates.Append(object->GetObjectId());
  }
  CQPComplexConditionWizard wizard(GetUniverse(), condition, operand, &candidates, kWizardTitle);
  const int16_t end = wizard.Run();
  item.Refresh();
  if (end != 1) return 0;
  ClearKeepSQL();
  return 1;
}

int QNQueryPanel::ShowHostList(QNConditionPaneItem& /*item*/, int /*operand*/) {
  return SetEditorMode(kQNEditorModeHostList, 0);
}

int QNQueryPanel::EditHostValue(QNConditionPaneItem& item, int operand) {
  if (!GetPanelCallback()) return 0;
  if (!item.EditHostValue(operand)) return 0;
  ClearKeepSQL();
  return 1;
}

int QNQueryPanel::SetObjectOperand(int operand) {
  QNConditionPaneItem* item = currentItem_;
  _QNReqCondition* condition = CurrentCondition();
  QNCOTreeList* tree = GetTree();
  if (!condition || !tree || operand < 0 || operand >= condition->GetOperandCount()) return 0;
  QNUniverseItem* object = nullptr;
  if (!tree->GetFirstSelectedObject(object) || !object) return 0;
  // A derived date object's node stands for the derived object.
  const int32_t id = tree->GetNodeObjectId(tree->CurrentNode());
  if (id == 0) return 0;
  // The value is an object reference whatever kind the operand had.
  const int32_t type = condition->GetOperandType(operand);
  if (type != kQNOperandObject && type != kQNOperandObject2) condition->SetOperandType(kQNOperandObject, operand);
  if (!item->SetOperandValue(operand, std::to_string(id))) return 0;
  ClearKeepSQL();
  if (editStep_ == kQNEditStepFirstOperand && condition->GetOperandCount() >= 2) {
    editStep_ = kQNEditStepSecondOperand;
    item->SetMark(kQNPartOperand, 1);
  } else if (editStep_ == kQNEditStepFirstOperand || editStep_ == kQNEditStepSecondOperand) {
    EndEdit();
  }
  return 1;
}

int QNQueryPanel::SetHostListValue(int operand) {
  QNConditionPaneItem* item = currentItem_;
  _QNReqCondition* condition = CurrentCondition();
  CQPHostTreeList* list = GetHostList();
  if (!condition || !list || operand < 0) return 0;
  // Of the two bounds of BETWEEN the entry goes to the one being edited.
  int marked = -1;
  const int32_t op = condition->GetOperator();
  if ((op == kQNOpBetween || op == kQNOpNotBetween) && item->GetMark(marked) == kQNPartOperand && marked >= 0)
    operand = marked;
  if (operand >= condition->GetOperandCount()) return 0;
  const QNString* chosen = list->GetSelectedHostValue();
  if (!chosen) return 0;
  const QNString text = *chosen;
  if (!item->SetOperandValue(operand, text.view())) return 0;
  ClearKeepSQL();
  if (!GetPanelCallback()) return 0;
  QNPanelCallbackRecord record = HostRecord(text, 0, kQNPanelValueFromHostList);
  (void)CallPanelCallback(kQNPanelCallbackHostValueStored, record);
  EndEditInObjectsMode();
  return 1;
}

int QNQueryPanel::OpenHostChooser() {
  if (!GetPanelCallback()) return -1;
  hostChooser_.panel = this;
  hostChooser_.reply = &QNQueryPanel::ReceiveHostValue;
  QNPanelCallbackRecord record;
  return CallPanelCallback(kQNPanelCallbackHostChooser, record, &hostChooser_);
}

int QNQueryPanel::ReceiveHostValue(QNQueryPanel* panel, const QNString& value, int16_t chooserNumber) {
  constexpr int kNoAnswer = -1;
  if (!panel || !panel->GetPanelCallback() || !panel->CurrentCondition()) return kNoAnswer;
  QNConditionPaneItem* item = panel->currentItem_;
  int operand = -1;
  if (item->GetMark(operand) != kQNPartOperand || operand < 0) return kNoAnswer;
  if (!item->SetOperandValue(operand, value.view())) return kNoAnswer;
  panel->ClearKeepSQL();
  QNPanelCallbackRecord record = panel->HostRecord(value, chooserNumber, kQNPanelValueEntered);
  return panel->CallPanelCallback(kQNPanelCallbackHostValueStored, record);
}
