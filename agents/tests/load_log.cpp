/*
 * Appends recorded names to one shared list.
 */
#include "load_log.h"

std::vector<std::string>& QNAgentsTestLoads() {
  // Built on first use, even during static initialisation.
  static std::vector<std::string> loads;
  return loads;
}

extern "C" void QNAgentsTestRecordLoad(const char* moduleName) { QNAgentsTestLoads().emplace_back(moduleName); }
