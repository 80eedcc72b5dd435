// QNQueryPanel::ShowSql: the SQL viewer on the working query. The SQL the
// user edited and chose to keep lives in the held generator's tree, so that
// generator is shown as it is; otherwise a new generator generates first.
// The dialog hands back the generator it ends with, in every case.
#include <memory>
#include <utility>

#include "qpan/dataprovider.h"
#include "qpan/query_panel.h"
#include "qpan/sql_dialog.h"
#include "query/query.h"
#include "stmtforge/sql_generator.h"

int QNQueryPanel::ShowSql() {
  if (rightViewSQL_ == 0 || query_ == nullptr || provider_ == nullptr) return 0;

  // The SQL shown is the SQL a run would send: the provider's duplicate-rows
  // option and the scope of analysis applied first.
  int32_t duplicates = 1;
  (void)provider_->GetDuplicateRows(duplicates);
  for (int i = 0; i < query_->GetRequestCount(); ++i)
    if (QNRequest* request = query_->GetRequest(i)) request->SetDuplicatesAllowed(duplicates);
  (void)query_->ApplyScope();

  if (!generator_ || keepSQL_ == 0) {
    generator_.reset();
    auto generator = std::make_unique<_QNSqlGenerator>(query_);
    if (generator->Generate(QNChooseContexts, QNConfirmCartesianProduct) == 0) {
      QNQpanDataProvider::ReportGenerationError(generator->GetLastError());
      return 0;
    }
    generator_ = std::move(generator);
  }

  CQPSqlDialog dialog(nullptr, provider_, query_, rightEditSQL_);
  dialog.SetGenerator(std::move(generator_));
  dialog.SetKeepSql(keepSQL_);
  const int answer = dialog.Run();
  if (answer == 1) keepSQL_ = dialog.KeepSql();
  generator_ = dialog.TakeGenerator();
  return answer > 0 ? answer : 0;
}
