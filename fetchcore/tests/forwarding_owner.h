// A local-database owner that hands every call to a real QNLDBDocument.
// Test owners derive from it and override only what they watch or break;
// Unwrap maps a decorator handed out by DefineResult back to the document's
// own result before a call that the document checks by identity.
#pragma once

#include "ldb/interfaces.h"
#include "ldb_store/document.h"

class QNForwardingOwner : public QNLDBOwner {
 public:
  QNLDBDocument doc;

  QNStorage* GetStorage() const override { return nullptr; }
  QNSuccess DefineResult(QNDAResultInfo& info) override { return doc.DefineResult(info); }
  QNSuccess GetResult(const QNString& name, QNLDBResult*& out, int32_t create) override {
    return doc.GetResult(name, out, create);
  }
  QNSuccess GetTable(const QNString& name, QNLDBTable*& out) override { return doc.GetTable(name, out); }
  QNSuccess Find(const QNString& name, int32_t kind, QNLDBTable*& out) override { return doc.Find(name, kind, out); }
  QNSuccess DropResult(const QNString& name) override { return doc.DropResult(name); }
  QNSuccess Release(QNLDBTable* object) override { return doc.Release(Unwrap(object)); }
  QNSuccess TakeBack(QNLDBTable* previous, const QNString& name) override {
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

 protected:
  virtual QNLDBTable* Unwrap(QNLDBTable* object) { return object; }
};
