// The load log of the agents' tests: each test module records its name when
// it is loaded, so that a test reads the order in which an agent loaded them.
#pragma once

#include <string>
#include <vector>

extern "C" void QNAgentsTestRecordLoad(const char* moduleName);
std::vector<std::string>& QNAgentsTestLoads();
