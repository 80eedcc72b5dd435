// The "RDBLINK" stream: the stored form of an RDBMS data access, kept in the
// "DAC"+n sub-storage its data provider gives it.
//
// QNRdbLinkRecord holds the stored fields; the data access copies itself
// into one to save and takes one over only once it has been read whole, so a
// stream that fails to read leaves the data access as it was.
//
// Layout (groundlib archive, little-endian):
//   | #  | field               | form                                  | versions   |
//   |----|---------------------|---------------------------------------|------------|
//   | 0  | format header       | string "V1.3", string "RDBLINK Format |            |
//   |    |                     | V1.3", double 1.3                     |            |
//   | 1  | result-set count n  | long                                  | all        |
//   | 2  | result-set names    | n strings                             | all        |
//   | 3  | name                | string                                | all        |
//   | 4  | connection id       | short                                 | all        |
//   | 5  | plain SQL           | string (written empty; the SQL text   | all        |
//   |    |                     | before 1.2)                           |            |
//   | 6  | first text          | string                                | all        |
//   | 7  | second text         | string                                | all        |
//   | 8  | entry count m       | long                                  | all        |
//   | 9  | entries             | m times three strings                 | all        |
//   | 10 | split mode          | long                                  | all        |
//   | 11 | statements          | from 1.2: long count k; k = 0: one    | all        |
//   |    |                     | enciphered block holding the SQL text;|            |
//   |    |                     | else k enciphered blocks, one per     |            |
//   |    |                     | statement. Before 1.2: string list    |            |
//   |    |                     | (long count, strings), plain          |            |
//   | 12 | universe reference  | pagekit's stored form                 | all        |
//   | 13 | long text limit     | long (signed)                         | all        |
//   | 14 | configured flag     | long                                  | all        |
//   | 15 | stored column names | string list (long count, strings)     | from 1.1   |
//   | 16 | driver option       | long                                  | from 1.1   |
//   | 17 | ignore stored names | long                                  | from 1.3   |
//
// An enciphered block is a block (long length, bytes) holding groundlib's
// QNCipher encoding of the text: (L / 8) * 8 + 8 bytes for a text of L bytes.
// Before 1.2 the ignore-stored-names flag reads as 1 (those versions stored
// no column names to match); before 1.1 the driver option reads as 1.
//
// Error channel: QNSuccess with groundlib's archive codes; a stream newer
// than 1.3 or of another format is refused.
#pragma once

#include <cstdint>
#include <vector>

#include "groundlib/archive.h"
#include "groundlib/collections.h"
#include "groundlib/qnstring.h"
#include "groundlib/success.h"
#include "pagekit/universeref.h"
#include "sqlaccess/entry.h"

class QNStorage;

inline constexpr const char kQNRdbLinkStreamName[] = "RDBLINK";
inline constexpr const char kQNRdbLinkFormatName[] = "RDBLINK Format V1.3";
inline constexpr const char kQNRdbLinkVersionText[] = "V1.3";
inline constexpr double kQNRdbLinkVersion = 1.3;

// One record of the entry list that the configuring data provider sets up.
using QNRdbLinkEntry = QNSQLEntry;

struct QNRdbLinkRecord {
  QNStringList resultNames;
  QNString name;
  int16_t connectionId = 0;
  // The SQL text: field 5 before 1.2, else the single block or the first statement.
  QNString sqlText;
  QNString firstText;
  QNString secondText;
  std::vector<QNRdbLinkEntry> entries;
  int32_t splitMode = 0;
  QNStringList statements;
  QNUniverseRef universe;
  int32_t longTextLimit = -1;
  int32_t configured = 0;
  QNStringList storedColumnNames;
  int32_t driverOption = 1;
  int32_t ignoreStoredNames = 0;
  // The version the record was read in, as thousandths (1300 once written).
  int32_t version = 1300;

  friend bool operator==(const QNRdbLinkRecord&, const QNRdbLinkRecord&) = default;
};

// Writes the header and fields 1 to 17 in version 1.3.
QNSuccess QNWriteRdbLink(QNArchive& ar, const QNRdbLinkRecord& record);
// Reads a stream of version 1.0 to 1.3 into `out`; on failure `out` is
// left as it was.
QNSuccess QNReadRdbLink(QNArchive& ar, QNRdbLinkRecord& out);

// The "RDBLINK" stream of a storage: Save opens or creates it and replaces
// its contents only once the whole record is written; a failed Save leaves
// the storage as it was (the previous stream, or none). Load fails when the
// stream is missing or does not read.
QNSuccess QNSaveRdbLink(QNStorage& storage, const QNRdbLinkRecord& record);
QNSuccess QNLoadRdbLink(QNStorage& storage, QNRdbLinkRecord& out);

// The enciphered block of field 11, shared with the test-only writer of old versions.
void QNWriteEnciphered(QNArchive& ar, std::string_view text);
bool QNReadEnciphered(QNArchive& ar, QNString& text);
// A string list: long count, then the strings.
void QNWriteStringList(QNArchive& ar, const QNStringList& list);
bool QNReadStringList(QNArchive& ar, QNStringList& list);
