// QNUniverseDictionary: the classes, objects and predefined conditions of a
// universe, by id, by name and by class.
//
// Lookups answer null (or id 0) for what the universe does not have. The id
// lists are new lists that the caller gives back with ReleaseList.
#pragma once

#include <cstdint>
#include <string_view>

#include "groundlib/collections.h"
#include "groundlib/object.h"
#include "universe/universe_item.h"

// Selection flags of the class lists: which items to list.
enum : int32_t {
  kQNListShown = 1,
  kQNListHidden = 2,
  kQNListAll = 3,
};

class QNUniverseDictionary : public QNObject {
 public:
  QNUniverseDictionary() = default;
  ~QNUniverseDictionary() override = default;

  [[nodiscard]] virtual QNUniverseItem* GetObject(int32_t id) const = 0;
  [[nodiscard]] virtual QNUniverseItem* GetCondition(int32_t id) const = 0;
  [[nodiscard]] virtual QNUniverseItem* GetClass(int32_t id) const = 0;
  // Any item of the id, whatever its type.
  [[nodiscard]] virtual QNUniverseItem* GetItem(int32_t id) const = 0;

  // Ids by names (compared without case); 0 when absent. A class name is the
  // name of the object's own class.
  [[nodiscard]] virtual int32_t FindClassId(std::string_view className) const = 0;
  [[nodiscard]] virtual int32_t FindObjectId(std::string_view className,
                                             std::string_view objectName) const = 0;
  [[nodiscard]] virtual int32_t FindConditionId(std::string_view className,
                                                std::string_view conditionName) const = 0;

  // Id lists of a class (class id 0: the top level), in the universe's order.
  // Recursive: the lists of every sub-class follow, depth first. Flags: which
  // items (kQNList*). Objects also pass the filter when one is given.
  [[nodiscard]] virtual QNIntList* GetChildClasses(int32_t classId, int32_t recursive,
                                                   int32_t flags) const = 0;
  [[nodiscard]] virtual QNIntList* GetClassObjects(int32_t classId, int32_t recursive,
                                                   const QNUniverseObjectFilter* filter,
                                                   int32_t flags) const = 0;
  [[nodiscard]] virtual QNIntList* GetClassConditions(int32_t classId, int32_t recursive,
                                                      int32_t flags) const = 0;
  virtual void ReleaseList(QNIntList* list) const = 0;

  [[nodiscard]] virtual int32_t GetClassCount() const = 0;
  [[nodiscard]] virtual int32_t GetObjectCount() const = 0;
  [[nodiscard]] virtual int32_t GetConditionCount() const = 0;
};
