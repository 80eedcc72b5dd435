// The two questions the SQL generator asks while it generates: which
// contexts a request is to use, and whether a cartesian product may run.
#include <memory>

#include "qpan/dataprovider.h"
#include "qpan/panel.h"
#include "qpan/texts.h"
#include "utilkit/restext.h"
#include "viewkit/ui.h"

QNPtrList<QNUniverseContext>* QNChooseContexts(int32_t, int32_t, QNPtrList<QNUniverseContext>* candidates,
                                               const QNString* requestName) {
  const QNQpanContextChooser& chooser = QNGetQpanContextChooser();
  if (!chooser || !candidates || candidates->IsEmpty()) return nullptr;
  const std::vector<QNUniverseContext*> chosen = chooser(*candidates, requestName ? *requestName : QNString());
  // Only contexts among the candidates: the generator trusts what it gets back.
  auto list = std::make_unique<QNPtrList<QNUniverseContext>>();
  for (QNUniverseContext* context : chosen) {
    bool offered = false;
    for (int i = 0; i < candidates->Count() && !offered; ++i) offered = candidates->At(i) == context;
    bool taken = false;
    for (int i = 0; i < list->Count() && !taken; ++i) taken = list->At(i) == context;
    if (offered && !taken) list->Append(context);
  }
  if (list->IsEmpty()) return nullptr;
  return list.release();  // the generator deletes it
}

int32_t QNConfirmCartesianProduct(int32_t) {
  QNString text = QNResourceString(kQNTextCartesianQuestion);
  text += "\r\n";
  text += QNResourceString(kQNTextCartesianAdvice).view();
  QNStringList buttons;
  buttons.Append(QNResourceString(kQNTextCartesianRun));
  buttons.Append(QNResourceString(kQNTextCartesianCancel));
  buttons.Append(QNResourceString(kQNTextCartesianHelp));
  // Unattended (batch mode) the product is declined: nobody asked for a
  // result that may grow with the product of the tables' sizes.
  const int answer = QNUI::Ask(text.view(), {}, std::move(buttons), kQNAnswerSecond);
  return answer == kQNAnswerFirst ? 1 : 0;
}
