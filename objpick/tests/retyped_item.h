// A universe item that answers another type than the item it stands for
// and hands every other call to it: the class-like items (type 7) that
// some universes give their folders.
#pragma once

#include "universe/universe_item.h"

// Wraps an existing universe item so that a test can put it in the tree under another type code.
// GetType answers the number given at construction, and each other override passes its arguments
// and result straight through to the wrapped item. The wrapper keeps no copy of the item's state,
// so a change made through either one is seen through both. It does not own the item, which has to
// outlive it. A class with id 2 wrapped as kQNItemClassLike, for example, still answers id 2 and
// its own name.
class RetypedItem final : public QNUniverseItem {
 public:
  // Takes the item by reference, so there is no null case. The type is stored unchecked and may
  // even equal the item's own.
  RetypedItem(QNUniverseItem& inner, int32_t type) : inner_(inner), type_(type) {}
  // The one answer that does not come from the wrapped item; it stays the same for the wrapper's
  // whole life.
  [[nodiscard]] int32_t GetType() const override { return type_; }
  // Wrapper and wrapped item share one id, so anything keyed by id treats them alike. That is why
  // the fill test can ask for class 2 after expanding the node of its wrapper.
  [[nodiscard]] int32_t GetId() const override { return inner_.GetId(); }
  [[nodiscard]] QNString GetName(int32_t form) const override { return inner_.GetName(form); }
  [[nodiscard]] QNString GetDescription() const override { return inner_.GetDescription(); }
  [[nodiscard]] int32_t GetClassId() const override { return inner_.GetClassId(); }
  [[nodiscard]] int32_t GetDataType() const override { return inner_.GetDataType(); }
  [[nodiscard]] int32_t GetQualification() const override { return inner_.GetQualification(); }
  [[nodiscard]] int32_t GetTypeCode() const override { return inner_.GetTypeCode(); }
  [[nodiscard]] int32_t GetAccessLevel() const override { return inner_.GetAccessLevel(); }
  [[nodiscard]] QNString GetDateFormat() const override { return inner_.GetDateFormat(); }
  [[nodiscard]] QNBool IsAggregate() const override { return inner_.IsAggregate(); }
  [[nodiscard]] QNBool IsColumnAliasExcluded() const override { return inner_.IsColumnAliasExcluded(); }
  [[nodiscard]] QNBool IsRestrictedWithCondition() const override { return inner_.IsRestrictedWithCondition(); }
  [[nodiscard]] QNBool IsCorrelatable() const override { return inner_.IsCorrelatable(); }
  [[nodiscard]] QNBool HasProperty(int32_t property) const override { return inner_.HasProperty(property); }
  [[nodiscard]] QNBool IsShown() const override { return inner_.IsShown(); }
  [[nodiscard]] QNBool CanBeResult() const override { return inner_.CanBeResult(); }
  [[nodiscard]] QNBool CanBeCondition() const override { return inner_.CanBeCondition(); }
  [[nodiscard]] QNBool CanBeSorted() const override { return inner_.CanBeSorted(); }
  [[nodiscard]] QNBool HasListOfValues() const override { return inner_.HasListOfValues(); }
  [[nodiscard]] int32_t GetDimensionId() const override { return inner_.GetDimensionId(); }
  // Writes through to the wrapped item: a dimension set here also changes what that item answers
  // when it is used without the wrapper.
  void SetDimensionId(int32_t dimensionId) override { return inner_.SetDimensionId(dimensionId); }
  [[nodiscard]] QNBool HasDerivedObject(int32_t index) const override { return inner_.HasDerivedObject(index); }
  [[nodiscard]] QNString GetDerivedObjectName(int32_t index) const override { return inner_.GetDerivedObjectName(index); }
  [[nodiscard]] int32_t GetDerivedObjectId(int32_t index) const override { return inner_.GetDerivedObjectId(index); }
  QNSuccess PrepareTables() override { return inner_.PrepareTables(); }
  [[nodiscard]] int16_t GetTableCount() const override { return inner_.GetTableCount(); }
  [[nodiscard]] int32_t GetTable(int32_t index) const override { return inner_.GetTable(index); }
  [[nodiscard]] int32_t GetFirstTable() const override { return inner_.GetFirstTable(); }
  QNSuccess GetSelectSql(QNString& out, const QNTableTextMap& map, int32_t flags) const override { return inner_.GetSelectSql(out, map, flags); }
  QNSuccess GetWhereSql(QNString& out, const QNTableTextMap& map, int32_t flags) const override { return inner_.GetWhereSql(out, map, flags); }
  QNSuccess GetConditionSql(QNString& out, const QNTableTextMap& map, int32_t flags) const override { return inner_.GetConditionSql(out, map, flags); }
  [[nodiscard]] QNBool HasVersions() const override { return inner_.HasVersions(); }
  // Like PrepareTables and SelectVersion, this works on the wrapped item itself, so what it
  // prepares or selects belongs to that item and not to the wrapper.
  QNSuccess PrepareVersions(const QNIntList& objectIds, const QNIntList& conditionIds) override { return inner_.PrepareVersions(objectIds, conditionIds); }
  [[nodiscard]] int32_t GetVersionCount() const override { return inner_.GetVersionCount(); }
  [[nodiscard]] QNUniverseVersion* GetVersion(int32_t index) const override { return inner_.GetVersion(index); }
  QNSuccess SelectVersion(const QNUniverseVersion* version) override { return inner_.SelectVersion(version); }
  [[nodiscard]] QNUniverseVersion* GetSelectedVersion() const override { return inner_.GetSelectedVersion(); }

 private:
  // Not owned. Being a reference, it cannot be pointed at another item later, and it rules out
  // assigning one wrapper to another.
  QNUniverseItem& inner_;
  int32_t type_;
};
