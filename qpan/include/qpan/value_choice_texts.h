// Numbers of the value choice dialogs' resource texts (qpan/texts.tsv).
#pragma once

#include <cstdint>

// The value selection; its caption takes the name (%s).
inline constexpr int32_t kQNTextValueSelectCaption = 25420;
inline constexpr int32_t kQNTextValueSelectListLabel = 25421;
// The help button and the description's label share one text.
inline constexpr int32_t kQNTextValueSelectHelp = 25422;
inline constexpr int32_t kQNTextValueSelectDescriptionLabel = 25422;
inline constexpr int32_t kQNTextValueSelectOK = 25423;
inline constexpr int32_t kQNTextValueSelectCancel = 25424;

// The choice among existing prompts.
inline constexpr int32_t kQNTextChoiceListCaption = 25380;
inline constexpr int32_t kQNTextChoiceListLabel = 25381;
inline constexpr int32_t kQNTextChoiceListOK = 25382;
inline constexpr int32_t kQNTextChoiceListCancel = 25383;
inline constexpr int32_t kQNTextChoiceListHelp = 25384;
