// The in-memory model of one loaded universe and the classes that implement
// the universe interfaces over it. One UniverseModel is built per load (by
// the JSON reader); the facade objects of QNFileUniverse answer from the
// universe's current model, so that a refresh can swap models in place.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "pagekit/connection.h"
#include "sql_text.h"
#include "universe/universe.h"

namespace qn_universe {

// Declared ahead because the classes below point back to the model, while the model, defined last,
// owns them.
struct UniverseModel;

// Lower-case ASCII copy, for names compared without case.
std::string FoldName(std::string_view s);

// A table, an alias of another table or a derived table with its own SQL. An alias holds only the
// other table's id and finds its name through `model` when asked, so nothing has to be kept in
// step.
class TableImpl final : public QNUniverseTable {
 public:
  int32_t id = 0;
  std::string name;
  int32_t weight = 0;
  // 0 for a table that is not an alias; IsAlias rests on this value alone.
  int32_t aliasOf = 0;
  bool derived = false;
  SqlText definition;
  // Owned by the table, so these items are separate from those in UniverseModel::items. ItemImpl
  // is defined further down; the pointer needs the full type only where an item is destroyed.
  std::vector<std::unique_ptr<class ItemImpl>> restrictions;
  // Not owned. It must be set before the name of an aliased table or the text of a derived one is
  // asked for, as both use it unchecked.
  const UniverseModel* model = nullptr;

  [[nodiscard]] int32_t GetId() const override { return id; }
  [[nodiscard]] QNString GetSqlName(int32_t form) const override;
  [[nodiscard]] QNBool IsAlias() const override { return QNToBool(aliasOf != 0); }
  [[nodiscard]] int32_t GetAliasedTableId() const override { return aliasOf; }
  QNSuccess GetAliasedTableName(QNString& out) const override;
  [[nodiscard]] QNBool IsDerived() const override { return QNToBool(derived); }
  [[nodiscard]] QNString GetDefinition() const override;
  [[nodiscard]] int32_t GetWeight() const override { return weight; }
};

// An alternative definition of an object. While it is selected, its select, where and extra tables
// stand in for the object's own, and the object's `tables` list is computed from them.
class VersionImpl final : public QNUniverseVersion {
 public:
  std::string key;
  SqlText select, where;
  std::vector<int32_t> extraTables;
  // Ids of objects and conditions that rule this version out when PrepareVersions finds them in
  // either of its lists.
  std::set<int32_t> incompatible;
  // The result of the last PrepareVersions, true again after Reset. It only informs the caller:
  // SelectVersion does not look at it.
  bool usable = true;

  [[nodiscard]] QNString GetKey() const override { return QNString(key); }
  [[nodiscard]] QNBool IsUsable() const override { return QNToBool(usable); }
  [[nodiscard]] QNBool Matches(const QNUniverseVersion& other) const override;
};

// One class serves classes, objects and conditions, told apart by `type`; the getters that make
// sense for some kinds only test it first. Part of the state changes after loading: the selected
// version, the usable marks, the dimension and the table list. Whoever shares an item sees these
// changes until Reset puts back the object's own definition and dimension.
class ItemImpl final : public QNUniverseItem {
 public:
  int32_t type = kQNItemObject;
  int32_t id = 0;
  std::string name, description;
  int32_t classId = 0;
  int32_t dataType = kQNDataCharacter;
  int32_t qualification = kQNDimension;
  int32_t typeCode = 0;
  int32_t access = 0;
  std::string dateFormat;
  bool aggregate = false, columnAliasExcluded = false, restrictedWithCondition = false;
  bool correlatable = true, shown = true, lov = true;
  bool canResult = true, canCondition = true, canSort = true;
  // The value Reset copies back into `dimension`; SetDimensionId never changes it.
  int32_t dimensionDefault = 0;
  int32_t dimension = 0;  // current; the object pickers may set it
  struct Derived {
    std::string name;
    // 0 marks an unused slot, whatever its name holds.
    int32_t object = 0;
  };
  std::array<Derived, 4> derivedObjects{};
  SqlText select, where;
  std::vector<int32_t> extraTables;
  // A stored result, not computed on reading. After a change to `select`, `where`, `extraTables`
  // or `selected`, ComputeTables has to run, or the table getters answer for the old definition.
  std::vector<int32_t> tables;  // of the current definition
  std::vector<std::unique_ptr<VersionImpl>> versions;
  // Points into `versions` and owns nothing; null means the object's own definition. An entry must
  // not be removed from `versions` while it is selected here.
  VersionImpl* selected = nullptr;
  // Not owned. GetName copes with null, but the SQL getters dereference it, so it must be set
  // before any SQL is rendered.
  const UniverseModel* model = nullptr;

