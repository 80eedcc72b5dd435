// QNResource: the base of the system's resource-backed persistent classes
// (data accesses, data-provider resources, the document data manager).
//
// A resource keeps the two values it is built with, the bus context it lives
// in and the container storage it is saved to, plus, for the three-value
// form, its parent component. Those belong to the bus and container layers;
// the resource holds them as opaque handles and never owns them. It also
// keeps a resource record (a number and a name), which Read and Write carry:
//
//   | field  | form   | meaning                                  |
//   |--------|--------|------------------------------------------|
//   | number | long   | the resource's number (0 when none)      |
//   | name   | string | the resource's name (empty when none)    |
//
// The resource protocol (open, resource object, close) has defaults that
// answer success and hand the given object back; derived classes override
// them when they hold a resource of their own.
#pragma once

#include <cstdint>

#include "groundlib/object.h"

class QNResource : public QNObject {
  QN_DECLARE_CLASS(QNResource)

 public:
  QNResource() = default;
  QNResource(void* context, void* storage) : context_(context), storage_(storage) {}
  QNResource(void* parent, void* context, void* storage)
      : parent_(parent), context_(context), storage_(storage) {}
  ~QNResource() override = default;

  QNSuccess Read(QNArchive& ar) override;
  QNSuccess Write(QNArchive& ar) const override;

  // The resource protocol.
  virtual QNSuccess OpenResource() { return QNSuccess::Ok(); }
  [[nodiscard]] virtual void* GetResourceObject(void* object) { return object; }
  virtual QNSuccess CloseResource() { return QNSuccess::Ok(); }

  [[nodiscard]] void* GetContext() const { return context_; }
  void SetContext(void* context) { context_ = context; }
  [[nodiscard]] void* GetStorage() const { return storage_; }
  void SetStorage(void* storage) { storage_ = storage; }
  [[nodiscard]] void* GetParent() const { return parent_; }
  void SetParent(void* parent) { parent_ = parent; }

  [[nodiscard]] int32_t GetResourceNumber() const { return number_; }
  void SetResourceNumber(int32_t number) { number_ = number; }
  [[nodiscard]] const QNString& GetResourceName() const { return name_; }
  void SetResourceName(std::string_view name) { name_ = QNString(name); }

 private:
  void* parent_ = nullptr;
  void* context_ = nullptr;
  void* storage_ = nullptr;
  int32_t number_ = 0;
  QNString name_;
};
