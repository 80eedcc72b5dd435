// libFuzzer target: any bytes given to the universe reader either load a
// universe whose interfaces answer without fault, or fail with a message.
// The statuses of the calls below are discarded on purpose: for arbitrary
// input either answer is right; only a crash, a leak or undefined behaviour
// is a fault.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "universe_json/describe.h"
#include "universe_json/file_universe.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::unique_ptr<QNFileUniverse> u;
  QNString error;
  if (QNFileUniverse::FromText(text, {}, u, error).IsFailure()) {
    if (error.IsEmpty()) __builtin_trap();  // a failure must say why
    return 0;
  }
  // Walk what loaded: every SQL getter and list, and the problem finder.
  (void)QNDescribeUniverse(*u);
  QNTableTextMap map;
  map.Set(1, "Table__1");
  QNUniverseJoins* joins = u->GetJoins();
  for (int32_t i = 0; i < joins->GetJoinCount(); ++i) {
    QNString sql;
    (void)joins->GetJoin(i)->GetSql(sql, map, kQNSqlRender);
  }
  QNUniverseDictionary* d = u->GetDictionary();
  QNIntList* objects = d->GetClassObjects(0, 1, nullptr, kQNListAll);
  for (int32_t id : *objects) {
    QNUniverseItem* o = d->GetObject(id);
    QNString sql;
    (void)o->GetSelectSql(sql, map, kQNSqlRender);
    (void)o->GetWhereSql(sql, map, kQNSqlRender);
    for (int32_t v = 0; v < o->GetVersionCount(); ++v) (void)o->SelectVersion(o->GetVersion(v));
    (void)o->PrepareTables();
  }
  d->ReleaseList(objects);
  QNPtrList<QNUniverseTable>* tables = u->GetTables()->GetTableList(kQNTablesAll);
  for (QNUniverseTable* t : *tables) (void)t->GetDefinition();
  u->GetTables()->ReleaseList(tables);
  return 0;
}
