// A universe that counts what its users take and give back.
#include "counting_universe.h"

// Passes every lookup straight on and reports only the taking and returning of lists to the owner.
// It holds references, so the owner and the inner dictionary must outlive it.
class CountingUniverse::Dictionary final : public QNUniverseDictionary {
 public:
  Dictionary(CountingUniverse& owner, QNUniverseDictionary& inner) : owner_(owner), inner_(inner) {}
  [[nodiscard]] QNUniverseItem* GetObject(int32_t id) const override { return inner_.GetObject(id); }
  [[nodiscard]] QNUniverseItem* GetCondition(int32_t id) const override { return inner_.GetCondition(id); }
  [[nodiscard]] QNUniverseItem* GetClass(int32_t id) const override { return inner_.GetClass(id); }
  [[nodiscard]] QNUniverseItem* GetItem(int32_t id) const override { return inner_.GetItem(id); }
  [[nodiscard]] int32_t FindClassId(std::string_view name) const override { return inner_.FindClassId(name); }
  [[nodiscard]] int32_t FindObjectId(std::string_view c, std::string_view o) const override {
    return inner_.FindObjectId(c, o);
  }
  [[nodiscard]] int32_t FindConditionId(std::string_view c, std::string_view n) const override {
    return inner_.FindConditionId(c, n);
  }
  [[nodiscard]] QNIntList* GetChildClasses(int32_t classId, int32_t recursive, int32_t flags) const override {
    QNIntList* list = inner_.GetChildClasses(classId, recursive, flags);
    owner_.ListTaken(list, nullptr);
    return list;
  }
  [[nodiscard]] QNIntList* GetClassObjects(int32_t classId, int32_t recursive, const QNUniverseObjectFilter* filter,
                                           int32_t flags) const override {
    QNIntList* list = inner_.GetClassObjects(classId, recursive, filter, flags);
    // The filter is noted with the list so that ListReleased can tell which filter has to follow
    // it.
    owner_.ListTaken(list, filter);
    return list;
  }
  [[nodiscard]] QNIntList* GetClassConditions(int32_t classId, int32_t recursive, int32_t flags) const override {
    QNIntList* list = inner_.GetClassConditions(classId, recursive, flags);
    owner_.ListTaken(list, nullptr);
    return list;
  }
  void ReleaseList(QNIntList* list) const override {
    // A list given back twice is not handed on, so the test reports it
    // instead of crashing.
    if (owner_.ListReleased(list)) inner_.ReleaseList(list);
  }
  [[nodiscard]] int32_t GetClassCount() const override { return inner_.GetClassCount(); }
  [[nodiscard]] int32_t GetObjectCount() const override { return inner_.GetObjectCount(); }
  [[nodiscard]] int32_t GetConditionCount() const override { return inner_.GetConditionCount(); }

 private:
  CountingUniverse& owner_;
  QNUniverseDictionary& inner_;
};

// The inner universe must already have a dictionary, since it is dereferenced here. Passing *this
// during construction is fine because Dictionary merely stores the reference.
CountingUniverse::CountingUniverse(QNUniverse& inner)
    : inner_(inner), dictionary_(std::make_unique<Dictionary>(*this, *inner.GetDictionary())) {}

// Defined here, where Dictionary is a complete type, as the unique_ptr needs that to delete it.
CountingUniverse::~CountingUniverse() = default;

// Hands out the counting wrapper; with the inner dictionary, list traffic would go unnoticed.
QNUniverseDictionary* CountingUniverse::GetDictionary() const { return dictionary_.get(); }

QNUniverseObjectFilter* CountingUniverse::GetObjectFilter() {
  QNUniverseObjectFilter* filter = inner_.GetObjectFilter();
  ++filtersTaken;
  outstanding_.insert(filter);
  return filter;
}

// The total rises even for a filter that was not outstanding, whereas FiltersOutstanding reads the
// set and is unaffected by such a call.
void CountingUniverse::ReleaseObjectFilter(QNUniverseObjectFilter* filter) {
  ++filtersReleased;
  if (outstanding_.erase(filter) == 0) {
    problems.push_back("a filter given back twice or never taken");
    return;  // the inner universe must not see a filter it no longer has
  }
  // If a list taken with filter A has just gone back and filter B follows, this is noted. With no
  // list release pending, any outstanding filter is accepted, as when a list could not be
  // obtained.
  if (expectedRelease_ != nullptr && filter != expectedRelease_)
    problems.push_back("a filter given back with another list than its own");
  // Cleared after a mismatch too, so that one slip is not reported again at the next release.
  expectedRelease_ = nullptr;
  inner_.ReleaseObjectFilter(filter);
}

void CountingUniverse::ListTaken(const QNIntList* list, const QNUniverseObjectFilter* filter) {
  // A failed request hands out nothing to give back, so it is not counted.
  if (list == nullptr) return;
  ++listsTaken;
  listFilters_[list] = filter;
}

// Returns whether the list was outstanding, which decides if the inner dictionary gets to see it.
// An unknown list leaves the expected filter unchanged.
bool CountingUniverse::ListReleased(const QNIntList* list) {
  ++listsReleased;
  auto it = listFilters_.find(list);
  if (it == listFilters_.end()) {
    problems.push_back("a list given back twice or never taken");
    return false;
  }
  // A filter still expected at this point means that the previous object list went back and its
  // filter did not follow before this list.
  if (expectedRelease_ != nullptr) problems.push_back("an object list given back without its filter");
  // Null for class and condition lists, and for object lists taken without a filter, so nothing is
  // expected after them.
  expectedRelease_ = it->second;
  listFilters_.erase(it);
  return true;
}
