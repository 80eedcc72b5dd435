// A small in-memory universe for the query-model tests: objects and
// predefined conditions by id, incompatible pairs, hierarchies, and items
// that can be removed between a save and a load.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "universe/universe.h"

// Answers the universe interfaces from in-memory containers, with fixed replies for the rest, so
// that query code can resolve ids without a real data source. A test fills FakeUniverse through
// chained helpers, which put items into the dictionary, hierarchies into the provider and
// incompatible ids into a set. Readers then get raw pointers from the getters while the universe
// keeps ownership, so it must outlive whatever holds them. Lookups read the live containers, so an
// item added or removed shows in the next call.
class FakeItem : public QNUniverseItem {
 public:
  FakeItem(int32_t type, int32_t id, std::string name, int32_t qualification, bool aggregate)
      : type_(type), id_(id), name_(std::move(name)), qualification_(qualification), aggregate_(aggregate) {}
  int32_t GetType() const override { return type_; }
  int32_t GetId() const override { return id_; }
  // Form 2 puts a class prefix before the name, so "A" reads as C\A; other forms give the bare
  // name, which the dictionary's searches by name rely on.
  QNString GetName(int32_t form) const override { return form == 2 ? QNString("C\\" + name_) : QNString(name_); }
  QNString GetDescription() const override { return QNString("about " + name_); }
  int32_t GetClassId() const override { return 1; }
  int32_t GetDataType() const override { return 2; }
  int32_t GetQualification() const override { return qualification_; }
  int32_t GetTypeCode() const override { return 0; }
  int32_t GetAccessLevel() const override { return 0; }
  QNString GetDateFormat() const override { return {}; }
  QNBool IsAggregate() const override { return QNToBool(aggregate_); }
  QNBool IsColumnAliasExcluded() const override { return QNFalse; }
  QNBool IsRestrictedWithCondition() const override { return QNFalse; }
  QNBool IsCorrelatable() const override { return QNTrue; }
  QNBool HasProperty(int32_t property) const override {
    // Ties this property to the same flag as HasVersions, so the two answers cannot disagree.
    return QNToBool(property == kQNPropertyVersions && versions_);
  }
  QNBool IsShown() const override { return QNTrue; }
  QNBool CanBeResult() const override { return QNTrue; }
  QNBool CanBeCondition() const override { return QNTrue; }
  QNBool CanBeSorted() const override { return QNTrue; }
  QNBool HasListOfValues() const override { return QNFalse; }
  int32_t GetDimensionId() const override { return 0; }
  void SetDimensionId(int32_t) override {}
  QNBool HasDerivedObject(int32_t) const override { return QNFalse; }
  QNString GetDerivedObjectName(int32_t) const override { return {}; }
  int32_t GetDerivedObjectId(int32_t) const override { return 0; }
  QNSuccess PrepareTables() override { return QNSuccess::Ok(); }
  int16_t GetTableCount() const override { return 0; }
  int32_t GetTable(int32_t) const override { return 0; }
  int32_t GetFirstTable() const override { return 0; }
  // The SQL getters report failure and leave the output string untouched, so a test on this
  // universe cannot build statements from its items.
  QNSuccess GetSelectSql(QNString&, const QNTableTextMap&, int32_t) const override { return QNSuccess::Fail(); }
  QNSuccess GetWhereSql(QNString&, const QNTableTextMap&, int32_t) const override { return QNSuccess::Fail(); }
  QNSuccess GetConditionSql(QNString&, const QNTableTextMap&, int32_t) const override { return QNSuccess::Fail(); }
  QNBool HasVersions() const override { return QNToBool(versions_); }
  QNSuccess PrepareVersions(const QNIntList&, const QNIntList&) override { return QNSuccess::Ok(); }
  int32_t GetVersionCount() const override { return 0; }
  QNUniverseVersion* GetVersion(int32_t) const override { return nullptr; }
  QNSuccess SelectVersion(const QNUniverseVersion*) override { return QNSuccess::Ok(); }
  QNUniverseVersion* GetSelectedVersion() const override { return nullptr; }
  // Public so that a test can switch it on through FakeUniverse::Item. It changes the yes/no
  // answers alone: the version count stays 0 and GetVersion stays null.
  bool versions_ = false;

