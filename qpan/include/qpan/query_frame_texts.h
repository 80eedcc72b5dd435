// Numbers of the query panel frame's resource texts (qpan/texts.tsv).
#pragma once

#include <cstdint>

// The drill-depth box: entries for depths 0 to 3, and the entry of a scope
// the user edited.
inline constexpr int32_t kQNTextDepthFirst = 25250;
inline constexpr int32_t kQNTextCustomScope = 25256;

// The tab labels (text, a blank, the label path) and the tab menu.
inline constexpr int32_t kQNTextTabRequest = 25200;
inline constexpr int32_t kQNTextTabSubRequest = 25201;
inline constexpr int32_t kQNTextTabUnion = 25202;
inline constexpr int32_t kQNTextTabIntersection = 25203;
inline constexpr int32_t kQNTextTabMinus = 25204;
inline constexpr int32_t kQNTextTabDelete = 25205;

// The window title: a format taking the universe's display name.
inline constexpr int32_t kQNTextFrameTitle = 25350;
// The button bar: options, accept, run, cancel; accept in mode 5.
inline constexpr int32_t kQNTextButtonOptions = 25351;
inline constexpr int32_t kQNTextButtonAccept = 25352;
inline constexpr int32_t kQNTextButtonRun = 25353;
inline constexpr int32_t kQNTextButtonCancel = 25354;
inline constexpr int32_t kQNTextButtonAcceptValues = 25364;

// Messages of the tab operations.
inline constexpr int32_t kQNTextConfirmAbort = 25426;
inline constexpr int32_t kQNTextLeaveEmptyRequest = 25427;
inline constexpr int32_t kQNTextRequestWithoutResults = 25428;
inline constexpr int32_t kQNTextNewFromSubRequest = 25429;
inline constexpr int32_t kQNTextDeleteSubRequest = 25431;
