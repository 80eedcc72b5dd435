// Class records and the root object class.
//
// Every persistent class has one static QNClassRecord (class name, object
// size, creator, base record), registered with the process-wide registry by a
// static initialiser (QN_IMPLEMENT_CLASS). Objects are created by class name
// and read from an archive by class record: the archive holds the class name
// (a string) and then the object's fields.
//
// The root object's virtual operations come in a fixed order: destructor,
// three groundlib operations (IsKindOf, ClassName, AssertValid), the
// class-record query, one more (Clone), Read, Write, and Notify (two arguments,
// answers success); derived classes add theirs after these.
#pragma once

#include <memory>

#include "groundlib/archive.h"
#include "groundlib/qnstring.h"
#include "groundlib/success.h"

class QNObject;

struct QNClassRecord {
  const char* name;
  size_t objectSize;
  QNObject* (*create)();          // null for abstract classes
  const QNClassRecord* base;      // null for the root
  [[nodiscard]] bool IsDerivedFrom(const QNClassRecord* other) const;
};

class QNClassRegistry {
 public:
  // Adds a record; a second record with the same name is refused (false) and
  // the first one stays, so that two libraries cannot silently swap classes.
  static bool Register(const QNClassRecord* record);
  static void Unregister(const QNClassRecord* record);
  [[nodiscard]] static const QNClassRecord* Find(std::string_view className);
  // Null when the class is unknown or abstract.
  [[nodiscard]] static std::unique_ptr<QNObject> Create(std::string_view className);
};

class QNObject {
 public:
  virtual ~QNObject() = default;
  [[nodiscard]] virtual bool IsKindOf(const QNClassRecord* record) const;
  [[nodiscard]] virtual const char* ClassName() const;
  virtual void AssertValid() const {}
  [[nodiscard]] virtual const QNClassRecord* GetClassRecord() const;
  // A copy of the object; null for classes that cannot be copied.
  [[nodiscard]] virtual QNObject* Clone() const { return nullptr; }
  virtual QNSuccess Read(QNArchive& ar);
  virtual QNSuccess Write(QNArchive& ar) const;
  virtual QNSuccess Notify(int code, void* data);

  static const QNClassRecord classQNObject;
};

// Writes the object's class name and then its fields.
QNSuccess QNWriteObject(QNArchive& ar, const QNObject& object);
// Reads a class name, creates the object (which must be of class `expected`
// or derived from it) and reads its fields. On failure `out` is empty and the
// archive is in error.
QNSuccess QNReadObject(QNArchive& ar, const QNClassRecord& expected, std::unique_ptr<QNObject>& out);

template <typename T>
QNSuccess QNReadObjectAs(QNArchive& ar, std::unique_ptr<T>& out) {
  std::unique_ptr<QNObject> obj;
  QNSuccess s = QNReadObject(ar, T::classRecord(), obj);
  out.reset(static_cast<T*>(obj.release()));
  return s;
}

// In the class body: the record and the class-record query.
#define QN_DECLARE_CLASS(Cls)                                   \
 public:                                                        \
  static const QNClassRecord& classRecord();                    \
  const QNClassRecord* GetClassRecord() const override {        \
    return &classRecord();                                      \
  }                                                             \
  const char* ClassName() const override { return #Cls; }

namespace qn_detail {
struct QNClassRegistrar {
  explicit QNClassRegistrar(const QNClassRecord* r) : record(r) { QNClassRegistry::Register(r); }
  ~QNClassRegistrar() { QNClassRegistry::Unregister(record); }
  const QNClassRecord* record;
};
template <typename T>
QNObject* QNCreateOf() { return new T(); }
}  // namespace qn_detail

// In one .cpp: defines and registers the record. Base is the record of the
// base class (QNObject::classQNObject for direct children).
#define QN_IMPLEMENT_CLASS(Cls, BaseRecord)                                         \
  const QNClassRecord& Cls::classRecord() {                                         \
    static const QNClassRecord r{#Cls, sizeof(Cls), &qn_detail::QNCreateOf<Cls>,    \
                                 &(BaseRecord)};                                    \
    return r;                                                                        \
  }                                                                                 \
  static const qn_detail::QNClassRegistrar qn_registrar_##Cls(&Cls::classRecord());

#define QN_IMPLEMENT_ABSTRACT_CLASS(Cls, BaseRecord)                              \
  const QNClassRecord& Cls::classRecord() {                                       \
    static const QNClassRecord r{#Cls, sizeof(Cls), nullptr, &(BaseRecord)};      \
    return r;                                                                      \
  }                                                                               \
  static const qn_detail::QNClassRegistrar qn_registrar_##Cls(&Cls::classRecord());
