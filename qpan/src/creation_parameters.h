// Typed reads of the creation parameter list (dataprovider.h has the
// positions). A missing entry, or one of another kind, reads as none.
#pragma once

#include <cstdint>
#include <optional>
#include <variant>

#include "dataprovider/wizardinfo.h"

class _QNQuery;

namespace qpan_parameters {

template <typename T>
[[nodiscard]] const T* At(const QNDPParameterList* parameters, size_t position) {
  if (parameters == nullptr || position >= parameters->size()) return nullptr;
  return std::get_if<T>(&(*parameters)[position]);
}

[[nodiscard]] inline size_t Count(const QNDPParameterList* parameters) {
  return parameters != nullptr ? parameters->size() : 0;
}

[[nodiscard]] inline std::optional<int32_t> NumberAt(const QNDPParameterList* parameters, size_t position) {
  const int32_t* number = At<int32_t>(parameters, position);
  return number != nullptr ? std::optional<int32_t>(*number) : std::nullopt;
}

[[nodiscard]] inline QNUniverse* UniverseAt(const QNDPParameterList* parameters, size_t position) {
  QNUniverse* const* universe = At<QNUniverse*>(parameters, position);
  return universe != nullptr ? *universe : nullptr;
}

[[nodiscard]] inline QNUniverse* LastUniverse(const QNDPParameterList* parameters) {
  const size_t count = Count(parameters);
  return count == 0 ? nullptr : UniverseAt(parameters, count - 1);
}

// The panel switch: in a list that holds it (more entries than its
// position), any value other than 1 means a run without the query panel.
[[nodiscard]] inline bool RunsWithoutPanel(const QNDPParameterList* parameters, size_t switchPosition) {
  if (Count(parameters) <= switchPosition) return false;
  const std::optional<int32_t> value = NumberAt(parameters, switchPosition);
  return !value || *value != 1;
}

}  // namespace qpan_parameters
