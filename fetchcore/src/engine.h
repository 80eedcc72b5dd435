// Private records of the fetch engine: one per column of the result set
// being fetched (its buffers and the owner's column), and the state of one
// run (passes, the pass's start, interruption, results the owner could not keep).
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "fetchcore/dataaccessbase.h"

struct QNDataAccessBase::ColumnRecord {
  int32_t type = 0;               // the code of the packet buffer
  QNLDBColumn* column = nullptr;  // the owner's column, for marking cells
  uint32_t size = 0;              // bytes per row
  uint32_t stride = 0;            // bytes between the packet's cells (0: `size`)
  bool bindingForm = false;       // the packet stays as the middleware filled it
  std::unique_ptr<std::byte[]> values;
  std::unique_ptr<int32_t[]> indicators;
};

struct QNDataAccessBase::RunState {
  int32_t passes = 1;
  int64_t passStart = 0;
  bool interrupted = false;  // the user chose to stop: no further result set or pass
  bool discarded = false;    // ... and to drop the result sets of this run
  bool notStored = false;    // the owner refused a result set or could not store a packet
};

// Clock seconds (utilkit's clock, which tests set).
int64_t QNDANowSeconds();
