// Numbers of the query panel controller's resource texts (qpan/texts.tsv).
#pragma once

#include <cstdint>

// ---- H1 section --------------------------------------------------------------

// ---- H2 section --------------------------------------------------------------

// ---- H3 section --------------------------------------------------------------
