// Row helpers of the table formulas: result shapes, type-conformed copies,
// row hashing and equality, distinct rows and row copying.
#include <cassert>
#include <climits>

#include "table_eval.h"

namespace {

// FNV-1a over the cells' hashes.
constexpr size_t kHashBasis = 0xcbf29ce484222325ull;
constexpr size_t kHashPrime = 0x100000001b3ull;
// The smallest open-addressing table of Distinct; it grows to twice the rows.
constexpr size_t kMinSlots = 16;
constexpr uint32_t kEmptySlot = UINT32_MAX;

// AddColumn refuses only an unknown type or a name already taken; every
// caller here copies the type of an existing column and makes its names
// unique, so a refusal would be a fault of this file.
QNLSColumn* AddDerivedColumn(QNLSTable& t, const QNString& name, int32_t type) {
  QNLSColumn* column = nullptr;
  [[maybe_unused]] const QNSuccess s = t.AddColumn(name, type, &column);
  assert(s.IsSuccess() && column && "a derived column has a unique name and a known type");
  return column;
}

QNString WorkColumnName(size_t i) { return QNString::Format("c%u", static_cast<unsigned>(i)); }

}  // namespace

std::unique_ptr<QNLSTable> QNVKShape(const QNVKColumns& cols) {
  auto out = std::make_unique<QNLSTable>();
  for (const QNLSColumn* c : cols) {
    QNString name = c->Name();
    for (int k = 2; out->FindColumn(name.view()) >= 0; ++k) name = c->Name() + QNString::Format("#%d", k);
    AddDerivedColumn(*out, name, c->Type())->hidden = c->hidden;
  }
  return out;
}

std::unique_ptr<QNLSTable> QNVKWorkTable(const QNVKColumns& cols) {
  auto t = std::make_unique<QNLSTable>();
  for (size_t i = 0; i < cols.size(); ++i) AddDerivedColumn(*t, WorkColumnName(i), cols[i]->Type());
  return t;
}

std::unique_ptr<QNLSTable> QNVKConformed(const QNVKColumns& like, const QNVKColumns& from, size_t rows) {
  std::unique_ptr<QNLSTable> t = QNVKWorkTable(like);
  for (size_t c = 0; c < t->ColumnCount(); ++c) t->Column(c)->Reserve(rows);
  for (size_t r = 0; r < rows; ++r) t->AppendRowFrom(from, r);
  return t;
}

QNVKColumns QNVKColumnsOf(const QNLSTable& t) {
  QNVKColumns c;
  for (size_t i = 0; i < t.ColumnCount(); ++i) c.push_back(t.Column(i));
  return c;
}

size_t QNVKRowHash(const QNVKColumns& cols, size_t row) {
  size_t h = kHashBasis;
  for (const QNLSColumn* c : cols) h = (h ^ c->HashCell(row)) * kHashPrime;
  return h;
}

bool QNVKRowsEqual(const QNVKColumns& a, size_t ra, const QNVKColumns& b, size_t rb) {
  for (size_t i = 0; i < a.size(); ++i)
    if (!a[i]->CellEquals(ra, *b[i], rb)) return false;
  return true;
}

// An open-addressing table of (hash, row), so that no row allocates.
std::vector<uint32_t> QNVKDistinctRows(const QNVKColumns& cols, size_t rows) {
  size_t cap = kMinSlots;
  while (cap < rows * 2) cap <<= 1;
  std::vector<std::pair<size_t, uint32_t>> slots(cap, {0, kEmptySlot});
  std::vector<uint32_t> keep;
  for (size_t r = 0; r < rows; ++r) {
    const size_t h = QNVKRowHash(cols, r);
    for (size_t i = h & (cap - 1);; i = (i + 1) & (cap - 1)) {
      auto& slot = slots[i];
      if (slot.second == kEmptySlot) {
        slot = {h, static_cast<uint32_t>(r)};
        keep.push_back(static_cast<uint32_t>(r));
        break;
      }
      if (slot.first == h && QNVKRowsEqual(cols, slot.second, cols, r)) break;
    }
  }
  return keep;
}

void QNVKEmitRows(QNLSTable& out, const QNVKColumns& cols, const std::vector<uint32_t>& rows) {
  for (size_t c = 0; c < out.ColumnCount(); ++c) out.Column(c)->Reserve(rows.size());
  for (uint32_t r : rows) out.AppendRowFrom(cols, r);
}
