// Groups of the outer-join tree: placing a table (once per select) and
// pulling in the tables inner joins attach to a group.
#include "outer_group.h"

#include "generator_private.h"

// Grows a group one table at a time, clearing the table's marks on the select and the join graph
// so that a later attempt to place it is refused. Inner joins then draw in neighbours until a
// whole pass finds nothing new. Child groups work on the same select, graph and join list, so the
// marks hold across the whole tree of groups.
_QNOuterGroup::_QNOuterGroup(int16_t level, _QNGenSelect* select, _QNJoinGraph* graph, const QNIntList* joinList,
                             QNUniverseJoins* joins)
    : level_(level), select_(select), graph_(graph), joinList_(joinList), joins_(joins) {}

_QNOuterGroup::~_QNOuterGroup() = default;

int _QNOuterGroup::AddTable(int32_t table) {
  if (select_->GetTableMark(table) == 0) {
    error_ = kQNGenBadOuterJoins;
    return 0;
  }
  tables_.Append(table);
  select_->SetTableMark(table, 0);
  graph_->SetPlacedMark(table, 0);
  return 1;
}

int _QNOuterGroup::AddTableWithInnerNeighbours(int32_t table) {
  if (!AddTable(table)) return 0;
  bool added = true;
  // Count() is read afresh, so tables appended during a pass are scanned in it too. From A with
  // joins B-C and A-B, A brings in B, B brings in C, and a second pass adds nothing and ends the
  // loop.
  while (added) {
    added = false;
    for (int i = 0; i < tables_.Count(); ++i) {
      const int32_t t = tables_[i];
      for (int32_t id : *joinList_) {
        const QNUniverseJoin* join = joins_ != nullptr ? joins_->GetJoinById(id) : nullptr;
        if (join == nullptr || join->GetOuterSide() != kQNInnerJoin || select_->IsJoinUsed(id)) continue;
        const int32_t a = join->GetTable(0);
        const int32_t b = join->GetTable(1);
        if (a != t && b != t) continue;
        if (!AddTable(a == t ? b : a)) return 0;
        // Without this mark the join would be met again from its other table, and AddTable would
        // refuse the table already placed.
        select_->SetJoinUsed(id, true);
        added = true;
      }
    }
  }
  return 1;
}

_QNOuterGroup* _QNOuterGroup::NewChild() {
  auto child = std::unique_ptr<_QNOuterGroup>(
      new (std::nothrow) _QNOuterGroup(static_cast<int16_t>(level_ + 1), select_, graph_, joinList_, joins_));
  if (!child) {
    error_ = kQNGenNoMemory;
    return nullptr;
  }
  children_.push_back(std::move(child));
  return children_.back().get();
}
