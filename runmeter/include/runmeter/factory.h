// The reporter factory that data providers hand to their data accesses.
//
// On the user-interface thread it makes a progress window and shows it; on
// any other thread it wraps a window in a registered proxy (not shown) that
// the user-interface side claims. Null when neither can be allocated.
// Exported by name (C linkage) so that it can be looked up in the module.
#pragma once

#include "dataaccess/status.h"

extern "C" QNAppDAStatus* QNMakeDAStatusReporter();
