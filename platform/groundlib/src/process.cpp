// The process id that keys per-process singletons.
#include "groundlib/collections.h"

#include <unistd.h>

int64_t QNCurrentProcessId() { return static_cast<int64_t>(::getpid()); }