 private:
  int32_t type_, id_;
  std::string name_;
  int32_t qualification_;
  bool aggregate_;
};

// Keeps object ids ordered by level, with the vector index as the level number. With levels {4, 5,
// 6}, level 1 is object 5, and object 6 is at level 2.
class FakeHierarchy : public QNUniverseHierarchy {
 public:
  FakeHierarchy(int32_t id, std::vector<int32_t> levels) : id_(id), levels_(std::move(levels)) {}
  int32_t GetId() const override { return id_; }
  QNString GetName() const override { return "H"; }
  int32_t GetMode() const override { return 0; }
  int32_t GetLevelCount() const override { return static_cast<int32_t>(levels_.size()); }
  int32_t GetLevelObject(int32_t level) const override {
    // The range is checked before the cast to size_t, since a negative level would turn into a
    // huge index. Outside the range the answer is 0, so 0 should not be used as an object id in a
    // hierarchy.
    return level >= 0 && level < GetLevelCount() ? levels_[static_cast<size_t>(level)] : 0;
  }
  int32_t GetObjectLevel(int32_t objectId) const override {
    // Scans from level 0, so an id listed twice reports its lower index. An absent id gives -1,
    // because 0 is a valid level.
    for (size_t i = 0; i < levels_.size(); ++i)
      if (levels_[i] == objectId) return static_cast<int32_t>(i);
    return -1;
  }

 private:
  int32_t id_;
  std::vector<int32_t> levels_;
};

// The first argument of each lookup is ignored: the same list answers whatever is passed there.
class FakeHierarchies : public QNUniverseHierarchyProvider {
 public:
  int32_t GetMode() const override { return mode_; }
  int32_t GetHierarchyCount(int32_t) const override { return static_cast<int32_t>(list_.size()); }
  QNUniverseHierarchy* GetHierarchy(int32_t, int32_t index) const override {
    return index >= 0 && index < GetHierarchyCount(0) ? list_[static_cast<size_t>(index)].get() : nullptr;
  }
  QNUniverseHierarchy* GetHierarchyById(int32_t, int32_t id) const override {
    for (const auto& h : list_)
      if (h->GetId() == id) return h.get();
    return nullptr;
  }
  QNUniverseHierarchy* FindHierarchyOfObject(int32_t, int32_t objectId) const override {
    // Hierarchies are tried in the order they were added, so an object that belongs to two of them
    // is found in the earlier one. The test is >= 0 because level 0 counts as membership.
    for (const auto& h : list_)
      if (h->GetObjectLevel(objectId) >= 0) return h.get();
    return nullptr;
  }
  int32_t mode_ = 1;
  // Holding pointers keeps each hierarchy at its address when the vector grows, so one handed out
  // earlier stays valid after another is added.
  std::vector<std::unique_ptr<FakeHierarchy>> list_;
};

