// QNQpanDataProvider::ShowListOfValues: a stored query run again over the
// scope of analysis the user chooses.
//
// The dialog comes back after a failed run, so the user can narrow the
// scope; every end of the dialog other than OK ends the loop, which
// therefore never spins without the user (batch mode, a script or the
// headless default answer Cancel; a dialog that cannot open answers -1).
#include <memory>

#include "dataaccess/dataaccess.h"
#include "qpan/dataprovider.h"
#include "qpan/resource.h"
#include "qpan/scope_dialog.h"
#include "query/query.h"
#include "viewkit/ui.h"

QNSuccess QNQpanDataProvider::ShowListOfValues(QNStorage* storage, QNLDBOwner* owner,
                                               const std::vector<int32_t>* objectIds, const QNStringList* values) {
  if (QNSuccess opened = Open(storage, 0, nullptr); opened.IsFailure()) return opened;
  if (query_ == nullptr) return QNSuccess::Fail();

  (void)DeleteAllDAs();
  QNDataAccess* access = nullptr;
  std::shared_ptr<QNStorage> subStorage;
  QNSuccess setUp = qpanResource_ != nullptr ? CreateDA(access, storage, subStorage) : QNSuccess::Fail();
  if (setUp.IsSuccess() && access == nullptr) setUp = QNSuccess::Fail();
  // The prompts are asked by the run itself, once the scope is chosen.
  if (setUp.IsFailure()) return SaveQuery(storage);
  PrepareDataAccess(*access);

  for (;;) {
    QNScopeDialog dialog(query_.get(), objectIds, values);
    if (dialog.Run() != kQNControlOK) return QNSuccess::Fail();
    (void)query_->ApplyScope();
    userSQL_ = 0;
    int32_t rows = kQNDPNoRowLimit;
    (void)GetMaxRows(rows);
    access->SetMaxRows(static_cast<uint32_t>(rows));
    SetBaseFlag(0);
    QNSuccess run;
    {
      QNWaitCursor wait;
      run = Run(storage, owner, subStorage, access);
    }
    if (run.IsSuccess()) break;
  }
  return SaveQuery(storage);
}