  // Recomputes `tables` from the current definition.
  void ComputeTables();
  // Back to the object's own definition and dimension.
  void Reset();

  [[nodiscard]] int32_t GetType() const override { return type; }
  [[nodiscard]] int32_t GetId() const override { return id; }
  [[nodiscard]] QNString GetName(int32_t form) const override;
  [[nodiscard]] QNString GetDescription() const override { return QNString(description); }
  [[nodiscard]] int32_t GetClassId() const override { return classId; }
  [[nodiscard]] int32_t GetDataType() const override { return dataType; }
  [[nodiscard]] int32_t GetQualification() const override { return qualification; }
  [[nodiscard]] int32_t GetTypeCode() const override { return typeCode; }
  [[nodiscard]] int32_t GetAccessLevel() const override { return access; }
  [[nodiscard]] QNString GetDateFormat() const override { return QNString(dateFormat); }
  [[nodiscard]] QNBool IsAggregate() const override { return QNToBool(aggregate); }
  [[nodiscard]] QNBool IsColumnAliasExcluded() const override { return QNToBool(columnAliasExcluded); }
  [[nodiscard]] QNBool IsRestrictedWithCondition() const override {
    return QNToBool(restrictedWithCondition);
  }
  [[nodiscard]] QNBool IsCorrelatable() const override {
    return QNToBool(type == kQNItemObject && correlatable);
  }
  [[nodiscard]] QNBool HasProperty(int32_t property) const override;
  [[nodiscard]] QNBool IsShown() const override { return QNToBool(shown); }
  [[nodiscard]] QNBool CanBeResult() const override { return QNToBool(type == kQNItemObject && canResult); }
  [[nodiscard]] QNBool CanBeCondition() const override {
    // Both objects and conditions can pass here, whereas results and sorting are for objects only.
    return QNToBool(type != kQNItemClass && canCondition);
  }
  [[nodiscard]] QNBool CanBeSorted() const override { return QNToBool(type == kQNItemObject && canSort); }
  [[nodiscard]] QNBool HasListOfValues() const override { return QNToBool(type == kQNItemObject && lov); }
  [[nodiscard]] int32_t GetDimensionId() const override { return dimension; }
  void SetDimensionId(int32_t dimensionId) override { dimension = dimensionId; }
  [[nodiscard]] QNBool HasDerivedObject(int32_t index) const override;
  [[nodiscard]] QNString GetDerivedObjectName(int32_t index) const override;
  [[nodiscard]] int32_t GetDerivedObjectId(int32_t index) const override;
  QNSuccess PrepareTables() override;
  [[nodiscard]] int16_t GetTableCount() const override { return static_cast<int16_t>(tables.size()); }
  [[nodiscard]] int32_t GetTable(int32_t index) const override;
  // Answers 0 when the definition refers to no table, the same value GetTable gives for an index
  // out of range.
  [[nodiscard]] int32_t GetFirstTable() const override { return tables.empty() ? 0 : tables[0]; }
  QNSuccess GetSelectSql(QNString& out, const QNTableTextMap& map, int32_t flags) const override;
  QNSuccess GetWhereSql(QNString& out, const QNTableTextMap& map, int32_t flags) const override;
  QNSuccess GetConditionSql(QNString& out, const QNTableTextMap& map, int32_t flags) const override;
  [[nodiscard]] QNBool HasVersions() const override { return QNToBool(!versions.empty()); }
  QNSuccess PrepareVersions(const QNIntList& objectIds, const QNIntList& conditionIds) override;
  [[nodiscard]] int32_t GetVersionCount() const override { return static_cast<int32_t>(versions.size()); }
  [[nodiscard]] QNUniverseVersion* GetVersion(int32_t index) const override;
  QNSuccess SelectVersion(const QNUniverseVersion* version) override;
  [[nodiscard]] QNUniverseVersion* GetSelectedVersion() const override { return selected; }

