// Select nodes: construction, the assembled statement, members, columns,
// sorts and the placement marks of the FROM writers.
#include "stmtforge/gen_select.h"

#include "query/request.h"
#include "query/result_part.h"
#include "query/sort_part.h"
#include "universe/universe.h"

_QNGenSelect::_QNGenSelect(_QNRequest* request, QNUniverse* universe) : request_(request), universe_(universe) {
  TakeColumnsAndSortsFromRequest();
}

// Leaves the columns and sorts as they were; TakeColumnsAndSortsFromRequest has to be called to
// match them to the new request.
void _QNGenSelect::SetRequest(_QNRequest* request) { request_.reset(request); }

// Clears first, so repeated calls do not double the lists; without a request both end up empty.
// Hidden objects are taken too, with a visibility flag of 0.
void _QNGenSelect::TakeColumnsAndSortsFromRequest() {
  ClearColumnsAndSorts();
  if (!request_) return;
  QNReqResultPart* results = request_->GetResultPart();
  for (int i = 0; results != nullptr && i < results->GetObjectCount(); ++i) {
    const QNReqObject* object = results->GetObject(i);
    if (object != nullptr) AddColumn(object->GetObjectId(), object->IsVisible() ? 1 : 0);
  }
  QNReqSortPart* sorts = request_->GetSortPart();
  for (int i = 0; sorts != nullptr && i < sorts->GetSortCount(); ++i) {
    const QNReqSort* sort = sorts->GetSort(i);
    if (sort != nullptr) AddSort(sort->GetObjectId(), static_cast<uint8_t>(sort->GetOrder()));
  }
}

_QNGenSelect::_QNGenSelect(int32_t kind, QNUniverse* universe, int32_t userCombined)
    : kind_(kind), userCombined_(userCombined), universe_(universe) {}

_QNGenSelect::_QNGenSelect(const QNString& sql, QNUniverse* universe) : universe_(universe) {
  SetSQL(sql);
}

// Both texts count as assembled while still empty, so GetSQL returns sql_ as it stands instead of
// joining the clauses.
_QNGenSelect::_QNGenSelect(QNUniverse* universe) : written_(1), universe_(universe) {
  assembled_ = 1;
  assembledWithoutOrderBy_ = 1;
}

_QNGenSelect::~_QNGenSelect() {
  // Members are freed from a list rather than by each member's destructor
  // freeing its own, which would recurse once per level of a deep tree.
  std::vector<std::unique_ptr<_QNGenSelect>> pending = std::move(members_);
  while (!pending.empty()) {
    std::unique_ptr<_QNGenSelect> member = std::move(pending.back());
    pending.pop_back();
    // The members below move to the list before this member is destroyed at the end of the turn.
    // Its own destructor then finds nothing to free, and the call depth does not grow with the
    // tree.
    for (auto& below : member->members_) pending.push_back(std::move(below));
    member->members_.clear();
  }
}

// Joins the clauses on the first call and keeps the result; while assembled_ stays set, the clause
// texts are not read again.
QNString _QNGenSelect::GetSQL() {
  if (!assembled_) {
    sql_ = select_ + from_ + where_ + groupBy_ + having_ + orderBy_;
    assembled_ = 1;
  }
  return sql_;
}

QNString _QNGenSelect::GetSQLWithoutOrderBy() {
  if (!assembledWithoutOrderBy_) {
    sqlWithoutOrderBy_ = select_ + from_ + where_ + groupBy_ + having_;
    assembledWithoutOrderBy_ = 1;
  }
  return sqlWithoutOrderBy_;
}

// Refused for a node with members, whose statement comes from them. Otherwise the text serves both
// with and without ORDER BY, since it is not parsed to find one.
int _QNGenSelect::SetSQL(const QNString& sql) {
  if (!members_.empty()) return 0;
  sql_ = sql;
  sqlWithoutOrderBy_ = sql;
  assembled_ = 1;
  assembledWithoutOrderBy_ = 1;
  return 1;
}

// Both texts receive the same sql, and orderBy is only kept beside them: with assembled_ set,
// GetSQL does not append it.
void _QNGenSelect::SetFinishedSql(const QNString& sql, const QNString& orderBy) {
  kind_ = 0;
  sql_ = sql;
  sqlWithoutOrderBy_ = sql;
  orderBy_ = orderBy;
  assembled_ = 1;
  assembledWithoutOrderBy_ = 1;
  written_ = 1;
  merged_ = 1;
}

// The node takes ownership. The returned pointer stays valid as more members are added, because
// the vector moves only the owning pointers, not the nodes.
_QNGenSelect* _QNGenSelect::AddChild(std::unique_ptr<_QNGenSelect> member) {
  if (!member) return nullptr;
  members_.push_back(std::move(member));
  return members_.back().get();
}

// Later members move down by one, so a caller that empties the node should keep taking index 0 or
// work from the end.
std::unique_ptr<_QNGenSelect> _QNGenSelect::TakeChild(int i) {
  if (i < 0 || i >= GetChildCount()) return nullptr;
  std::unique_ptr<_QNGenSelect> member = std::move(members_[static_cast<size_t>(i)]);
  members_.erase(members_.begin() + i);
  return member;
}

// Maps the axis to its object and looks for that object among the member's columns. For object 40
// and columns 12, 40, 40 the result is 1, the first match; -1 stands for a bad axis, a missing
// member or no match.
int _QNGenSelect::GetAxisColumnInChild(int axis, int member) const {
  if (axis < 0 || axis >= axisObjects_.Count()) return -1;
  const _QNGenSelect* child = GetChild(member);
  if (child == nullptr) return -1;
  const int32_t object = axisObjects_[axis];
  for (int i = 0; i < child->GetColumnCount(); ++i)
    if (child->Column(i).objectId == object) return i;
  return -1;
}

void _QNGenSelect::ClearColumnsAndSorts() {
  columns_.clear();
  sorts_.clear();
}

QNString _QNGenSelect::GetUniverseName() const {
  const QNUniverseOptions* options = universe_ != nullptr ? universe_->GetOptions() : nullptr;
  return options != nullptr ? options->GetUniverseName() : QNString();
}

// 0 stands for a table that was never marked, so callers need no separate test for presence.
int32_t _QNGenSelect::GetTableMark(int32_t table) const {
  auto it = tableMarks_.find(table);
  return it == tableMarks_.end() ? 0 : it->second;
}

bool _QNGenSelect::IsJoinUsed(int32_t joinId) const {
  auto it = joinUsed_.find(joinId);
  return it != joinUsed_.end() && it->second != 0;
}

// Called by the FROM writers as they leave, so that marks of one attempt do not carry into the
// next. The placed marks of the join graph are separate and stay as they are.
void _QNGenSelect::ClearMarks() {
  tableMarks_.clear();
  joinUsed_.clear();
}
