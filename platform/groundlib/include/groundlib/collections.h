// The small containers the system passes around: ordered pointer lists,
// integer arrays and lists, string lists, string- and pointer-keyed maps and
// per-process maps keyed by the process id.
//
// Pointer lists do not own their items; the object that created an item owns
// it unless an operation says it hands it over.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

#include "groundlib/qnstring.h"

template <typename T>
class QNPtrList {
 public:
  [[nodiscard]] int Count() const { return static_cast<int>(items_.size()); }
  [[nodiscard]] bool IsEmpty() const { return items_.empty(); }
  // Null when the index is out of range.
  [[nodiscard]] T* At(int i) const {
    return i >= 0 && i < Count() ? items_[static_cast<size_t>(i)] : nullptr;
  }
  void Append(T* p) { items_.push_back(p); }
  void Prepend(T* p) { items_.insert(items_.begin(), p); }
  // Inserts before index i (clamped to the ends).
  void Insert(int i, T* p) {
    i = std::clamp(i, 0, Count());
    items_.insert(items_.begin() + i, p);
  }
  // Answers the removed item, null when the index is out of range.
  T* RemoveAt(int i) {
    if (i < 0 || i >= Count()) return nullptr;
    T* p = items_[static_cast<size_t>(i)];
    // g++ 12 misreads the inlined erase, guarded by the range test above, as
    // an overflow; the warning is a known false positive.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#endif
    items_.erase(items_.begin() + i);
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
    return p;
  }
  bool Remove(const T* p) {
    int i = IndexOf(p);
    if (i < 0) return false;
    RemoveAt(i);
    return true;
  }
  [[nodiscard]] int IndexOf(const T* p) const {
    auto it = std::find(items_.begin(), items_.end(), p);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
  }
  [[nodiscard]] bool Contains(const T* p) const { return IndexOf(p) >= 0; }
  void Clear() { items_.clear(); }
  // Deletes every item and empties the list, for owners that keep their items here.
  void DeleteAll() {
    for (T* p : items_) delete p;
    items_.clear();
  }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::vector<T*> items_;
};

// An array of integers addressed by index.
template <typename T = int32_t>
class QNArray {
 public:
  QNArray() = default;
  QNArray(std::initializer_list<T> v) : items_(v) {}
  [[nodiscard]] int Count() const { return static_cast<int>(items_.size()); }
  [[nodiscard]] bool IsEmpty() const { return items_.empty(); }
  [[nodiscard]] T At(int i) const { return items_.at(static_cast<size_t>(i)); }
  T& operator[](int i) { return items_.at(static_cast<size_t>(i)); }
  T operator[](int i) const { return items_.at(static_cast<size_t>(i)); }
  void Append(T v) { items_.push_back(v); }
  void Insert(int i, T v) { items_.insert(items_.begin() + std::clamp(i, 0, Count()), v); }
  void RemoveAt(int i) {
    if (i >= 0 && i < Count()) items_.erase(items_.begin() + i);
  }
  [[nodiscard]] int IndexOf(T v) const {
    auto it = std::find(items_.begin(), items_.end(), v);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
  }
  [[nodiscard]] bool Contains(T v) const { return IndexOf(v) >= 0; }
  void SetSize(int n) { items_.resize(static_cast<size_t>(std::max(n, 0))); }
  void Clear() { items_.clear(); }
  [[nodiscard]] const std::vector<T>& values() const { return items_; }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }
  bool operator==(const QNArray&) const = default;

 private:
  std::vector<T> items_;
};

using QNIntArray = QNArray<int32_t>;
using QNIntList = QNArray<int32_t>;

class QNStringList {
 public:
  QNStringList() = default;
  QNStringList(std::initializer_list<QNString> v) : items_(v) {}
  [[nodiscard]] int Count() const { return static_cast<int>(items_.size()); }
  [[nodiscard]] bool IsEmpty() const { return items_.empty(); }
  [[nodiscard]] const QNString& At(int i) const { return items_.at(static_cast<size_t>(i)); }
  QNString& At(int i) { return items_.at(static_cast<size_t>(i)); }
  void Append(QNString s) { items_.push_back(std::move(s)); }
  void Insert(int i, QNString s) {
    items_.insert(items_.begin() + std::clamp(i, 0, Count()), std::move(s));
  }
  void RemoveAt(int i) {
    if (i >= 0 && i < Count()) items_.erase(items_.begin() + i);
  }
  [[nodiscard]] int IndexOf(std::string_view s) const {
    for (int i = 0; i < Count(); ++i)
      if (items_[static_cast<size_t>(i)] == s) return i;
    return -1;
  }
  [[nodiscard]] int IndexOfNoCase(std::string_view s) const {
    for (int i = 0; i < Count(); ++i)
      if (items_[static_cast<size_t>(i)].EqualsNoCase(s)) return i;
    return -1;
  }
  void Clear() { items_.clear(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }
  bool operator==(const QNStringList&) const = default;

 private:
  std::vector<QNString> items_;
};

// A map keyed by text (case-sensitive), ordered by key.
template <typename V>
class QNStringMap {
 public:
  void Set(std::string_view key, V v) { map_.insert_or_assign(QNString(key), std::move(v)); }
  // Null when absent.
  [[nodiscard]] const V* Find(std::string_view key) const {
    auto it = map_.find(key);
    return it == map_.end() ? nullptr : &it->second;
  }
  V* Find(std::string_view key) {
    auto it = map_.find(key);
    return it == map_.end() ? nullptr : &it->second;
  }
  bool Remove(std::string_view key) {
    auto it = map_.find(key);
    if (it == map_.end()) return false;
    map_.erase(it);
    return true;
  }
  [[nodiscard]] int Count() const { return static_cast<int>(map_.size()); }
  void Clear() { map_.clear(); }
  auto begin() const { return map_.begin(); }
  auto end() const { return map_.end(); }

 private:
  std::map<QNString, V, std::less<>> map_;
};

// A map keyed by an object's address; does not own keys or values.
template <typename K, typename V>
class QNPtrMap {
 public:
  void Set(const K* key, V v) { map_.insert_or_assign(key, std::move(v)); }
  [[nodiscard]] const V* Find(const K* key) const {
    auto it = map_.find(key);
    return it == map_.end() ? nullptr : &it->second;
  }
  V* Find(const K* key) {
    auto it = map_.find(key);
    return it == map_.end() ? nullptr : &it->second;
  }
  bool Remove(const K* key) { return map_.erase(key) != 0; }
  [[nodiscard]] int Count() const { return static_cast<int>(map_.size()); }
  void Clear() { map_.clear(); }
  auto begin() const { return map_.begin(); }
  auto end() const { return map_.end(); }

 private:
  std::unordered_map<const K*, V> map_;
};

// The id of the running process, the key of per-process singletons.
int64_t QNCurrentProcessId();

// A per-process singleton table: one value per process id. The system keeps
// its per-process objects (document registry, function dictionary) here so
// that a forked process never sees its parent's.
template <typename V>
class QNProcessMap {
 public:
  [[nodiscard]] V* Current() {
    auto it = map_.find(QNCurrentProcessId());
    return it == map_.end() ? nullptr : &it->second;
  }
  V& SetCurrent(V v) { return map_.insert_or_assign(QNCurrentProcessId(), std::move(v)).first->second; }
  bool RemoveCurrent() { return map_.erase(QNCurrentProcessId()) != 0; }
  [[nodiscard]] int Count() const { return static_cast<int>(map_.size()); }

 private:
  std::unordered_map<int64_t, V> map_;
};
