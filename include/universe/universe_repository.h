// QNUniverseRepository: where a bus owner finds universes by reference (the
// universe's name). It opens, describes, checks and refreshes them.
//
// A universe opened here belongs to the repository's service: it is given
// back with Release (or the "UNIVERS" request of code 2).
#pragma once

#include <cstdint>
#include <string_view>

#include "groundlib/object.h"
#include "groundlib/qnstring.h"
#include "groundlib/success.h"
#include "universe/universe.h"

// What a repository tells of a universe reference without opening it for use.
struct QNUniverseDescriptor {
  QNString name;         // the reference
  QNString displayName;
  QNString description;
  QNString fileName;     // where the universe is kept
  int64_t stamp = 0;     // last change, seconds since 1970-01-01 UTC
};

// Answers of QNUniverseRepository::CheckAccess.
enum : int32_t {
  kQNUniverseAccessGranted = 0,
  kQNUniverseAccessRefused = 4,  // the universe may not be used
};

class QNUniverseRepository : public QNObject {
 public:
  QNUniverseRepository() = default;
  ~QNUniverseRepository() override = default;

  [[nodiscard]] virtual QNBool IsInitialised() const = 0;
  virtual QNSuccess Initialise(QNObject* requester) = 0;
  // kQNUniverseAccessRefused for a reference that names no usable universe
  // (unknown, not a plain name, failing to load).
  [[nodiscard]] virtual int32_t CheckAccess(std::string_view reference) = 0;
  virtual QNSuccess Describe(std::string_view reference, QNUniverseDescriptor& out) = 0;
  // The universe of the reference, opened for `requester`; null on failure.
  virtual QNUniverse* Open(std::string_view reference, QNObject* requester) = 0;
  virtual QNSuccess Release(QNUniverse* universe) = 0;
  // Reads the universe's file again; the objects it handed out before stay
  // valid only when the refresh fails.
  virtual QNSuccess Refresh(QNUniverse* universe) = 0;
};
