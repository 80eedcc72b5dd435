// Numbers of the scope dialog's resource texts (qpan/texts.tsv).
#pragma once

#include <cstdint>

inline constexpr int32_t kQNTextScopeCaption = 25500;
inline constexpr int32_t kQNTextScopeClassView = 25501;
inline constexpr int32_t kQNTextScopeHierarchyView = 25502;
inline constexpr int32_t kQNTextScopeOK = 25503;
inline constexpr int32_t kQNTextScopeCancel = 25504;
inline constexpr int32_t kQNTextScopeHelp = 25505;
inline constexpr int32_t kQNTextScopeHeader = 25507;
inline constexpr int32_t kQNTextScopeHeaderWithFilters = 25508;
// The pattern of the universe's date texts in filter values.
inline constexpr int32_t kQNTextScopeDatePattern = 25509;
