// Abstract interfaces of the local document database ("LDB"): the owner
// object the data providers and data accesses store their results in, its
// tables and document variables, their attributes and columns, and the items
// the document keeps (external function declarations).
//
// Every operation answers a QNSuccess; objects handed out stay owned by the
// local database. Names are case-sensitive. Names of tables and columns
// are refused when they hold a character the formula language treats as
// syntax (see kQNLDBBadName).
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "groundlib/qnstring.h"
#include "groundlib/success.h"
#include "ldb/records.h"
#include "localstore/packet.h"
#include "localstore/value.h"

// Result codes of local database failures.
enum QNLDBCode : uint16_t {
  kQNLDBNotFound = 200,
  kQNLDBBadName = 201,      // a name holding a syntax character of the formula language
  kQNLDBBadFormula = 202,   // a formula that does not parse or does not evaluate
  kQNLDBBadArgument = 203,
  kQNLDBWrongKind = 204,
};

// Kinds of named objects for the find operation.
enum QNLDBKind : int32_t {
  kQNLDBKindTable = 0,     // a table holding rows (a result or a computed formula table)
  kQNLDBKindAny = 1,       // any named object: table or document variable
};

// Kind of a stored item that declares an external function.
inline constexpr int32_t kQNLDBItemExternalFunction = 2;

class QNLDBColumn {
 public:
  virtual ~QNLDBColumn() = default;
  virtual QNSuccess GetName(QNString& out) const = 0;
  virtual int32_t GetValueType() const = 0;
  // Converts the stored cells to the new type (cells without a form in it become null).
  virtual QNSuccess SetValueType(int32_t type) = 0;
  virtual int32_t IsExcluded() const = 0;
  virtual void SetExcluded(int32_t flag) = 0;
  virtual int32_t IsDocumentDefined() const = 0;
  virtual int32_t IsActive() const = 0;
  virtual int32_t IsHidden() const = 0;
  virtual void SetHidden(int32_t flag) = 0;
  virtual int32_t GetKind() const = 0;
  virtual int32_t GetNumber() const = 0;
  virtual QNSuccess GetFormula(QNString& out) const = 0;
  virtual QNSuccess SetFormula(const QNString& text) = 0;
  // flag 0 marks the cell null, 1 marks its value as not available.
  virtual QNSuccess MarkCell(uint32_t row, int32_t flag) = 0;
  virtual QNSuccess GetValue(uint32_t row, QNLSValue& out) const = 0;
  // Success with the text; failure without code for a null cell, with a
  // code for a cell whose value is not available.
  virtual QNSuccess GetCellText(uint32_t row, QNString& out) const = 0;
};

// A named formula text on a table or variable.
class QNLDBAttribute {
 public:
  virtual ~QNLDBAttribute() = default;
  virtual QNSuccess GetText(QNString& out) const = 0;
  virtual QNSuccess SetText(const QNString& text) = 0;
};

// A table or a document variable (a variable is a table computed from its formula).
class QNLDBTable {
 public:
  virtual ~QNLDBTable() = default;
  virtual QNSuccess GetName(QNString& out) const = 0;
  virtual uint32_t GetColumnCount() const = 0;
  virtual uint32_t GetRowCount() const = 0;
  virtual QNLDBColumn* GetColumn(uint32_t index) = 0;
  virtual QNLDBColumn* GetColumnByName(const QNString& name) = 0;
  // The named attribute ("__formula", "__Formula", "projection", ...),
  // created when `create` is set.
  virtual QNSuccess GetAttribute(const QNString& name, QNLDBAttribute*& out, int32_t create) = 0;
  // Computes the table from the text of the named attribute.
  virtual QNSuccess CommitAttribute(const QNString& name) = 0;
  // Computes the table from its formula attribute, if it has one.
  virtual QNSuccess Commit() = 0;
  virtual QNSuccess Mark(int32_t value) = 0;
  virtual int32_t GetMark() const = 0;
  virtual QNSuccess AddSortKey(char order, const QNString& columnName) = 0;
};

// A result set being filled by a data access.
class QNLDBResult : public QNLDBTable {
 public:
  // Appends `rows` rows, one buffer per column in column order.
  virtual QNSuccess StorePacket(std::span<const QNLSPacketColumn> packet, uint32_t rows) = 0;
  virtual QNSuccess EndOfRows() = 0;
  // The two refresh operations of a combined result: forget, then recompute.
  virtual QNSuccess BeginRefresh() = 0;
  virtual QNSuccess EndRefresh() = 0;
  virtual QNSuccess AddColumn(const QNDAColumn& column) = 0;
  // Calls the visitor for every column in order while it answers success.
  virtual QNSuccess VisitColumns(const std::function<QNSuccess(QNLDBColumn&)>& visitor) = 0;
};

struct QNLDBItem {
  int32_t kind = 0;
  QNString text;
};

// The callback of the item enumeration: (out status, item, context).
using QNLDBItemCallback = void (*)(QNSuccess& status, const QNLDBItem* item, void* context);

class QNStorage;  // the document container's storage (vaultlib)

class QNLDBOwner {
 public:
  virtual ~QNLDBOwner() = default;
  // The document's "LDB" storage; data accesses keep long values in
  // sub-storages of it (one per result column and row, with a "BLOB" stream).
  // Null while the database is not attached to a document; not owned.
  virtual QNStorage* GetStorage() const = 0;
  // Defines the result set named info.resultName from its column
  // descriptions and stores the new result in info.result.
  virtual QNSuccess DefineResult(QNDAResultInfo& info) = 0;
  // The result or table of that name; with `create` set, a second handle on
  // it that keeps it alive until released, even after it is replaced.
  virtual QNSuccess GetResult(const QNString& name, QNLDBResult*& out, int32_t create) = 0;
  virtual QNSuccess GetTable(const QNString& name, QNLDBTable*& out) = 0;
  virtual QNSuccess Find(const QNString& name, int32_t kind, QNLDBTable*& out) = 0;
  virtual QNSuccess DropResult(const QNString& name) = 0;
  // Lets go of a handle; an object no name refers to and no handle holds is freed.
  virtual QNSuccess Release(QNLDBTable* object) = 0;
  // Puts a previous result back under its own name (or `name` when not empty).
  virtual QNSuccess TakeBack(QNLDBTable* previous, const QNString& name) = 0;
  virtual QNSuccess CreateVariable(const QNDPVariableSpec& spec, QNLDBTable*& out) = 0;
  // Creates an empty table (the same record as a variable).
  virtual QNSuccess CreateTable(const QNDPVariableSpec& spec, QNLDBTable*& out) = 0;
  virtual QNSuccess RemoveTable(const QNString& name) = 0;
  // Marks a name as one of the document's own (kept with the document).
  virtual QNSuccess RegisterName(const QNString& name) = 0;
  // Gives the object a new name; an empty name takes it out of the name index.
  virtual QNSuccess Rename(QNLDBTable* object, const QNString& newName) = 0;
  // Empties the rows of the named result and recomputes what depends on it.
  virtual QNSuccess Purge(const QNString& tableName) = 0;
  virtual QNSuccess AddItem(const QNLDBItem& item) = 0;
  virtual QNSuccess EnumerateItems(QNLDBItemCallback callback, void* context, int32_t kind) = 0;
};
