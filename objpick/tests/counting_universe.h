// A universe that hands every call to another one and keeps count of what
// its users take and give back: object filters, and the dictionary's id
// lists with the filter each object list was taken with. It notes every
// filter given back twice or never taken, and every filter given back that
// is not the filter of the object list given back just before it.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "universe/universe.h"

class CountingUniverse final : public QNUniverse {
 public:
  explicit CountingUniverse(QNUniverse& inner);
  ~CountingUniverse() override;

  int filtersTaken = 0;
  int filtersReleased = 0;
  int listsTaken = 0;
  int listsReleased = 0;
  // Misuses seen, in words.
  std::vector<std::string> problems;

  [[nodiscard]] int FiltersOutstanding() const { return static_cast<int>(outstanding_.size()); }
  [[nodiscard]] int ListsOutstanding() const { return listsTaken - listsReleased; }

  // QNUniverse
  [[nodiscard]] QNUniverseOptions* GetOptions() const override { return inner_.GetOptions(); }
  [[nodiscard]] QNParameters* GetParameters() const override { return inner_.GetParameters(); }
  [[nodiscard]] QNUniverseDictionary* GetDictionary() const override;
  [[nodiscard]] QNUniverseJoins* GetJoins() const override { return inner_.GetJoins(); }
  [[nodiscard]] QNUniverseContexts* GetContexts() const override { return inner_.GetContexts(); }
  [[nodiscard]] QNUniverseTables* GetTables() const override { return inner_.GetTables(); }
  [[nodiscard]] QNUniverseHierarchyProvider* GetHierarchyProvider() const override {
    return inner_.GetHierarchyProvider();
  }
  [[nodiscard]] QNBool AreObjectsCompatible(const QNUniverseItem& a, const QNUniverseItem& b,
                                            int32_t& reason) const override {
    return inner_.AreObjectsCompatible(a, b, reason);
  }
  [[nodiscard]] int32_t AreCompatible(int32_t a, int32_t b) const override { return inner_.AreCompatible(a, b); }
  [[nodiscard]] int32_t GetUserAccessLevel() const override { return inner_.GetUserAccessLevel(); }
  void SetUserAccessLevel(int32_t level) override { inner_.SetUserAccessLevel(level); }
  [[nodiscard]] QNBool IsItemAvailable(int32_t id) const override { return inner_.IsItemAvailable(id); }
  [[nodiscard]] QNUniverseObjectFilter* GetObjectFilter() override;
  void ReleaseObjectFilter(QNUniverseObjectFilter* filter) override;
  [[nodiscard]] int32_t GetStateValue() const override { return inner_.GetStateValue(); }
  void SetStateValue(int32_t value, int32_t notify) override { inner_.SetStateValue(value, notify); }
  QNSuccess Prepare() override { return inner_.Prepare(); }
  QNSuccess AfterRefresh() override { return inner_.AfterRefresh(); }
  [[nodiscard]] QNString GetContainerRef() const override { return inner_.GetContainerRef(); }
  void SetContainerRef(std::string_view ref, int32_t flag) override { inner_.SetContainerRef(ref, flag); }
  [[nodiscard]] QNObject* GetSender() const override { return inner_.GetSender(); }
  void SetSender(QNObject* sender) override { inner_.SetSender(sender); }
  [[nodiscard]] QNString GetText(int32_t key) const override { return inner_.GetText(key); }
  [[nodiscard]] QNBool AcceptsStatement(std::string_view sql) const override { return inner_.AcceptsStatement(sql); }
  [[nodiscard]] QNUniverseCheckConnection* GetCheckConnection() const override {
    return inner_.GetCheckConnection();
  }

 private:
  class Dictionary;
  friend class Dictionary;
  void ListTaken(const QNIntList* list, const QNUniverseObjectFilter* filter);
  bool ListReleased(const QNIntList* list);

  QNUniverse& inner_;
  std::unique_ptr<Dictionary> dictionary_;
  std::set<const QNUniverseObjectFilter*> outstanding_;
  std::map<const QNIntList*, const QNUniverseObjectFilter*> listFilters_;
  // The filter of the object list given back last, until its filter follows.
  const QNUniverseObjectFilter* expectedRelease_ = nullptr;
};
