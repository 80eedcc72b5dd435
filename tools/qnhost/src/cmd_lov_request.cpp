// The statement of an object's list of values, through the SQL generator.
#include "cmd_lov_request.h"

#include <string>

#include "query/query.h"
#include "query/request.h"
#include "query/result_part.h"
#include "query/sort_part.h"
#include "stmtforge/errors.h"
#include "stmtforge/gen_select.h"
#include "stmtforge/sql_generator.h"
#include "universe/universe.h"

namespace {

// Turns one object id into one SQL statement by building a query with a single request and running
// the SQL generator on it. The result text is cleared at the start and set only on full success;
// each failure return fills the error text instead.
constexpr int32_t kSortAscending = 1;

}  // namespace

QNSuccess QNHostLOVRequestMaker::MakeStatement(QNUniverse& universe, int32_t objectId, QNString& sql,
                                               QNString& error) {
  sql = QNString();
  const QNUniverseItem* object = universe.GetDictionary()->GetObject(objectId);
  // The type test also turns away dictionary items that are not plain objects.
  if (object == nullptr || object->GetType() != kQNItemObject) {
    error = QNString("the universe has no object " + std::to_string(objectId));
    return QNSuccess::Fail();
  }
  const std::string name = object->GetName(2).str();
  _QNQuery query(QNString("List of values"), &universe);
  auto* request = dynamic_cast<_QNRequest*>(query.AddRequest());
  if (request == nullptr) {
    error = QNString("the request of " + name + " cannot be made");
    return QNSuccess::Fail();
  }
  // Duplicates are refused on the request itself, so the generated SQL has to deliver distinct
  // values.
  request->SetDuplicatesAllowed(0);
  request->GetResultPart()->AddObject(objectId, 0);
  if (QNReqSort* sort = request->GetSortPart()->AddSort(objectId, 0)) sort->SetOrder(kSortAscending);

  _QNSqlGenerator generator(&query);
  // Must be set before Generate. Unconnected tables then end in the two codes tested below, which
  // get their own message.
  generator.SetCartesianPolicy(kQNCartesianRefuse);
  if (!generator.Generate(nullptr, nullptr)) {
    const int16_t code = generator.GetLastError();
    if (code == kQNGenCartesianRefused || code == kQNGenCartesianDeclined) {
      error = QNString("no join connects the tables of " + name + ": its values cannot be read");
    } else {
      const QNString& why = generator.GetLastErrorText();
      error = QNString("the SQL of " + name + "'s values cannot be written (error " + std::to_string(code) + ")" +
                       (why.IsEmpty() ? std::string() : ": " + why.str()));
    }
    return QNSuccess::Fail();
  }
  _QNGenSelect* root = generator.GetSelectTree();
  // The caller takes one SQL text, so a select tree whose root has even one child is refused
  // rather than cut down to its root.
  if (root == nullptr || root->GetChildCount() != 0) {
    error = QNString("the values of " + name + " need more than one statement");
    return QNSuccess::Fail();
  }
  sql = root->GetSQL();
  return QNSuccess::Ok();
}
