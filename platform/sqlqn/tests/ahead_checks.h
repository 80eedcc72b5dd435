// Checks of the rows a layer reads ahead, run alike over each layer that
// does: an error after rows, and values too large for many to be held.
#pragma once

#include <string>
#include <vector>

#include "support.h"

// Runs `failing`, whose row 100 fails after 99 good rows, under one-row and
// packet fetches of several sizes: the 99 rows come once and in order, then
// the error once with each of `messageParts`, then the end of the rows.
void QNTestExpectRowsThenTheError(QNTestSession& db, const char* failing, const std::vector<std::string>& messageParts);

// Fetches the running statement's 12 rows one at a time: column 2 of row i
// is "i:" and 700,000 times the character 64 + i, read whole by GetData.
void QNTestExpectLargeRowsWhole(QNTestSession& db);
