// Numbers of runmeter's resource texts (runmeter/texts.tsv).
#pragma once

#include <cstdint>

// Keys the progress window passes to QNResourceString for its title, its phase texts and the
// labels of its rows and time.
inline constexpr int32_t kQNTextStatusTitle = 24415;
inline constexpr int32_t kQNTextStateStarted = 24416;
inline constexpr int32_t kQNTextStateFinished = 24417;
inline constexpr int32_t kQNTextStateExecuting = 24418;
inline constexpr int32_t kQNTextStateExecutingNext = 24419;
inline constexpr int32_t kQNTextRowsLabel = 24420;
inline constexpr int32_t kQNTextTimeLabel = 24421;
