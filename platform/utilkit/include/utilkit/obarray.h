// QNObArray: an owning array of persistent objects, itself persistent; the
// base of the system's object lists (filter lists, value groups).
//
// The array owns its items: removing one deletes it unless it is detached.
// Archive form: count (long), then each item written by class (its class
// name, then its fields). Reading refuses an item whose class is not the
// array's item class or derived from it, and a count the stream cannot hold;
// on failure the array keeps what it held before.
//
// Derived arrays name their item class by overriding ItemClass, or use the
// typed QNTypedObArray<T>.
#pragma once

#include <memory>
#include <vector>

#include "groundlib/object.h"

class QNObArray : public QNObject {
  QN_DECLARE_CLASS(QNObArray)

 public:
  QNObArray() = default;
  QNObArray(const QNObArray&) = delete;
  QNObArray& operator=(const QNObArray&) = delete;
  ~QNObArray() override = default;

  [[nodiscard]] int Count() const { return static_cast<int>(items_.size()); }
  [[nodiscard]] bool IsEmpty() const { return items_.empty(); }
  // Null when the index is out of range.
  [[nodiscard]] QNObject* At(int i) const;
  void Append(std::unique_ptr<QNObject> item);
  void Insert(int i, std::unique_ptr<QNObject> item);  // clamped to the ends
  // Deletes the item; false when the index is out of range.
  bool RemoveAt(int i);
  // Hands the item over to the caller; null when the index is out of range.
  std::unique_ptr<QNObject> Detach(int i);
  [[nodiscard]] int IndexOf(const QNObject* item) const;
  void Clear() { items_.clear(); }

  // A deep copy by the items' Clone; null when an item cannot be copied.
  [[nodiscard]] QNObject* Clone() const override;
  QNSuccess Read(QNArchive& ar) override;
  QNSuccess Write(QNArchive& ar) const override;

  // The class every item must be of (or derive from).
  [[nodiscard]] virtual const QNClassRecord& ItemClass() const { return QNObject::classQNObject; }

 protected:
  // Creates the empty array that Clone fills; derived arrays give their own.
  [[nodiscard]] virtual QNObArray* CreateEmpty() const { return new QNObArray(); }

 private:
  std::vector<std::unique_ptr<QNObject>> items_;
};

template <typename T>
class QNTypedObArray : public QNObArray {
 public:
  [[nodiscard]] T* At(int i) const { return static_cast<T*>(QNObArray::At(i)); }
  void Append(std::unique_ptr<T> item) { QNObArray::Append(std::move(item)); }
  void Insert(int i, std::unique_ptr<T> item) { QNObArray::Insert(i, std::move(item)); }
  [[nodiscard]] std::unique_ptr<T> Detach(int i) {
    return std::unique_ptr<T>(static_cast<T*>(QNObArray::Detach(i).release()));
  }
  [[nodiscard]] const QNClassRecord& ItemClass() const override { return T::classRecord(); }
};
