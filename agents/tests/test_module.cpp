// A module an agent loads by name: records its name in the load log each
// time it is loaded. Kept free of templates and other unique symbols, so
// that unloading it really unloads it and the next load records again.
#include "load_log.h"

namespace {
struct LoadRecorder {
  LoadRecorder() { QNAgentsTestRecordLoad(QN_TEST_MODULE_NAME); }
};
const LoadRecorder gLoadRecorder;
}  // namespace