 private:
  // ComputeTables and the select and where getters read the definition through these two, which is
  // what makes a selection take effect everywhere at once. The reference points into the item or
  // the version, so it must not outlive either.
  const SqlText& CurrentSelect() const { return selected ? selected->select : select; }
  const SqlText& CurrentWhere() const { return selected ? selected->where : where; }
};

// Renders stored SQL text: as stored (structural references kept) for
// kQNSqlStructural, else with each table reference through the map, falling
// back to the table's SQL name.
QNSuccess QNRenderSqlText(const UniverseModel& model, const SqlText& sql, QNString& out,
                          const QNTableTextMap& map, int32_t flags);

// Links two tables by id. Names and SQL are worked out through `model` at each call, so a join
// holds no text that depends on a table text map.
class JoinImpl final : public QNUniverseJoin {
 public:
  int32_t id = 0;
  // The tables of side 0 and side 1, in that order. GetTable answers 0 for another side, which
  // GetTableName turns into an empty string.
  int32_t first = 0, second = 0;
  SqlText sql;
  int32_t outer = kQNInnerJoin;
  bool shortcut = false;
  const UniverseModel* model = nullptr;

  [[nodiscard]] int32_t GetId() const override { return id; }
  [[nodiscard]] int32_t GetTable(int32_t side) const override {
    return side == 0 ? first : side == 1 ? second : 0;
  }
  [[nodiscard]] QNString GetTableName(int32_t side) const override;
  QNSuccess GetSql(QNString& out, const QNTableTextMap& map, int32_t flags) const override;
  [[nodiscard]] int32_t GetOuterSide() const override { return outer; }
  [[nodiscard]] QNBool IsShortcut() const override { return QNToBool(shortcut); }
};

// Joins keep their order, since callers walk them by index, and HasJoin therefore scans the list.
// Tables are only tested for membership, so a set is enough.
class ContextImpl final : public QNUniverseContext {
 public:
  int32_t id = 0;
  std::string name, description;
  std::vector<int32_t> joins;
  // Stored beside the joins and not derived from them here: whoever changes `joins` must bring
  // this set up to date too.
  std::set<int32_t> tables;

  [[nodiscard]] int32_t GetId() const override { return id; }
  [[nodiscard]] QNString GetName(int32_t) const override { return QNString(name); }
  [[nodiscard]] QNString GetDescription() const override { return QNString(description); }
  [[nodiscard]] int32_t GetJoinCount() const override { return static_cast<int32_t>(joins.size()); }
  [[nodiscard]] int32_t GetJoinId(int32_t index) const override {
    return index >= 0 && index < GetJoinCount() ? joins[static_cast<size_t>(index)] : 0;
  }
  [[nodiscard]] QNBool HasJoin(int32_t joinId) const override;
  [[nodiscard]] QNBool CoversTable(int32_t tableId) const override {
    return QNToBool(tables.count(tableId) != 0);
  }
};

// An ordered list of object ids in which the position is the level. With levels 40 and 12,
// GetLevelObject(1) gives 12 and GetObjectLevel(12) gives 1. Out of range, the first answers 0,
// and for an absent object the second answers -1.
class HierarchyImpl final : public QNUniverseHierarchy {
 public:
  int32_t id = 0;
  std::string name;
  int32_t mode = 0;
  std::vector<int32_t> levels;

