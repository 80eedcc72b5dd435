// QNDPWizardInfo: the creation record handed to a new data provider
// (PrepareCreate, CreateInWizard, Create), and the creation parameter list
// it carries.
//
// The parameter list is positional; a derived data provider reads it (the
// base never does):
//   | position | content                                                  |
//   |----------|----------------------------------------------------------|
//   | 0        | the component name (the record's name)                   |
//   | 1        | the universe reference text (a new data provider)         |
//   | 2        | a query (conversion modes)                               |
//   | 3        | the panel switch (1: open the query panel)               |
//   | 4 ...    | kind-specific values (object ids, an old data file, ...)  |
// Not persistent; no class record.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "groundlib/qnstring.h"
#include "querymodel/fwd.h"

class QNUniverse;

// Creation modes of the record's mode text.
inline constexpr const char kQNDPModeWizard[] = "WIZ_DP";
inline constexpr const char kQNDPModeRead31[] = "READ31";

// One entry of the creation parameter list: empty, a text, a number, a query
// or a universe (neither owned).
using QNDPParameter = std::variant<std::monostate, QNString, int32_t, QNQuery*, QNUniverse*>;
using QNDPParameterList = std::vector<QNDPParameter>;

class QNDPWizardInfo {
 public:
  QNDPWizardInfo() = default;
  explicit QNDPWizardInfo(std::string_view clientKey) : name(clientKey) {}
  ~QNDPWizardInfo() = default;

  QNString name;                                 // the client key of the type ("DOZUV")
  QNString mode = QNString(kQNDPModeWizard);     // "WIZ_DP", "READ31", ...
  std::optional<QNDPParameterList> parameters;   // none until the creator hands one
  int32_t value = 0;                             // passed on to AttachResource
};
