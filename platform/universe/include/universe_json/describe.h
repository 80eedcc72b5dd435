// Describing a universe for people: its classes, objects, joins and
// contexts as text, and the problems found in it (tables no join reaches,
// loops no context resolves, contexts in pieces, empty classes, objects
// whose tables cannot be joined). Works through the universe interfaces
// only, so it describes any universe.
#pragma once

#include "groundlib/collections.h"
#include "groundlib/qnstring.h"
#include "universe/universe.h"

[[nodiscard]] QNStringList QNFindUniverseProblems(const QNUniverse& universe);
// The description, one item per line, ending with the problems found.
[[nodiscard]] QNString QNDescribeUniverse(const QNUniverse& universe);
