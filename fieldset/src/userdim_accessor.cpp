// _QNUserDimensionAccessor: the list of user dimensions of one owner, the
// numbering of its dimensions, and its stored form inside an archive.
#include "fieldset/userdim.h"

#include <algorithm>

QN_IMPLEMENT_CLASS(_QNUserDimensionAccessor, QNObject::classQNObject)

namespace {
// The smallest dimension: empty name, three longs, an empty column-id count.
constexpr size_t kMinDimensionBytes = 4 + 4 * 4;
}  // namespace

void _QNUserDimensionAccessor::Clear() {
  dimensions_.clear();
  nextId_ = 0;
}

uint32_t _QNUserDimensionAccessor::GetCount() const {
  return static_cast<uint32_t>(dimensions_.size());
}

int32_t _QNUserDimensionAccessor::GetIdAt(uint32_t index) const {
  const _QNUserDimension* d = GetAt(index);
  return d ? d->GetId() : -1;
}

_QNUserDimension* _QNUserDimensionAccessor::GetAt(uint32_t index) const {
  return index < dimensions_.size() ? dimensions_[index].get() : nullptr;
}

_QNUserDimension* _QNUserDimensionAccessor::FindById(int32_t id) const {
  const int32_t index = IndexOfId(id);
  return index < 0 ? nullptr : dimensions_[static_cast<size_t>(index)].get();
}

int32_t _QNUserDimensionAccessor::IndexOfId(int32_t id) const {
  for (size_t i = 0; i < dimensions_.size(); ++i) {
    if (dimensions_[i] && dimensions_[i]->GetId() == id) return static_cast<int32_t>(i);
  }
  return -1;
}

int32_t _QNUserDimensionAccessor::AddDimension(const _QNUserDimension& dimension) {
  return InsertDimension(dimension, GetCount());
}

int32_t _QNUserDimensionAccessor::AddNewDimension() {
  const _QNUserDimension fresh;
  return InsertDimension(fresh, GetCount());
}

int32_t _QNUserDimensionAccessor::InsertDimension(const _QNUserDimension& dimension,
                                                   uint32_t position) {
  // The counter advances before the copy, so an id is never handed out twice
  // even when the copy fails.
  const int32_t id = nextId_++;
  auto copy = std::make_unique<_QNUserDimension>(dimension);
  copy->SetId(id);
  const size_t at = std::min<size_t>(position, dimensions_.size());
  dimensions_.insert(dimensions_.begin() + static_cast<std::ptrdiff_t>(at), std::move(copy));
  return id;
}

int32_t _QNUserDimensionAccessor::MoveDimension(int32_t id, int32_t position) {
  if (position < 0 || static_cast<uint32_t>(position) >= GetCount()) return 0;
  const int32_t index = IndexOfId(id);
  if (index < 0) return 0;
  if (index == position) return 1;
  auto moved = std::move(dimensions_[static_cast<size_t>(index)]);
  dimensions_.erase(dimensions_.begin() + index);
  // The position counts in the list without the moved dimension.
  dimensions_.insert(dimensions_.begin() + position, std::move(moved));
  return 1;
}

int32_t _QNUserDimensionAccessor::RemoveDimension(int32_t id) {
  const int32_t index = IndexOfId(id);
  if (index < 0) return 0;
  dimensions_.erase(dimensions_.begin() + index);
  return 1;
}

QNSuccess _QNUserDimensionAccessor::Save(QNArchive& ar) const {
  ar.WriteLong(nextId_);
  ar.WriteLong(static_cast<int32_t>(dimensions_.size()));
  for (const auto& d : dimensions_) {
    if (QNSuccess s = d->Save(ar); !s) return s;
  }
  return ar.Status();
}

QNSuccess _QNUserDimensionAccessor::Restore(QNArchive& ar) {
  int32_t nextId = 0;
  uint32_t count = 0;
  ar.ReadLong(nextId);
  if (!ar.ReadCount(count, kMinDimensionBytes)) return ar.Status();
  std::vector<std::unique_ptr<_QNUserDimension>> read;
  read.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    auto d = std::make_unique<_QNUserDimension>();
    if (QNSuccess s = d->Restore(ar); !s) return s;
    read.push_back(std::move(d));
  }
  // What was read replaces what the accessor held: appending would give two
  // dimensions of one id and a counter that no longer matches them.
  dimensions_ = std::move(read);
  nextId_ = nextId;
  // A stored counter at or below a stored id would hand that id out again.
  for (const auto& d : dimensions_) {
    if (d->GetId() >= nextId_ && d->GetId() < INT32_MAX) nextId_ = d->GetId() + 1;
  }
  return QNSuccess::Ok();
}

QNSuccess QNReadUserDimensionAccessor(QNArchive& ar,
                                      std::unique_ptr<_QNUserDimensionAccessor>& out) {
  return QNReadObjectAs(ar, out);
}
