// A test-only writer of "DPG" streams as versions 1.0 to 1.9 stored them,
// written field by field so that the reader is checked against forms it did
// not write itself.
#pragma once

#include <climits>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "dataprovider/dataprovider.h"

struct QNTestOldColumn {
  std::string table;
  std::string localName;
  std::string name;
  int32_t number = -1;
  int32_t extraValue = 0;  // written only above 1.7
};

struct QNTestOldDpg {
  double version = 1.1;
  std::string name = "#DP#1";
  std::string displayName = "Sales";
  int32_t userMaxRows = 0;
  int32_t universeMaxRows = INT_MAX;
  int32_t maxDuration = 30;
  int32_t partial = 0;
  std::vector<QNTestOldColumn> columns;
  std::vector<std::pair<std::string, std::string>> dataAccesses;  // result name, type key
  QNDPHistory history;
  int32_t modified = 1;
  int32_t duplicateRows = 0;
  std::string universeName = "eFashion";
  std::string sqlText = "SELECT 1";          // before 1.2 only
  std::string sourceName = "source";
  std::string connectString = "pwd=secret";  // before 1.2 only
  std::string typeText1 = "first";           // from 1.3
  std::string typeText2 = "second";
  int32_t retrieveData = 0;                  // from 1.8
  int32_t refreshed = 0;                     // from 1.9
};

// The header ("V1.x", "provcore Format V1.x", version) and the fields of the version.
std::vector<uint8_t> QNTestWriteOldDpg(const QNTestOldDpg& dpg);
