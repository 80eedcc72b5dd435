// The rights of `qnhost panel`'s user: the bus owner above the document,
// which the query panel asks (through the owner chain of its data provider)
// whether the user may view the SQL, edit it, edit the query, refresh the
// universe and use lists of values. The answers come from the settings
// section "Permissions", one key per right code ("18", "19", "20", "23",
// "35"): 0 refuses the right, any other number grants it, and a missing key
// grants it. They are read once, before the panel opens. A code the host
// does not know is refused, as at the top of any owner chain.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "settingslib/settings.h"
#include "switchboard/busclient.h"

inline constexpr const char* kQNHostPermissionsSection = "Permissions";

class QNHostPanelRights : public QNBusClient {
 public:
  // Reads the rights from `section`; false, with the key and its value
  // named, when a value is no number (the command then stops rather than
  // guess).
  bool Load(const QNRegisterySection& section, std::string& error);

  // 1 when granted, 0 when refused; one of the five codes without a key is
  // granted, any other code refused.
  int IsRightGranted(int32_t code) override;

 private:
  std::map<int32_t, int32_t> values_;
};
