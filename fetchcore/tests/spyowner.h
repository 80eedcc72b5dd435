// A local database that watches what the fetch engine does with the results
// it defines: every result handed out by DefineResult is a spy that counts
// packets, stored rows and end-of-rows notices before passing them on to a
// real QNLDBDocument.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "ldb_store/document.h"

class QNSpyResult final : public QNLDBResult {
 public:
  QNSpyResult(QNLDBResult& target, QNString name) : target_(target), name_(std::move(name)) {}
  QNLDBResult& Target() { return target_; }
  const QNString& Name() const { return name_; }

  int packets = 0;
  uint64_t rowsStored = 0;
  int endOfRows = 0;
  bool storedAfterEnd = false;

  QNSuccess GetName(QNString& out) const override { return target_.GetName(out); }
  uint32_t GetColumnCount() const override { return target_.GetColumnCount(); }
  uint32_t GetRowCount() const override { return target_.GetRowCount(); }
  QNLDBColumn* GetColumn(uint32_t index) override { return target_.GetColumn(index); }
  QNLDBColumn* GetColumnByName(const QNString& name) override { return target_.GetColumnByName(name); }
  QNSuccess GetAttribute(const QNString& name, QNLDBAttribute*& out, int32_t create) override {
    return target_.GetAttribute(name, out, create);
  }
  QNSuccess CommitAttribute(const QNString& name) override { return target_.CommitAttribute(name); }
  QNSuccess Commit() override { return target_.Commit(); }
  QNSuccess Mark(int32_t value) override { return target_.Mark(value); }
  int32_t GetMark() const override { return target_.GetMark(); }
  QNSuccess AddSortKey(char order, const QNString& column) override { return target_.AddSortKey(order, column); }
  QNSuccess StorePacket(std::span<const QNLSPacketColumn> packet, uint32_t rows) override {
    ++packets;
    rowsStored += rows;
    if (endOfRows) storedAfterEnd = true;
    return target_.StorePacket(packet, rows);
  }
  QNSuccess EndOfRows() override {
    ++endOfRows;
    return target_.EndOfRows();
  }
  QNSuccess BeginRefresh() override { return target_.BeginRefresh(); }
  QNSuccess EndRefresh() override { return target_.EndRefresh(); }
  QNSuccess AddColumn(const QNDAColumn& column) override { return target_.AddColumn(column); }
  QNSuccess VisitColumns(const std::function<QNSuccess(QNLDBColumn&)>& visitor) override {
    return target_.VisitColumns(visitor);
  }

 private:
  QNLDBResult& target_;
  QNString name_;
};

class QNSpyOwner final : public QNLDBOwner {
 public:
  QNLDBDocument doc;
  // Every result defined, oldest first (kept alive for inspection).
  std::vector<std::unique_ptr<QNSpyResult>> defined;
  std::vector<QNString> dropped;
  int releases = 0;
  int takeBacks = 0;
  // Refuses every result definition, as the local database refuses a result
  // whose names it cannot take: the engine then fetches without storing.
  bool refuseDefinitions = false;

  QNSpyResult* LastDefined(const QNString& name) {
    for (auto it = defined.rbegin(); it != defined.rend(); ++it)
      if ((*it)->Name() == name) return it->get();
    return nullptr;
  }

  QNStorage* GetStorage() const override { return nullptr; }
  QNSuccess DefineResult(QNDAResultInfo& info) override {
    if (refuseDefinitions) return QNSuccess::Fail(kQNLDBBadName);
    QNSuccess s = doc.DefineResult(info);
    if (s.IsSuccess() && info.result) {
      defined.push_back(std::make_unique<QNSpyResult>(*info.result, info.resultName));
      info.result = defined.back().get();
    }
    return s;
  }
  QNSuccess GetResult(const QNString& name, QNLDBResult*& out, int32_t create) override {
    return doc.GetResult(name, out, create);
  }
  QNSuccess GetTable(const QNString& name, QNLDBTable*& out) override { return doc.GetTable(name, out); }
  QNSuccess Find(const QNString& name, int32_t kind, QNLDBTable*& out) override { return doc.Find(name, kind, out); }
  QNSuccess DropResult(const QNString& name) override {
    QNSuccess s = doc.DropResult(name);
    if (s.IsSuccess()) dropped.push_back(name);
    return s;
  }
  QNSuccess Release(QNLDBTable* object) override {
    ++releases;
    return doc.Release(Unwrap(object));
  }
  QNSuccess TakeBack(QNLDBTable* previous, const QNString& name) override {
    ++takeBacks;
    return doc.TakeBack(Unwrap(previous), name);
  }
  QNSuccess CreateVariable(const QNDPVariableSpec& spec, QNLDBTable*& out) override {
    return doc.CreateVariable(spec, out);
  }
  QNSuccess CreateTable(const QNDPVariableSpec& spec, QNLDBTable*& out) override { return doc.CreateTable(spec, out); }
  QNSuccess RemoveTable(const QNString& name) override { return doc.RemoveTable(name); }
  QNSuccess RegisterName(const QNString& name) override { return doc.RegisterName(name); }
  QNSuccess Rename(QNLDBTable* object, const QNString& newName) override { return doc.Rename(Unwrap(object), newName); }
  QNSuccess Purge(const QNString& tableName) override { return doc.Purge(tableName); }
  QNSuccess AddItem(const QNLDBItem& item) override { return doc.AddItem(item); }
  QNSuccess EnumerateItems(QNLDBItemCallback callback, void* context, int32_t kind) override {
    return doc.EnumerateItems(callback, context, kind);
  }

 private:
  QNLDBTable* Unwrap(QNLDBTable* object) {
    for (auto& spy : defined)
      if (spy.get() == object) return &spy->Target();
    return object;
  }
};
