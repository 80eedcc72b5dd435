// The sort dialog of the query panel frame, with the sort permission it asks.
#include "query_frame_sort.h"

#include "qpan/sort_dialog.h"
#include "query/query.h"
#include "query/request.h"
#include "universe/universe_dictionary.h"
#include "universe/universe_item.h"

namespace {

// Whether rows may be ordered by an object of the query's universe.
class SortPermission : public QNSortDialogPanel {
 public:
  explicit SortPermission(const _QNQuery& query) : query_(query) {}
  int CanSortObject(int32_t objectId) override {
    QNUniverseDictionary* dictionary = query_.GetDictionary();
    QNUniverseItem* object = dictionary ? dictionary->GetObject(objectId) : nullptr;
    return object != nullptr && object->CanBeSorted() != QNFalse ? 1 : 0;
  }

 private:
  const _QNQuery& query_;
};

}  // namespace

int QNRunFrameSortDialog(_QNRequest& request, const _QNQuery& query) {
  SortPermission permission(query);
  CQPSortDialog dialog(&permission, &request);
  return dialog.Run();
}
