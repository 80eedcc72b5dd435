// QNOwnedList: an ordered list that owns its items. It answers raw pointers
// for reading (the query model's interfaces hand items out that way, without
// passing ownership) and takes and gives ownership only through
// std::unique_ptr.
#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

template <typename T>
class QNOwnedList {
  using Items = std::vector<std::unique_ptr<T>>;

 public:
  // Iterates the items as raw pointers, so that `for (T* item : list)` reads them.
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = T*;
    using difference_type = std::ptrdiff_t;
    using pointer = T* const*;
    using reference = T*;

    const_iterator() = default;
    explicit const_iterator(typename Items::const_iterator at) : at_(at) {}
    T* operator*() const { return at_->get(); }
    const_iterator& operator++() {
      ++at_;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++at_;
      return before;
    }
    bool operator==(const const_iterator&) const = default;

   private:
    typename Items::const_iterator at_;
  };

  QNOwnedList() = default;
  QNOwnedList(const QNOwnedList&) = delete;
  QNOwnedList& operator=(const QNOwnedList&) = delete;
  QNOwnedList(QNOwnedList&&) noexcept = default;
  QNOwnedList& operator=(QNOwnedList&&) noexcept = default;
  ~QNOwnedList() = default;

  [[nodiscard]] int Count() const { return static_cast<int>(items_.size()); }
  [[nodiscard]] bool IsEmpty() const { return items_.empty(); }
  // Null when the index is out of range.
  [[nodiscard]] T* At(int i) const { return InRange(i) ? items_[static_cast<size_t>(i)].get() : nullptr; }
  [[nodiscard]] int IndexOf(const T* item) const {
    auto it = std::find_if(items_.begin(), items_.end(), [item](const auto& p) { return p.get() == item; });
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
  }

  // Takes the item; answers it for the caller to keep using.
  T* Append(std::unique_ptr<T> item) {
    items_.push_back(std::move(item));
    return items_.back().get();
  }
  // Inserts before index i (clamped to the ends).
  T* Insert(int i, std::unique_ptr<T> item) {
    i = std::clamp(i, 0, Count());
    return items_.insert(items_.begin() + i, std::move(item))->get();
  }
  // Gives item i back to the caller; null when the index is out of range.
  std::unique_ptr<T> Take(int i) {
    if (!InRange(i)) return nullptr;
    std::unique_ptr<T> item = std::move(items_[static_cast<size_t>(i)]);
    items_.erase(items_.begin() + i);
    return item;
  }
  // Deletes item i; false when the index is out of range.
  bool Erase(int i) { return Take(i) != nullptr; }
  // Exchanges the places of items i and j; false when either is out of range.
  bool SwapItems(int i, int j) {
    if (!InRange(i) || !InRange(j)) return false;
    std::swap(items_[static_cast<size_t>(i)], items_[static_cast<size_t>(j)]);
    return true;
  }
  void Clear() { items_.clear(); }
  void Swap(QNOwnedList& other) noexcept { items_.swap(other.items_); }

  [[nodiscard]] const_iterator begin() const { return const_iterator(items_.begin()); }
  [[nodiscard]] const_iterator end() const { return const_iterator(items_.end()); }

 private:
  [[nodiscard]] bool InRange(int i) const { return i >= 0 && i < Count(); }

  Items items_;
};
