// "SQL_Tree": the select tree as the document keeps it (layouts in
// gen_select.h and sql_generator.h). Reading checks every count against the
// bytes left and stops at the first error; a failed read leaves the
// generator without a tree rather than with half of one. Writing stages the
// tree in memory and hands it to the archive in one write, so that a stream
// that refuses bytes keeps what it held before rather than half a tree.
#include "generator_private.h"
#include "stmtforge/gen_select.h"

namespace {

// Deep trees come only from corrupt streams: a generated tree is a few
// levels deep.
constexpr int kMaxDepth = 64;

QNSuccess LoadNode(_QNGenSelect& node, QNArchive& ar, int32_t formatMark, int depth);

}  // namespace

QNSuccess _QNGenSelect::Save(QNArchive& ar) const {
  ar.WriteLong(static_cast<int32_t>(columns_.size()));
  for (const QNGenColumn& column : columns_) {
    ar.WriteLong(column.objectId);
    ar.WriteByte(column.visible);
  }
  ar.WriteLong(static_cast<int32_t>(sorts_.size()));
  for (const QNGenSort& sort : sorts_) {
    ar.WriteLong(sort.objectId);
    ar.WriteByte(sort.order);
  }
  ar.WriteLong(static_cast<int32_t>(members_.size()));
  if (!members_.empty()) {
    ar.WriteByte(static_cast<uint8_t>(kind_));
    ar.WriteByte(userCombined_ ? 1 : 0);
    ar.WriteLong(axisObjects_.Count());
    for (int32_t id : axisObjects_) ar.WriteLong(id);
    // A member's failure is the archive's sticky error, answered below.
    for (const auto& member : members_) (void)member->Save(ar);
    return ar.Status();
  }
  ar.WriteLong(context_ != nullptr ? context_->GetId() : 0);
  if (context_ != nullptr) ar.WriteByte(deduced_ ? 1 : 0);
  // A leaf not assembled yet is assembled now: its stored SQL is never an
  // empty stand-in for the clauses it holds.
  if (assembled_) {
    ar.WriteString(sql_);
  } else {
    ar.WriteString(select_ + from_ + where_ + groupBy_ + having_ + orderBy_);
  }
  return ar.Status();
}

QNSuccess _QNGenSelect::Load(QNArchive& ar, int32_t formatMark) { return LoadNode(*this, ar, formatMark, 0); }

namespace {

QNSuccess LoadNode(_QNGenSelect& node, QNArchive& ar, int32_t formatMark, int depth) {
  if (depth > kMaxDepth) {
    ar.SetError(kQNArchiveBadValue);
    return QNSuccess::Fail(kQNArchiveBadValue);
  }
  uint32_t n = 0;
  if (!ar.ReadCount(n, 5)) return ar.Status();
  for (uint32_t i = 0; i < n; ++i) {
    int32_t id = 0;
    uint8_t visible = 0;
    if (!ar.ReadLong(id) || !ar.ReadByte(visible)) return ar.Status();
    node.AddColumn(id, visible);
  }
  if (!ar.ReadCount(n, 5)) return ar.Status();
  for (uint32_t i = 0; i < n; ++i) {
    int32_t id = 0;
    uint8_t order = 0;
    if (!ar.ReadLong(id) || !ar.ReadByte(order)) return ar.Status();
    node.AddSort(id, order);
  }
  uint32_t members = 0;
  // A member record is at least 16 bytes (three counts and a context id).
  if (!ar.ReadCount(members, 16)) return ar.Status();
  if (members > 0) {
    uint8_t kind = 0, userCombined = 0;
    if (!ar.ReadByte(kind) || !ar.ReadByte(userCombined)) return ar.Status();
    if (kind >= 1 && kind <= 5) node.SetCombineKind(kind);
    node.SetUserCombined(userCombined == 1 ? 1 : 0);
    uint32_t axes = 0;
    if (!ar.ReadCount(axes, 4)) return ar.Status();
    node.AxisObjects().Clear();
    for (uint32_t i = 0; i < axes; ++i) {
      int32_t id = 0;
      if (!ar.ReadLong(id)) return ar.Status();
      node.AxisObjects().Append(id);
    }
    node.DeleteChildren();
    QNSuccess result = QNSuccess::Ok();
    for (uint32_t i = 0; i < members; ++i) {
      _QNGenSelect* member = node.AddChild(stmtforge_internal::New<_QNGenSelect>(0, node.GetUniverse(), 0));
      if (member == nullptr) return QNSuccess::Fail(static_cast<uint16_t>(-kQNGenNoMemory));
      member->SetWritten(1);
      if (!LoadNode(*member, ar, formatMark, depth + 1)) result = QNSuccess::Fail(ar.ErrorCode());
      if (ar.HasError()) return ar.Status();
    }
    return result;
  }
  int32_t contextId = 0;
  if (!ar.ReadLong(contextId)) return ar.Status();
  QNUniverseContext* context = nullptr;
  int32_t deduced = 0;
  if (contextId != 0) {
    QNUniverseContexts* contexts = node.GetUniverse() != nullptr ? node.GetUniverse()->GetContexts() : nullptr;
    context = contexts != nullptr ? contexts->GetContext(contextId) : nullptr;
    uint8_t flag = 0;
    if (!ar.ReadByte(flag)) return ar.Status();
    deduced = flag == 1 ? 1 : 0;
  }
  node.SetContext(context, context != nullptr ? deduced : 0);
  QNString sql;
  if (!ar.ReadString(sql)) return ar.Status();
  node.SetSQL(sql);
  node.SetWritten(1);
  return QNSuccess::Ok();
}

}  // namespace

QNSuccess _QNSqlGenerator::Save(QNArchive& ar) const {
  QNMemoryStream staged;
  QNArchive stage(staged, QNArchive::Direction::Store, ar.Mode());
  stage.WriteLong(1);
  QNWriteDate(stage, generationDate_.Date());
  QNWriteTime(stage, generationDate_.Time());
  const QNSuccess result = tree_ ? tree_->Save(stage) : QNSuccess::Fail();
  // Without a tree the three integers are still written, as the format says.
  if (stage.HasError()) return stage.Status();
  ar.WriteBytes(staged.Bytes().data(), staged.Bytes().size());
  if (ar.HasError()) return ar.Status();
  return result;
}

QNSuccess _QNSqlGenerator::Load(QNArchive& ar) {
  tree_.reset();
  status_ = kQNGenNew;
  std::unique_ptr<_QNGenSelect> root = Allocate<_QNGenSelect>(universe_);
  if (!root) return QNSuccess::Fail();
  int32_t mark = 0;
  if (!ar.ReadLong(mark)) return ar.Status();
  QNDate date;
  QNTime time;
  if (!QNReadDate(ar, date) || !QNReadTime(ar, time)) return ar.Status();
  generationDate_ = QNDateTime(date, time);
  QNSuccess result = root->Load(ar, mark);
  if (!result || ar.HasError()) return result ? ar.Status() : result;
  tree_ = std::move(root);
  status_ = kQNGenDone;
  return result;
}
