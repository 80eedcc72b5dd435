// The contexts chooser that asks the user through the value selection.
#include <vector>

#include "qpan/value_choice.h"
#include "universe/universe_joins.h"

namespace {

// Form 1 is a context's only name.
constexpr int32_t kContextNameForm = 1;

// Null candidates are skipped in both vectors at once, so an item's index is also its context's:
// A, null, B become 0 and 1, and choosing 1 answers B.
std::vector<QNUniverseContext*> ChooseContexts(const QNPtrList<QNUniverseContext>& candidates,
                                               const QNString& requestName) {
  std::vector<QNValueSelectItem> items;
  std::vector<QNUniverseContext*> contexts;
  for (int i = 0; i < candidates.Count(); ++i) {
    QNUniverseContext* context = candidates.At(i);
    if (context == nullptr) continue;
    items.push_back({context->GetName(kContextNameForm), context->GetDescription()});
    contexts.push_back(context);
  }
  CQPValueSelectDialog dialog;
  dialog.SetMultipleSelection(true);
  // The dialog keeps a pointer to the items, so they must outlive Run.
  dialog.SetItems(&items);
  dialog.SetName(requestName);
  std::vector<QNUniverseContext*> chosen;
  // Cancel gives an empty result, and so does OK with nothing selected; the caller cannot tell
  // them apart.
  if (dialog.Run() != kQNControlOK) return chosen;
  for (size_t index : dialog.Chosen()) chosen.push_back(contexts[index]);
  return chosen;
}

}  // namespace

QNQpanContextChooser QNValueSelectContextChooser() { return &ChooseContexts; }

QNQpanContextChooser QNRegisterValueSelectContextChooser() {
  return QNRegisterQpanContextChooser(QNValueSelectContextChooser());
}
