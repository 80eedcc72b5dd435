// What the test libraries record, read by the tests through the libraries'
// exported probe functions (the tests never link the libraries, so that the
// bus really loads them by module name).
#pragma once

#include <cstdint>

struct QNTestProbe {
  int32_t initCalls = 0;
  int32_t termCalls = 0;
  int32_t initAnswer = 1;       // what ordinal 2 answers
  int32_t outerCalls = 0;       // the kind-1 handler
  int32_t innerCalls = 0;       // the kind-2 handler
  const void* outerMessage = nullptr;
  const void* innerMessage = nullptr;
  int32_t resourceActivations = 0;
  int32_t clientActivations = 0;
  int32_t refusingActivations = 0;
  int32_t releases = 0;
  int32_t itemsAlive = 0;
  int32_t moduleLoadStatus = -1;  // the resource agent's load of its module
};

using QNTestProbeFn = QNTestProbe* (*)();