class FakeDictionary : public QNUniverseDictionary {
 public:
  QNUniverseItem* GetObject(int32_t id) const override { return Find(objects_, id); }
  QNUniverseItem* GetCondition(int32_t id) const override { return Find(conditions_, id); }
  QNUniverseItem* GetClass(int32_t) const override { return nullptr; }
  // Objects come first: if an object and a condition share an id, the object hides the condition
  // here, though GetCondition still finds it.
  QNUniverseItem* GetItem(int32_t id) const override {
    QNUniverseItem* item = GetObject(id);
    return item ? item : GetCondition(id);
  }
  int32_t FindClassId(std::string_view) const override { return 1; }
  // The class name is ignored and the match is on the bare name, so "C\A" finds nothing where "A"
  // does. The map is walked by rising id, so of two equal names the lower id wins; 0 means not
  // found.
  int32_t FindObjectId(std::string_view, std::string_view name) const override {
    for (const auto& [id, item] : objects_)
      if (item->GetName(1) == name) return id;
    return 0;
  }
  int32_t FindConditionId(std::string_view, std::string_view name) const override {
    for (const auto& [id, item] : conditions_)
      if (item->GetName(1) == name) return id;
    return 0;
  }
  // The list getters hand out a fresh empty list, even when objects exist. The caller owns it and
  // must give it back through ReleaseList, or it leaks.
  QNIntList* GetChildClasses(int32_t, int32_t, int32_t) const override { return new QNIntList; }
  QNIntList* GetClassObjects(int32_t, int32_t, const QNUniverseObjectFilter*, int32_t) const override {
    return new QNIntList;
  }
  QNIntList* GetClassConditions(int32_t, int32_t, int32_t) const override { return new QNIntList; }
  void ReleaseList(QNIntList* list) const override { delete list; }
  int32_t GetClassCount() const override { return 1; }
  int32_t GetObjectCount() const override { return static_cast<int32_t>(objects_.size()); }
  int32_t GetConditionCount() const override { return static_cast<int32_t>(conditions_.size()); }

  std::map<int32_t, std::unique_ptr<FakeItem>> objects_;
  std::map<int32_t, std::unique_ptr<FakeItem>> conditions_;

 private:
  // Returns a borrowed pointer that dies with its map entry, or null for an unknown id. It uses
  // find because operator[] would insert an empty entry, and could not be called on a const map.
  static QNUniverseItem* Find(const std::map<int32_t, std::unique_ptr<FakeItem>>& m, int32_t id) {
    auto it = m.find(id);
    return it == m.end() ? nullptr : it->second.get();
  }
};

class FakeOptions : public QNUniverseOptions {
 public:
  QNString GetUniverseName() const override { return "Sales"; }
  QNString GetDisplayName() const override { return "Sales universe"; }
  QNBool IsSplitAllowed(int32_t) const override { return QNTrue; }
  QNBool IsCartesianForbidden() const override { return QNFalse; }
  QNBool AreCombinedRequestsAllowed() const override { return QNTrue; }
  QNBool GetOperandListSwitch(int32_t) const override { return QNFalse; }
};

class FakeUniverse : public QNUniverse {
 public:
  // Objects 1..n as dimensions; measures and conditions added by the helpers.
  FakeUniverse& Object(int32_t id, std::string name, int32_t qualification = kQNDimension, bool aggregate = false) {
    // Reusing an id replaces and destroys the earlier item, so pointers to it taken before the
    // call dangle.
    dictionary_.objects_[id] = std::make_unique<FakeItem>(kQNItemObject, id, std::move(name), qualification, aggregate);
    return *this;
  }
  FakeUniverse& Condition(int32_t id, std::string name) {
    dictionary_.conditions_[id] = std::make_unique<FakeItem>(kQNItemCondition, id, std::move(name), 0, false);
    return *this;
  }
  FakeUniverse& Incompatible(int32_t a, int32_t b) {
    // Stores the smaller id first, so the pair means the same in both directions: (5, 2) and (2,
    // 5) both become (2, 5). The lookups below must order their ids the same way, or they would
    // miss it.
    incompatible_.insert({std::min(a, b), std::max(a, b)});
    return *this;
  }
  FakeUniverse& Hierarchy(int32_t id, std::vector<int32_t> levels) {
    hierarchies_.list_.push_back(std::make_unique<FakeHierarchy>(id, std::move(levels)));
    return *this;
  }
  // Erases the id from both maps, and an unknown id is harmless. The item is destroyed, so no
  // pointer to it may be used afterwards. Hierarchy levels and incompatible pairs that name the id
  // stay, and apply again if it is added back.
  void Remove(int32_t id) {
    dictionary_.objects_.erase(id);
    dictionary_.conditions_.erase(id);
  }
  // Reaches objects, not conditions; at() throws std::out_of_range for an id that is not there.
  FakeItem* Item(int32_t id) { return dictionary_.objects_.at(id).get(); }
  // Set to false, this makes GetHierarchyProvider return null while the stored hierarchies are
  // kept.
  bool withHierarchies_ = true;
  FakeHierarchies hierarchies_;

