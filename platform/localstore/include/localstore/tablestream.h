// Binary form of one table inside an archive (the local database stream
// writes one per stored table).
//
// Layout (little-endian, QNArchive forms; n = row count):
//   | field            | form                                             |
//   |------------------|--------------------------------------------------|
//   | name             | string                                           |
//   | row count n      | long (unsigned)                                  |
//   | column count     | long (unsigned)                                  |
//   | sort key count   | long, then per key: byte order ('A'/'D'),        |
//   |                  |   string column name                             |
//   | per column:      |                                                  |
//   |   name           | string                                           |
//   |   value type     | long (0 to 9)                                    |
//   |   flags          | long: 1 excluded, 2 document-defined, 4 active,  |
//   |                  |   8 hidden                                       |
//   |   kind, number   | long, long                                       |
//   |   formula        | string                                           |
//   |   cell states    | n bytes: 0 value, 1 null, 2 not available        |
//   |   cells          | types 0,1,3,4,5: n x 8-byte integers;            |
//   |                  | types 2,9: n x 8-byte doubles;                   |
//   |                  | types 6,7,8: n x 8-byte end offsets, then the    |
//   |                  |   text bytes as a block (long length, bytes)     |
// Cells are read straight into the column vectors, once. Every count is
// checked against the bytes left before anything is allocated; offsets that
// run backwards or past the text, unknown types and states are refused.
#pragma once

#include <memory>

#include "groundlib/archive.h"
#include "localstore/table.h"

void QNLSWriteTable(QNArchive& ar, const QNLSTable& table);
// On failure `out` is null and the archive is in error.
QNSuccess QNLSReadTable(QNArchive& ar, std::unique_ptr<QNLSTable>& out);
