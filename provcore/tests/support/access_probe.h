// What the tests' data-access component library records, read by the tests
// through its exported probe (the tests never link the library: the bus
// loads it by module name, as it loads a data-access type's library).
//
// The library serves three handler kinds:
//   kind 1  the "PFLINK" type: a test personal-file data access
//           (pflink_driver.h) made, loaded, saved and deleted;
//   kind 2  a recorder put in front of "DA": it records each message and
//           passes it on to plugaccess, registered under kQNTestRoutedAccessKey;
//   kind 3  the same in front of "DP", passing on to plugprov under
//           kQNTestRoutedResourceKey.
// The recorders change nothing on the route: the handler behind them
// re-addresses the message as it would have.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "switchboard/atom.h"

inline constexpr char kQNTestAccessModule[] = "provcore_test_access";
inline constexpr int16_t kQNTestPersonalFileKind = 1;
inline constexpr int16_t kQNTestAccessRecorderKind = 2;
inline constexpr int16_t kQNTestResourceRecorderKind = 3;
inline constexpr char kQNTestRoutedAccessKey[] = "TESTDA";
inline constexpr char kQNTestRoutedResourceKey[] = "TESTDP";

// What the kernel hands a personal-file data access: how often the file's
// description and the result columns came, and the description's fields.
struct QNTestPersonalFileSeen {
  int descriptions = 0;
  std::string path;
  int32_t fileType = -1;
  int32_t secondTypeValue = -1;
  std::string delimiter;
  int columnHandOvers = 0;
};

struct QNTestAccessProbe {
  // One "DA" message as it arrived, with the answer it got.
  struct Record {
    int32_t code = 0;
    std::string typeKey;
    std::string dataAccessName;
    std::string storage;  // the message's storage name, "" without one
    bool succeeded = false;
  };

  [[nodiscard]] std::vector<Record> RecordsOf(int32_t code) const {
    std::vector<Record> out;
    for (const Record& r : accessRecords)
      if (r.code == code) out.push_back(r);
    return out;
  }
  // Forgets what was recorded and refused; the live count stays, since the
  // data accesses it counts outlive a test that leaks them.
  void Clear() {
    accessRecords.clear();
    resourceCodes.clear();
    refusedPersonalFileCode = 0;
    lastDeletedPersonalFile = {};
  }

  std::vector<Record> accessRecords;  // every "DA" message, in order
  std::vector<int32_t> resourceCodes; // the code of every "DP" message
  // The personal-file type refuses messages of this code (0: none).
  int32_t refusedPersonalFileCode = 0;
  QNTestPersonalFileSeen lastDeletedPersonalFile;  // of the last one deleted
  int livePersonalFiles = 0;
};

using QNTestAccessProbeFn = QNTestAccessProbe* (*)();
extern "C" QNTestAccessProbe* QNTestAccessComponentProbe();
