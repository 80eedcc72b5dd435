// QNLDBObject: one table, result or document variable of the local
// database, with its columns seen through the column interface, its
// attributes (formula texts) and its mark.
#pragma once

#include <memory>
#include <vector>

#include "ldb/forwarding_result.h"
#include "ldb_store/document.h"
#include "localstore/table.h"

class QNLDBObject;

class QNLDBColumnView final : public QNLDBColumn {
 public:
  QNLDBColumnView(QNLDBObject& owner, size_t index) : owner_(owner), index_(index) {}
  QNSuccess GetName(QNString& out) const override;
  int32_t GetValueType() const override;
  QNSuccess SetValueType(int32_t type) override;
  int32_t IsExcluded() const override;
  void SetExcluded(int32_t flag) override;
  int32_t IsDocumentDefined() const override;
  int32_t IsActive() const override;
  int32_t IsHidden() const override;
  void SetHidden(int32_t flag) override;
  int32_t GetKind() const override;
  int32_t GetNumber() const override;
  QNSuccess GetFormula(QNString& out) const override;
  QNSuccess SetFormula(const QNString& text) override;
  QNSuccess MarkCell(uint32_t row, int32_t flag) override;
  QNSuccess GetValue(uint32_t row, QNLSValue& out) const override;
  QNSuccess GetCellText(uint32_t row, QNString& out) const override;

 private:
  [[nodiscard]] QNLSColumn* Column() const;
  QNLDBObject& owner_;
  size_t index_;
};

class QNLDBAttributeImpl final : public QNLDBAttribute {
 public:
  explicit QNLDBAttributeImpl(QNString name) : name(std::move(name)) {}
  QNSuccess GetText(QNString& out) const override { out = text; return QNSuccess::Ok(); }
  QNSuccess SetText(const QNString& t) override { text = t; return QNSuccess::Ok(); }
  QNString name;
  QNString text;
};

class QNLDBObject final : public QNLDBResult {
 public:
  QNLDBObject(QNLDBDocument& doc, QNString name);

  QNSuccess GetName(QNString& out) const override { out = data->Name(); return QNSuccess::Ok(); }
  uint32_t GetColumnCount() const override { return static_cast<uint32_t>(data->ColumnCount()); }
  uint32_t GetRowCount() const override { return static_cast<uint32_t>(data->RowCount()); }
  QNLDBColumn* GetColumn(uint32_t index) override;
  QNLDBColumn* GetColumnByName(const QNString& name) override;
  QNSuccess GetAttribute(const QNString& name, QNLDBAttribute*& out, int32_t create) override;
  QNSuccess CommitAttribute(const QNString& name) override;
  QNSuccess Commit() override;
  QNSuccess Mark(int32_t value) override { mark = value; return QNSuccess::Ok(); }
  int32_t GetMark() const override { return mark; }
  QNSuccess AddSortKey(char order, const QNString& columnName) override;

  QNSuccess StorePacket(std::span<const QNLSPacketColumn> packet, uint32_t rows) override;
  // Rows are usable as soon as they are stored, so neither notice changes anything.
  QNSuccess EndOfRows() override { return QNSuccess::Ok(); }
  QNSuccess BeginRefresh() override { return QNSuccess::Ok(); }
  QNSuccess EndRefresh() override;
  QNSuccess AddColumn(const QNDAColumn& column) override;
  QNSuccess VisitColumns(const std::function<QNSuccess(QNLDBColumn&)>& visitor) override;

  // The formula this object is computed from, if any.
  [[nodiscard]] const QNLDBAttributeImpl* FormulaAttribute() const;
  QNLDBAttributeImpl* FindAttribute(const QNString& name);
  // Takes the rows and columns of a computed table, keeping the object's name and sort keys.
  void ReplaceData(std::unique_ptr<QNLSTable> computed);

  QNLDBDocument& doc;
  std::unique_ptr<QNLSTable> data;
  std::vector<std::unique_ptr<QNLDBAttributeImpl>> attributes;
  std::vector<std::unique_ptr<QNLDBColumnView>> views;
  QNString formulaName;    // attribute committed last; empty for data tables
  QNString previousName;   // name before the last rename
  QNString combinedStem;   // for a combined "#0" result: the name stem of its parts
  QNDPVariableSpec spec;
  bool isVariable = false;
  bool bound = false;
  int32_t mark = 0;
  int32_t holds = 0;
  uint64_t sequence = 0;
};

// A second handle on an object, handed out by GetResult with `create`: it
// keeps its object alive after the object was replaced under its name, until
// the handle is released.
class QNLDBHandle final : public QNLDBForwardingResult {
 public:
  explicit QNLDBHandle(QNLDBObject& target) : QNLDBForwardingResult(target), target_(target) {}
  [[nodiscard]] QNLDBObject& Target() const { return target_; }

 private:
  QNLDBObject& target_;
};