  [[nodiscard]] int32_t GetId() const override { return id; }
  [[nodiscard]] QNString GetName() const override { return QNString(name); }
  [[nodiscard]] int32_t GetMode() const override { return mode; }
  [[nodiscard]] int32_t GetLevelCount() const override { return static_cast<int32_t>(levels.size()); }
  [[nodiscard]] int32_t GetLevelObject(int32_t level) const override {
    return level >= 0 && level < GetLevelCount() ? levels[static_cast<size_t>(level)] : 0;
  }
  [[nodiscard]] int32_t GetObjectLevel(int32_t objectId) const override;
};

// Keeps a parameter's type beside its value: `isInt` tells a reader whether to take the value as
// an integer.
struct ParameterValue {
  std::string text;
  bool isInt = false;
  int64_t number = 0;
};

// Where a credential is found: an environment variable, else a setting
// (section and key of the settings file), else a value written in the file
// (never for a password).
struct CredentialSource {
  std::string env;
  std::string settingSection, settingKey;  // no setting when the key is empty
  std::string literal;
};

// The universe's connection: a pagekit connection definition (its value is
// connection value B) with the connection id, value A and the credentials'
// sources. The credentials themselves are looked up when asked for.
struct Connection {
  QNConnectionDefinition definition;
  int32_t id = 0, valueA = 0;
  CredentialSource user, password;
};

// Owns everything a load produced. The vectors hold the objects and fix their order, while the
// maps below them are indexes with plain pointers or ids. The parts point back to this struct, so
// it has to stay at one address: moving it would leave their `model` pointers behind. The
// unique_ptr members already rule out copying.
struct UniverseModel {
  std::string name, displayName, description;
  std::array<bool, 2> splitAllowed{true, true};
  bool cartesianForbidden = false, combinedAllowed = true;
  std::array<bool, 2> operandList{true, true};
  // Kept apart from the values, so that a limit of 0 can be told from no limit at all.
  bool rowLimitSet = false, timeLimitSet = false, longLimitSet = false;
  int32_t rowLimit = 0, timeLimit = 0, longLimit = 0;
  Connection connection;
  bool hasParameters = false;
  std::string profile;  // the profile the parameters come from (empty: single)
  // section -> subsection -> key -> value
  std::map<std::string, std::map<std::string, std::map<std::string, ParameterValue>>> parameters;
  // The transparent comparison allows a lookup by string_view without building a std::string
  // first.
  std::map<std::string, QNOperatorEntry, std::less<>> operators;
  int32_t hierarchyMode = 0;

  std::vector<std::unique_ptr<TableImpl>> tables;
  std::vector<std::unique_ptr<JoinImpl>> joins;
  std::vector<std::unique_ptr<ContextImpl>> contexts;
  std::vector<std::unique_ptr<ItemImpl>> items;  // classes, objects, conditions in file order
  std::vector<std::unique_ptr<HierarchyImpl>> hierarchies;
  QNTableTextMap tableTexts;

  // The pointers in these indexes belong to the vectors above. Growing a vector does not move the
  // objects, but removing one means removing its index entries as well.
  std::unordered_map<int32_t, TableImpl*> tableById;
  // Keys must go through FoldName when stored, because ResolveTable folds the name before it
  // searches.
  std::unordered_map<std::string, TableImpl*> tableByName;  // folded name
  std::unordered_map<int32_t, JoinImpl*> joinById;
  std::unordered_map<int32_t, int32_t> joinIndex;
  std::unordered_map<int32_t, ContextImpl*> contextById;
  std::unordered_map<int32_t, ItemImpl*> itemById;
  // Per class (0: the top level), in file order.
  std::unordered_map<int32_t, std::vector<int32_t>> childClasses, classObjects, classConditions;
  // Each pair is stored once, so a lookup has to order the ids first: 9 and 4 are found as (4, 9).
  std::set<std::pair<int32_t, int32_t>> incompatible;  // (smaller id, larger id)
  std::map<std::pair<int32_t, int32_t>, int32_t> incompatibleReason;

  [[nodiscard]] const TableImpl* Table(int32_t id) const {
    auto it = tableById.find(id);
    return it == tableById.end() ? nullptr : it->second;
  }
  // Hands out a changeable item even from a const model, unlike Table, because callers select
  // versions and set dimensions on it.
  [[nodiscard]] ItemImpl* Item(int32_t id) const {
    auto it = itemById.find(id);
    return it == itemById.end() ? nullptr : it->second;
  }
  [[nodiscard]] std::string TableSqlName(int32_t id) const;
  [[nodiscard]] int32_t ResolveTable(std::string_view nameOrId) const;
};

}  // namespace qn_universe
