// Numbers of the query panel panes' resource texts (qpan/texts.tsv).
#pragma once

#include <cstdint>

// The result-objects pane's context menu; each entry's command is its text
// number.
inline constexpr int32_t kQNTextResultMenuDelete = 25320;
inline constexpr int32_t kQNTextResultMenuAscending = 25322;
inline constexpr int32_t kQNTextResultMenuDescending = 25323;
inline constexpr int32_t kQNTextResultMenuListOfValues = 25324;
// What the menu is for (scripts match it; not shown).
inline constexpr int32_t kQNTextResultMenuTitle = 25325;
// The condition-editor form (template 25003).
inline constexpr int32_t kQNTextEditorListLabel = 25326;
inline constexpr int32_t kQNTextEditorObjectsButton = 25327;
inline constexpr int32_t kQNTextEditorConditionsButton = 25328;
// The result-objects pane's title.
inline constexpr int32_t kQNTextResultPaneTitle = 25355;
