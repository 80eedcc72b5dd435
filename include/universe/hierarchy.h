// The hierarchies of a universe, used for drilling: QNUniverseHierarchy (an
// ordered list of objects, top level first) and QNUniverseHierarchyProvider
// (the hierarchies of each mode and the universe's current mode).
#pragma once

#include <cstdint>

#include "groundlib/object.h"
#include "groundlib/qnstring.h"

class QNUniverseHierarchy : public QNObject {
 public:
  QNUniverseHierarchy() = default;
  ~QNUniverseHierarchy() override = default;
  [[nodiscard]] virtual int32_t GetId() const = 0;
  [[nodiscard]] virtual QNString GetName() const = 0;
  [[nodiscard]] virtual int32_t GetMode() const = 0;
  [[nodiscard]] virtual int32_t GetLevelCount() const = 0;
  // The object id of a level (0 the top); 0 out of range.
  [[nodiscard]] virtual int32_t GetLevelObject(int32_t level) const = 0;
  // The level of an object; -1 when the hierarchy does not hold it.
  [[nodiscard]] virtual int32_t GetObjectLevel(int32_t objectId) const = 0;
};

class QNUniverseHierarchyProvider : public QNObject {
 public:
  QNUniverseHierarchyProvider() = default;
  ~QNUniverseHierarchyProvider() override = default;
  [[nodiscard]] virtual int32_t GetMode() const = 0;
  [[nodiscard]] virtual int32_t GetHierarchyCount(int32_t mode) const = 0;
  // By position within the mode; null out of range.
  [[nodiscard]] virtual QNUniverseHierarchy* GetHierarchy(int32_t mode, int32_t index) const = 0;
  [[nodiscard]] virtual QNUniverseHierarchy* GetHierarchyById(int32_t mode, int32_t id) const = 0;
  // The first hierarchy of the mode that holds the object; null when none.
  [[nodiscard]] virtual QNUniverseHierarchy* FindHierarchyOfObject(int32_t mode,
                                                                  int32_t objectId) const = 0;
};
