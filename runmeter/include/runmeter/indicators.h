// The three indicators of the progress window live in viewkit, as modeless
// windows (viewkit/indicators.h); this header keeps runmeter's clients
// building against the name they know.
#pragma once

#include "viewkit/indicators.h"
