// QNLDBDocument: the local document database of one document. It keeps the
// result tables the data accesses fill, the tables and document variables
// computed from formulas, the names the document registered and the stored
// items (external function declarations), and saves them into the
// document's "LDB" stream.
//
// Objects are owned by the document. A name refers to one object at a time;
// defining, creating or renaming onto a taken name replaces the object that
// had it, which lives on only while a handle (GetResult with `create`) holds
// it. Temporary variables (QNDPVariableSpec::persistent 0) are never saved
// and are freed when released.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "groundlib/bytestream.h"
#include "groundlib/object.h"
#include "ldb/interfaces.h"
#include "localstore/table.h"

class QNLDBObject;
class QNLDBHandle;

// The stream of the "LDB" storage that holds the database.
inline constexpr const char* kQNLDBStreamName = "LDB";

// It is also a root object, so that it can travel in a bus message.
class QNLDBDocument final : public QNObject, public QNLDBOwner {
 public:
  QNLDBDocument();
  ~QNLDBDocument() override;
  QNLDBDocument(const QNLDBDocument&) = delete;
  QNLDBDocument& operator=(const QNLDBDocument&) = delete;

  QNSuccess DefineResult(QNDAResultInfo& info) override;
  QNSuccess GetResult(const QNString& name, QNLDBResult*& out, int32_t create) override;
  QNSuccess GetTable(const QNString& name, QNLDBTable*& out) override;
  QNSuccess Find(const QNString& name, int32_t kind, QNLDBTable*& out) override;
  QNSuccess DropResult(const QNString& name) override;
  QNSuccess Release(QNLDBTable* object) override;
  QNSuccess TakeBack(QNLDBTable* previous, const QNString& name) override;
  QNSuccess CreateVariable(const QNDPVariableSpec& spec, QNLDBTable*& out) override;
  QNSuccess CreateTable(const QNDPVariableSpec& spec, QNLDBTable*& out) override;
  QNSuccess RemoveTable(const QNString& name) override;
  QNSuccess RegisterName(const QNString& name) override;
  // An empty name gives the object back the name it had before its last rename.
  QNSuccess Rename(QNLDBTable* object, const QNString& newName) override;
  QNSuccess Purge(const QNString& tableName) override;
  QNSuccess AddItem(const QNLDBItem& item) override;
  QNSuccess EnumerateItems(QNLDBItemCallback callback, void* context, int32_t kind) override;

  QNStorage* GetStorage() const override { return storage_; }
  void SetStorage(QNStorage* storage) { storage_ = storage; }

  // The document's "LDB" storage: its stream kQNLDBStreamName holds the
  // database. Loading a storage without that stream gives an empty database.
  // On success the storage becomes the database's own (GetStorage).
  QNSuccess SaveToStorage(QNStorage* storage);
  QNSuccess LoadFromStorage(QNStorage* storage);

  // The "LDB" stream. Load replaces the content only when the whole stream
  // was read; a refused stream leaves the document as it was.
  QNSuccess Save(QNByteStream& stream) const;
  QNSuccess Load(QNByteStream& stream);

  // Forgets every object, handle, name and item.
  void Clear();

  // Inspection.
  [[nodiscard]] size_t LiveObjectCount() const { return objects_.size(); }
  [[nodiscard]] size_t HandleCount() const { return handles_.size(); }
  [[nodiscard]] std::vector<QNString> Names() const;
  [[nodiscard]] bool IsRegistered(const QNString& name) const { return registered_.count(name) != 0; }
  [[nodiscard]] const QNLSTable* TableData(const QNString& name);

  // Used by the objects.
  const QNLSTable* ResolveTable(std::string_view name);
  QNSuccess Recompute(QNLDBObject& object, std::set<QNLDBObject*>& visiting);
  void RecomputeAll();

 private:
  QNLDBObject* Lookup(const QNString& name);
  QNLDBObject* Adopt(std::unique_ptr<QNLDBObject> object);
  void Bind(QNLDBObject& object, const QNString& name);
  void Unbind(QNLDBObject& object);
  void FreeIfUnused(QNLDBObject& object);
  QNLDBObject* Owned(QNLDBTable* object);
  QNLDBObject* CombinedResult(const QNString& name);

  std::vector<std::unique_ptr<QNLDBObject>> objects_;
  std::vector<std::unique_ptr<QNLDBHandle>> handles_;
  std::map<QNString, QNLDBObject*> names_;
  std::set<QNString> registered_;
  std::vector<QNLDBItem> items_;
  uint64_t sequence_ = 0;
  QNStorage* storage_ = nullptr;  // not owned
};
