// Numbers of qpan's resource texts (qpan/texts.tsv).
#pragma once

#include <cstdint>

// The data-provider options dialog.
inline constexpr int32_t kQNTextOptionsCaption = 25520;
inline constexpr int32_t kQNTextOptionsOK = 25521;
inline constexpr int32_t kQNTextOptionsCancel = 25522;
inline constexpr int32_t kQNTextOptionsHelp = 25523;
inline constexpr int32_t kQNTextOptionsGroup = 25524;
inline constexpr int32_t kQNTextOptionsDuplicatesGroup = 25525;
inline constexpr int32_t kQNTextOptionsKeepDuplicates = 25526;
inline constexpr int32_t kQNTextOptionsRemoveDuplicates = 25527;
inline constexpr int32_t kQNTextOptionsRowsGroup = 25528;
inline constexpr int32_t kQNTextOptionsAllRows = 25530;
inline constexpr int32_t kQNTextOptionsTenRows = 25531;
inline constexpr int32_t kQNTextOptionsTwentyRows = 25532;
inline constexpr int32_t kQNTextOptionsCustomRows = 25533;
inline constexpr int32_t kQNTextOptionsNoRetrieve = 25534;

// A stored query that lost objects or conditions its universe no longer has.
inline constexpr int32_t kQNTextQueryObjectsDropped = 25435;

// The type texts of a query-technique provider's resource.
inline constexpr int32_t kQNTextQpanTypeName = 25441;
inline constexpr int32_t kQNTextQpanTypeDescription = 25442;
// Asked before a run that would empty the results of a refreshed provider
// set not to retrieve data.
inline constexpr int32_t kQNTextRunWithoutRetrieve = 24440;