  // The interface wants a mutable pointer from a const method, hence the cast. Writing through it
  // is defined only while the universe itself was not created const.
  QNUniverseOptions* GetOptions() const override { return const_cast<FakeOptions*>(&options_); }
  QNParameters* GetParameters() const override { return nullptr; }
  QNUniverseDictionary* GetDictionary() const override { return const_cast<FakeDictionary*>(&dictionary_); }
  QNUniverseJoins* GetJoins() const override { return nullptr; }
  QNUniverseContexts* GetContexts() const override { return nullptr; }
  QNUniverseTables* GetTables() const override { return nullptr; }
  QNUniverseHierarchyProvider* GetHierarchyProvider() const override {
    return withHierarchies_ ? const_cast<FakeHierarchies*>(&hierarchies_) : nullptr;
  }
  QNBool AreObjectsCompatible(const QNUniverseItem& a, const QNUniverseItem& b, int32_t& reason) const override {
    // The reason is reset to 0 for incompatible pairs too, so the return value alone tells the
    // outcome.
    reason = 0;
    int32_t x = a.GetId(), y = b.GetId();
    // Compares by id without regard to type, so an object and a condition with the same number are
    // treated alike.
    return QNToBool(!incompatible_.count({std::min(x, y), std::max(x, y)}));
  }
  int32_t AreCompatible(int32_t a, int32_t b) const override {
    // Ids are not checked for existence: a pair nobody registered, even of unknown ids, counts as
    // compatible and gives 1.
    return incompatible_.count({std::min(a, b), std::max(a, b)}) ? 0 : 1;
  }
  int32_t GetUserAccessLevel() const override { return 0; }
  void SetUserAccessLevel(int32_t) override {}
  // Goes through GetItem, so objects and conditions both count, and the answer turns false once
  // Remove has run.
  QNBool IsItemAvailable(int32_t id) const override { return QNToBool(dictionary_.GetItem(id) != nullptr); }
  QNUniverseObjectFilter* GetObjectFilter() override { return nullptr; }
  void ReleaseObjectFilter(QNUniverseObjectFilter*) override {}
  int32_t GetStateValue() const override { return 0; }
  void SetStateValue(int32_t, int32_t) override {}
  QNSuccess Prepare() override { return QNSuccess::Ok(); }
  QNSuccess AfterRefresh() override { return QNSuccess::Ok(); }
  QNString GetContainerRef() const override { return {}; }
  void SetContainerRef(std::string_view, int32_t) override {}
  QNObject* GetSender() const override { return nullptr; }
  void SetSender(QNObject*) override {}
  QNString GetText(int32_t) const override { return {}; }
  QNBool AcceptsStatement(std::string_view) const override { return QNFalse; }
  QNUniverseCheckConnection* GetCheckConnection() const override { return nullptr; }

 private:
  FakeOptions options_;
  FakeDictionary dictionary_;
  std::set<std::pair<int32_t, int32_t>> incompatible_;
};

// A universe with dimensions 1..6 ("A".."F"), measures 7 ("Revenue",
// aggregate) and 8 ("Margin", aggregate), and predefined condition 100.
inline std::unique_ptr<FakeUniverse> MakeSalesUniverse() {
  auto u = std::make_unique<FakeUniverse>();
  const char* names[] = {"A", "B", "C", "D", "E", "F"};
  // Ids start at 1 while the array starts at 0, hence i - 1: id 1 is "A" and id 6 is "F". Starting
  // at 1 also keeps 0 free as the not-found answer of the name searches.
  for (int32_t i = 1; i <= 6; ++i) u->Object(i, names[i - 1]);
  u->Object(7, "Revenue", kQNMeasure, true).Object(8, "Margin", kQNMeasure, true).Condition(100, "Recent");
  return u;
}
