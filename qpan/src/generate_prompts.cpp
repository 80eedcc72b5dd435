// Binding the prompts of a select's SQL to the universe objects of the
// conditions they are the operands of. The SQL carries only the question;
// the condition knows the object, and its operator and the object's data
// type give the prompt's two options.
#include <algorithm>

#include "querymodel/codes.h"
#include "querymodel/conditions.h"
#include "querymodel/request.h"
#include "run_steps.h"
#include "universe/universe_item.h"
#include "valuekit/variables.h"

namespace {

// Sub-requests nest far less deeply than this in any real query.
constexpr int kMaxSubRequestDepth = 16;
// The object name's form: "<class>\<object>".
constexpr int32_t kQualifiedNameForm = 2;

QNSuccess BindRequest(QNVKVariables& variables, const std::vector<QNString>& prompts, QNRequest& request,
                      const QNString& universeRef, int depth) {
  if (depth > kMaxSubRequestDepth) return QNSuccess::Ok();
  QNReqConditionPart* part = request.GetConditionPart();
  const int count = part != nullptr ? part->GetConditionCount(kQNConditionsSaved) : 0;
  for (int i = 0; i < count; ++i) {
    const QNReqCondition* condition = part->GetCondition(i, kQNConditionsSaved);
    if (!condition) continue;
    if (QNRequest* sub = condition->GetSubRequest()) {
      if (QNSuccess s = BindRequest(variables, prompts, *sub, universeRef, depth + 1); s.IsFailure()) return s;
    }
    const QNUniverseItem* object = condition->GetObject();
    if (!object) continue;  // an object the universe no longer has binds nothing
    for (int k = 0; k < condition->GetOperandCount(); ++k) {
      const QNReqConditionOperand* operand = condition->GetOperand(k);
      if (!operand || operand->GetType() != kQNOperandPrompt || operand->GetValueCount() == 0) continue;
      QNString question;
      operand->GetValue(question, 0);
      if (std::find(prompts.begin(), prompts.end(), question) == prompts.end()) continue;
      QNVKPromptBinding binding;
      binding.objectName = object->GetName(kQualifiedNameForm);
      // The values offered for the prompt are those of the object itself.
      binding.valueSource = binding.objectName;
      binding.universeRef = universeRef;
      binding.options = QNVKPromptOptionsFor(condition->GetOperator(), object->GetDataType());
      if (QNSuccess s = variables.Bind(question, binding); s.IsFailure()) return s;
    }
  }
  return QNSuccess::Ok();
}

}  // namespace

QNSuccess QNQpanBindPrompts(QNVKVariables& variables, const std::vector<QNString>& prompts, QNRequest& request,
                            const QNString& universeRef) {
  return BindRequest(variables, prompts, request, universeRef, 0);
}
