// "SQL_Tree": the select tree as the document keeps it (layouts in
// gen_select.h and sql_generator.h). Reading checks every count against the
// bytes left and stops at the first error; a failed read leaves the
// generator without a tree rather than with half of one. Writing stages the
// tree in memory and hands it to the archive in one write, so that a stream
// that refuses bytes keeps what it held before rather than half a tree.
#include <vector>

#include "generator_private.h"
#include "stmtforge/gen_select.h"

QNSuccess _QNGenSelect::Save(QNArchive& ar) const {
  // Pre-order, as the layout nests the member records: the frames are on
  // the heap, since a combination of N requests is N levels deep.
  std::vector<const _QNGenSelect*> pending{this};
  while (!pending.empty() && !ar.HasError()) {
    const _QNGenSelect* node = pending.back();
    pending.pop_back();
    node->SaveOwnRecord(ar);
    for (auto member = node->members_.rbegin(); member != node->members_.rend(); ++member)
      pending.push_back(member->get());
  }
  return ar.Status();
}

void _QNGenSelect::SaveOwnRecord(QNArchive& ar) const {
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
    return;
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
}

QNSuccess _QNGenSelect::Load(QNArchive& ar, int32_t /*formatMark*/) {
  // The member records follow their combination's record in pre-order. No
  // depth cap is needed: every record costs bytes of the stream (a
  // combination's at least 18 before its first member), so the nodes, and
  // the frames of this loop, stay in proportion to the stream.
  struct Frame {
    _QNGenSelect* node;
    uint32_t membersLeft;
  };
  std::vector<Frame> frames;
  _QNGenSelect* node = this;
  for (;;) {
    uint32_t members = 0;
    if (!node->LoadOwnRecord(ar, members))
      return ar.HasError() ? ar.Status() : QNSuccess::Fail(kQNArchiveBadValue);
    if (members > 0) frames.push_back({node, members});
    while (!frames.empty() && frames.back().membersLeft == 0) frames.pop_back();
    if (frames.empty()) return QNSuccess::Ok();
    --frames.back().membersLeft;
    node = frames.back().node->AddChild(stmtforge_internal::New<_QNGenSelect>(0, universe_, 0));
    if (node == nullptr) return QNSuccess::Fail(static_cast<uint16_t>(-kQNGenNoMemory));
    node->SetWritten(1);
  }
}

bool _QNGenSelect::LoadOwnRecord(QNArchive& ar, uint32_t& members) {
  uint32_t n = 0;
  if (!ar.ReadCount(n, 5)) return false;
  for (uint32_t i = 0; i < n; ++i) {
    int32_t id = 0;
    uint8_t visible = 0;
    if (!ar.ReadLong(id) || !ar.ReadByte(visible)) return false;
    AddColumn(id, visible);
  }
  if (!ar.ReadCount(n, 5)) return false;
  for (uint32_t i = 0; i < n; ++i) {
    int32_t id = 0;
    uint8_t order = 0;
    if (!ar.ReadLong(id) || !ar.ReadByte(order)) return false;
    AddSort(id, order);
  }
  // A member record is at least 16 bytes (three counts and a context id).
  if (!ar.ReadCount(members, 16)) return false;
  if (members > 0) {
    uint8_t kind = 0, userCombined = 0;
    if (!ar.ReadByte(kind) || !ar.ReadByte(userCombined)) return false;
    if (kind >= 1 && kind <= 5) SetCombineKind(kind);
    SetUserCombined(userCombined == 1 ? 1 : 0);
    uint32_t axes = 0;
    if (!ar.ReadCount(axes, 4)) return false;
    AxisObjects().Clear();
    for (uint32_t i = 0; i < axes; ++i) {
      int32_t id = 0;
      if (!ar.ReadLong(id)) return false;
      AxisObjects().Append(id);
    }
    DeleteChildren();
    return true;
  }
  int32_t contextId = 0;
  if (!ar.ReadLong(contextId)) return false;
  QNUniverseContext* context = nullptr;
  int32_t deduced = 0;
  if (contextId != 0) {
    QNUniverseContexts* contexts = universe_ != nullptr ? universe_->GetContexts() : nullptr;
    context = contexts != nullptr ? contexts->GetContext(contextId) : nullptr;
    uint8_t flag = 0;
    if (!ar.ReadByte(flag)) return false;
    deduced = flag == 1 ? 1 : 0;
  }
  SetContext(context, context != nullptr ? deduced : 0);
  QNString sql;
  if (!ar.ReadString(sql)) return false;
  SetSQL(sql);
  SetWritten(1);
  return true;
}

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
