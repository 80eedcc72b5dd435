// QNLSTable: a columnar in-memory table: named columns of equal length,
// filled packet by packet from column-wise buffers, plus the sort keys the
// document attached to it.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "groundlib/qnstring.h"
#include "groundlib/success.h"
#include "localstore/column.h"
#include "localstore/packet.h"

// Result codes of table operations.
enum QNLSTableCode : uint16_t {
  kQNLSBadPacket = 20,      // a packet column whose code or stride cannot be read
  kQNLSNoSuchColumn = 21,
  kQNLSDuplicateColumn = 22,
  kQNLSBadType = 23,
};

struct QNLSSortKey {
  char order = 'A';  // 'A' ascending, 'D' descending
  QNString column;
  friend bool operator==(const QNLSSortKey&, const QNLSSortKey&) = default;
};

class QNLSTable {
 public:
  QNLSTable() = default;
  explicit QNLSTable(QNString name) : name_(std::move(name)) {}

  [[nodiscard]] const QNString& Name() const { return name_; }
  void SetName(QNString name) { name_ = std::move(name); }

  [[nodiscard]] size_t RowCount() const { return rows_; }
  [[nodiscard]] size_t ColumnCount() const { return columns_.size(); }
  [[nodiscard]] QNLSColumn* Column(size_t i) { return i < columns_.size() ? columns_[i].get() : nullptr; }
  [[nodiscard]] const QNLSColumn* Column(size_t i) const { return i < columns_.size() ? columns_[i].get() : nullptr; }
  // Exact (case-sensitive) name lookup; -1 when absent.
  [[nodiscard]] int FindColumn(std::string_view name) const;

  // Adds a column at the end; the rows already stored get null cells.
  // Refuses a name already present (kQNLSDuplicateColumn) and unknown types.
  QNSuccess AddColumn(const QNString& name, int32_t type, QNLSColumn** out = nullptr);
  QNSuccess RenameColumn(size_t i, const QNString& name);
  QNSuccess RetypeColumn(size_t i, int32_t type);

  // Appends `rows` rows from one buffer per column, in column order. Columns
  // the packet does not cover get null cells. Nothing is stored when a buffer
  // cannot be read (unknown code, stride too small).
  QNSuccess StorePacket(std::span<const QNLSPacketColumn> packet, size_t rows);

  // Row-wise appends used by the table formulas: one cell per column.
  void AppendRowFrom(std::span<const QNLSColumn* const> sources, size_t row);
  void AppendNullRow();
  void ClearRows();
  // Restores the row count after columns were filled directly (loading).
  QNSuccess SyncRowCount();

  std::vector<QNLSSortKey>& SortKeys() { return sortKeys_; }
  [[nodiscard]] const std::vector<QNLSSortKey>& SortKeys() const { return sortKeys_; }
  void AddSortKey(char order, const QNString& column) { sortKeys_.push_back({order == 'D' ? 'D' : 'A', column}); }
  // Row numbers in the order of the sort keys (stable; keys naming no column
  // are skipped); the stored order when there is no key.
  [[nodiscard]] std::vector<uint32_t> SortedRows() const;

 private:
  QNString name_;
  std::vector<std::unique_ptr<QNLSColumn>> columns_;
  size_t rows_ = 0;
  std::vector<QNLSSortKey> sortKeys_;
};
