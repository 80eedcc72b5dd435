// Numbers of fetchcore's resource texts (fetchcore/texts.tsv).
#pragma once

#include <cstdint>

inline constexpr int32_t kQNTextDAMessage = 24400;        // the frame of every message ("%s")
inline constexpr int32_t kQNTextNoRowsAtAll = 24402;
inline constexpr int32_t kQNTextNoColumns = 24413;
inline constexpr int32_t kQNTextUnnamedColumn = 24414;
inline constexpr int32_t kQNTextInterruptCaption = 24422;
inline constexpr int32_t kQNTextInterruptExplanation = 24423;
inline constexpr int32_t kQNTextChoiceGoOn = 24424;
inline constexpr int32_t kQNTextChoiceKeep = 24425;
inline constexpr int32_t kQNTextChoiceDiscard = 24426;
inline constexpr int32_t kQNTextChoiceRestore = 24427;
inline constexpr int32_t kQNTextOK = 24428;
inline constexpr int32_t kQNTextHelp = 24429;
inline constexpr int32_t kQNTextNoRowsFrom = 24435;     // "%s": the connection name
