// The data provider's column list with its element type complete: the
// resource's owned QNDPColumns in column order (GetColumns answers a pointer
// to it).
#pragma once

#include "dataprovider/columnlist.h"
#include "fieldset/dpcolumn.h"
