// How the precedence linking reads a condition's link and bracket level.
// Both fields take any value a caller or a stream puts there, so they are
// read the way the SQL generator and the stream reader read a link: the
// first condition joins nothing (it stands for the top of the tree, whatever
// its own link says), every later one is OR when its link says OR and AND
// otherwise, and a level is a bracket depth between 0 and the deepest whose
// precedence still fits an item's 16-bit level. Read any other way, a link
// could make an operator that no other one reaches, and its condition would
// be lost from every tree built from the list.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

#include "query/condition.h"

// The deepest bracket level: 2 x level + 1 is still a 16-bit precedence.
inline constexpr int16_t kQNMaxLinkLevel = (std::numeric_limits<int16_t>::max() - 1) / 2;

struct QNLinkRule {
  int32_t state;
  int16_t precedence;
};

[[nodiscard]] inline int16_t QNLinkLevel(int16_t level) { return std::clamp<int16_t>(level, 0, kQNMaxLinkLevel); }

// The operator item a condition makes at position `index` of the flat list.
[[nodiscard]] inline QNLinkRule QNReadLink(const _QNReqCondition& condition, size_t index) {
  if (index == 0) return {kQNLinkNone, -1};
  const int32_t state = condition.GetLink() == kQNLinkOr ? kQNLinkOr : kQNLinkAnd;
  const int level = QNLinkLevel(condition.GetLevel());
  return {state, static_cast<int16_t>(2 * level + (state == kQNLinkAnd ? 1 : 0))};
}
