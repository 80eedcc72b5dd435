// QNLOVProvider: the list of values of one universe object, a bus client
// handed out by the "LOV" service (lov/message.h) and given back to it.
//
// Use: SetUniverseRef and SetObject name the object; SetSelectedValues may
// pre-select values; Show lets the user choose and answers whether values
// were chosen; GetValueCount and GetValue then read the choice. The values
// are read from the database when Show first needs them and again after
// Refresh. Anything that fails keeps its reason for GetLastError.
#pragma once

#include <cstdint>

#include "groundlib/collections.h"
#include "groundlib/qnstring.h"
#include "groundlib/success.h"
#include "pagekit/universeref.h"
#include "switchboard/busclient.h"

// Selection modes of Show.
inline constexpr int32_t kQNLOVSingle = 1;
inline constexpr int32_t kQNLOVMultiple = 2;
// Answers of Show.
inline constexpr int32_t kQNLOVCancelled = 0;
inline constexpr int32_t kQNLOVChosen = 1;
inline constexpr int32_t kQNLOVFailed = -1;  // no values could be read, or no list could open

class QNLOVProvider : public QNBusClient {
 public:
  QNLOVProvider() = default;
  explicit QNLOVProvider(QNBusClient* owner) : QNBusClient(owner) {}
  ~QNLOVProvider() override = default;

  // The universe, opened through the universe repository of the provider's
  // owner chain. Fails for an invalid reference or one the repository does
  // not open; the values read before are dropped.
  virtual QNSuccess SetUniverseRef(const QNUniverseRef& reference) = 0;
  // The object by its universe id. Fails before SetUniverseRef, and for an
  // id that is not an object of the universe.
  virtual QNSuccess SetObject(int32_t objectId) = 0;
  // Values chosen before: Show starts with those of them the list holds
  // selected (in single selection the first of them), and they are the
  // choice until Show changes it.
  virtual QNSuccess SetSelectedValues(const QNStringList& values) = 0;
  // Shows the list (kQNLOVSingle or kQNLOVMultiple): kQNLOVChosen when the
  // user took at least one value, kQNLOVCancelled otherwise (the choice is
  // kept), kQNLOVFailed when the values cannot be read or the mode is
  // unknown.
  virtual int32_t Show(int32_t selectionMode) = 0;
  // The chosen values, in the list's order.
  [[nodiscard]] virtual int32_t GetValueCount() const = 0;
  // Empty outside 0 .. GetValueCount() - 1.
  [[nodiscard]] virtual QNString GetValue(int32_t index) const = 0;
  // Reads the values again from the database.
  virtual QNSuccess Refresh() = 0;
  // Why the last operation failed; empty after a success.
  [[nodiscard]] virtual QNString GetLastError() const = 0;
};
