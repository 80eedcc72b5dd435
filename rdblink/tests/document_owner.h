// A local-database owner that hands every call to a fixture's document.
// Test owners derive from it and override only what they watch or refuse.
#pragma once

#include "ldb/interfaces.h"
#include "ldb_store/document.h"

// Arguments and returned statuses pass through unchanged, so a derived override can record or
// refuse a call and then hand it on by calling the base version, with the document's own answer
// coming back.
class RdbDocumentOwner : public QNLDBOwner {
 public:
  // Test owners can inherit this constructor and be built straight from the fixture's document.
  explicit RdbDocumentOwner(QNLDBDocument& doc) : doc_(doc) {}

  QNStorage* GetStorage() const override { return doc_.GetStorage(); }
  QNSuccess DefineResult(QNDAResultInfo& info) override { return doc_.DefineResult(info); }
  // The pointer set in out comes from the document itself with no wrapper around it, so Release
  // and TakeBack can pass such pointers back as they are.
  QNSuccess GetResult(const QNString& name, QNLDBResult*& out, int32_t create) override {
    return doc_.GetResult(name, out, create);
  }
  QNSuccess GetTable(const QNString& name, QNLDBTable*& out) override { return doc_.GetTable(name, out); }
  QNSuccess Find(const QNString& name, int32_t kind, QNLDBTable*& out) override { return doc_.Find(name, kind, out); }
  QNSuccess DropResult(const QNString& name) override { return doc_.DropResult(name); }
  QNSuccess Release(QNLDBTable* object) override { return doc_.Release(object); }
  QNSuccess TakeBack(QNLDBTable* previous, const QNString& name) override { return doc_.TakeBack(previous, name); }
  QNSuccess CreateVariable(const QNDPVariableSpec& spec, QNLDBTable*& out) override {
    return doc_.CreateVariable(spec, out);
  }
  QNSuccess CreateTable(const QNDPVariableSpec& spec, QNLDBTable*& out) override { return doc_.CreateTable(spec, out); }
  QNSuccess RemoveTable(const QNString& name) override { return doc_.RemoveTable(name); }
  QNSuccess RegisterName(const QNString& name) override { return doc_.RegisterName(name); }
  QNSuccess Rename(QNLDBTable* object, const QNString& newName) override { return doc_.Rename(object, newName); }
  QNSuccess Purge(const QNString& tableName) override { return doc_.Purge(tableName); }
  QNSuccess AddItem(const QNLDBItem& item) override { return doc_.AddItem(item); }
  QNSuccess EnumerateItems(QNLDBItemCallback callback, void* context, int32_t kind) override {
    return doc_.EnumerateItems(callback, context, kind);
  }

 private:
  // Not owned: the document must outlive this object. As a reference it cannot be pointed at
  // another document later.
  QNLDBDocument& doc_;
};
