// Column-wise appends of packet buffers: a packet column goes into its table
// column in one pass per column (the code and the column's storage chosen
// once, the cells read in a tight loop, texts copied after one reservation),
// storing exactly what QNLSColumn::Append would store cell by cell.
#pragma once

#include <cstddef>

#include "localstore/column.h"
#include "localstore/packet.h"

// Appends `rows` cells of `packet` to `column`. The packet's code and stride
// must have been checked (QNLSMinimumStride); a packet without values appends
// null cells.
void QNLSAppendPacketCells(QNLSColumn& column, const QNLSPacketColumn& packet, size_t rows);

// Appends `rows` null cells.
void QNLSAppendNullCells(QNLSColumn& column, size_t rows);
