// The "DA" service of the tests, registered on the bus as the data-access
// agent will be: it delivers a message by its type key, "RDBLINK" to
// rdblink's handler and "PFLINK" to the test personal-file data access, and
// refuses a message whose type key is still "DA" (or names no known type),
// as the bus does. Every message is recorded; a test may make the next
// messages of one code fail.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "groundlib/success.h"

class QNMessage;

class QNTestDataAccessService {
 public:
  struct Record {
    int32_t code = 0;
    std::string typeKey;
    std::string dataAccessName;
    std::string storage;  // the message's storage name, "" without one
    bool delivered = false;
  };

  QNTestDataAccessService();
  ~QNTestDataAccessService();
  QNTestDataAccessService(const QNTestDataAccessService&) = delete;
  QNTestDataAccessService& operator=(const QNTestDataAccessService&) = delete;

  // What the last "PFLINK" data access deleted here had been handed.
  struct PersonalFileSeen {
    int descriptions = 0;
    std::string path;
    int32_t fileType = -1;
    int32_t secondTypeValue = -1;
    std::string delimiter;
    int columnHandOvers = 0;
  };

  // Messages of this code fail without being delivered (0: none).
  void RefuseCode(int32_t code) { refusedCode_ = code; }
  [[nodiscard]] const std::vector<Record>& Records() const { return records_; }
  [[nodiscard]] std::vector<Record> RecordsOf(int32_t code) const;
  [[nodiscard]] const PersonalFileSeen& LastDeletedPersonalFile() const { return lastPersonalFile_; }

 private:
  void Handle(QNSuccess& result, QNMessage& message);

  PersonalFileSeen lastPersonalFile_;

  int32_t refusedCode_ = 0;
  std::vector<Record> records_;
};
