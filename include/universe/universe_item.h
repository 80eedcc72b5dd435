// The items of a universe's dictionary: classes, objects and predefined
// conditions (QNUniverseItem), the versions of an object (QNUniverseVersion)
// and the object filters that select the objects of a class list.
//
// Error channel: SQL getters answer QNSuccess (failure: the item has no such
// text); every other query answers a value, 0 or an empty text when the item
// has none. Items belong to their universe and live as long as it does.
#pragma once

#include <cstdint>

#include "groundlib/collections.h"
#include "groundlib/object.h"
#include "groundlib/qnstring.h"
#include "groundlib/success.h"
#include "universe/table_text_map.h"

// Item types (QNUniverseItem::GetType).
enum : int32_t {
  kQNItemClass = 2,
  kQNItemObject = 3,
  kQNItemCondition = 4,
};

// Object data types (QNUniverseItem::GetDataType).
enum : int32_t {
  kQNDataNumber = 1,
  kQNDataCharacter = 2,
  kQNDataDate = 3,
  kQNDataOther = 4,
  kQNDataLongText = 5,
};

// Object qualifications (QNUniverseItem::GetQualification).
enum : int32_t {
  kQNDimension = 0,
  kQNDetail = 1,
  kQNMeasure = 2,
};

// Item properties tested by QNUniverseItem::HasProperty.
enum : int32_t {
  kQNPropertyListOfValues = 1,
  kQNPropertyAggregate = 2,
  kQNPropertyVersions = 3,
  kQNPropertyCorrelatable = 4,
  kQNPropertyDate = 5,
};

// One definition of an object that has several (for example a measure read
// from an aggregate table or from the detail table).
class QNUniverseVersion : public QNObject {
 public:
  QNUniverseVersion() = default;
  ~QNUniverseVersion() override = default;
  // The version's key; versions of different objects match on equal keys.
  [[nodiscard]] virtual QNString GetKey() const = 0;
  // Whether the version may be used in the request last given to its object's
  // PrepareVersions.
  [[nodiscard]] virtual QNBool IsUsable() const = 0;
  [[nodiscard]] virtual QNBool Matches(const QNUniverseVersion& other) const = 0;
};

// Selects the objects that a class's object list answers. Index -1 accepts
// every object; 0, 1 and 2 accept only dimensions, details or measures.
class QNUniverseObjectFilter : public QNObject {
 public:
  QNUniverseObjectFilter() = default;
  ~QNUniverseObjectFilter() override = default;
  [[nodiscard]] virtual int16_t GetIndex() const = 0;
  virtual void SetIndex(int16_t index) = 0;
};

class QNUniverseItem : public QNObject {
 public:
  QNUniverseItem() = default;
  ~QNUniverseItem() override = default;

  // Identity.
  [[nodiscard]] virtual int32_t GetType() const = 0;  // 2 class, 3 object, 4 predefined condition
  [[nodiscard]] virtual int32_t GetId() const = 0;
  // Form 1: the item's own name; form 2: its class's name, "\" and its own
  // name (a class: its own name).
  [[nodiscard]] virtual QNString GetName(int32_t form) const = 0;
  [[nodiscard]] virtual QNString GetDescription() const = 0;
  // The class an object or condition belongs to; a class's parent (0: top).
  [[nodiscard]] virtual int32_t GetClassId() const = 0;

  // Object properties (a class or a condition answers the defaults: data
  // type 2, qualification 0, no aggregate).
  [[nodiscard]] virtual int32_t GetDataType() const = 0;
  [[nodiscard]] virtual int32_t GetQualification() const = 0;
  [[nodiscard]] virtual int32_t GetTypeCode() const = 0;
  [[nodiscard]] virtual int32_t GetAccessLevel() const = 0;
  [[nodiscard]] virtual QNString GetDateFormat() const = 0;
  [[nodiscard]] virtual QNBool IsAggregate() const = 0;
  [[nodiscard]] virtual QNBool IsColumnAliasExcluded() const = 0;
  [[nodiscard]] virtual QNBool IsRestrictedWithCondition() const = 0;
  [[nodiscard]] virtual QNBool IsCorrelatable() const = 0;
  [[nodiscard]] virtual QNBool HasProperty(int32_t property) const = 0;

  // Usage tests.
  [[nodiscard]] virtual QNBool IsShown() const = 0;
  [[nodiscard]] virtual QNBool CanBeResult() const = 0;
  [[nodiscard]] virtual QNBool CanBeCondition() const = 0;
  [[nodiscard]] virtual QNBool CanBeSorted() const = 0;
  [[nodiscard]] virtual QNBool HasListOfValues() const = 0;

  // The dimension object of a detail (0: none). The object pickers set it
  // from the tree they show.
  [[nodiscard]] virtual int32_t GetDimensionId() const = 0;
  virtual void SetDimensionId(int32_t dimensionId) = 0;

  // Derived objects of a date object, index 0 to 3.
  [[nodiscard]] virtual QNBool HasDerivedObject(int32_t index) const = 0;
  [[nodiscard]] virtual QNString GetDerivedObjectName(int32_t index) const = 0;
  [[nodiscard]] virtual int32_t GetDerivedObjectId(int32_t index) const = 0;

  // Tables the item's SQL needs, for the selected version. PrepareTables
  // must run before GetTableCount and GetTable after a version change.
  virtual QNSuccess PrepareTables() = 0;
  [[nodiscard]] virtual int16_t GetTableCount() const = 0;
  // 0 when the index is out of range.
  [[nodiscard]] virtual int32_t GetTable(int32_t index) const = 0;
  [[nodiscard]] virtual int32_t GetFirstTable() const = 0;

  // SQL texts, table references rendered through `map` (flags: kQNSql*).
  // SELECT: failure when the item has no SELECT expression (classes,
  // conditions). WHERE: success with an empty text when the object has no
  // restriction. Condition: a predefined condition's (or a table
  // restriction's) SQL; failure when the item has none.
  virtual QNSuccess GetSelectSql(QNString& out, const QNTableTextMap& map, int32_t flags) const = 0;
  virtual QNSuccess GetWhereSql(QNString& out, const QNTableTextMap& map, int32_t flags) const = 0;
  virtual QNSuccess GetConditionSql(QNString& out, const QNTableTextMap& map, int32_t flags) const = 0;

  // Versions. PrepareVersions gives the ids a request uses, which decide the
  // usable versions; SelectVersion makes the SQL getters and the tables
  // follow that version (null: back to the object's own definition).
  [[nodiscard]] virtual QNBool HasVersions() const = 0;
  virtual QNSuccess PrepareVersions(const QNIntList& objectIds, const QNIntList& conditionIds) = 0;
  [[nodiscard]] virtual int32_t GetVersionCount() const = 0;
  // Null when the index is out of range.
  [[nodiscard]] virtual QNUniverseVersion* GetVersion(int32_t index) const = 0;
  virtual QNSuccess SelectVersion(const QNUniverseVersion* version) = 0;
  [[nodiscard]] virtual QNUniverseVersion* GetSelectedVersion() const = 0;
};
