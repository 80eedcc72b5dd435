// QNDPColumn: one column of a data provider's result as the document sees it
// (its origin in the local database and the universe, its names, how it
// behaves in analysis, its cube, and the links the user drew), and the
// process-wide dictionary that gives every cube name a number.
//
// Stored form (Save / Restore), all integers little-endian 4 bytes:
//   | #  | field               | form                                      |
//   |----|---------------------|-------------------------------------------|
//   | 1  | data-provider name  | string (4-byte length + bytes)            |
//   | 2  | position            | long                                      |
//   | 3  | local column name   | string                                    |
//   | 4  | name                | string                                    |
//   | 5  | second name         | string                                    |
//   | 6  | table name          | string                                    |
//   | 7  | spare value         | long                                      |
//   | 8  | kind code           | long                                      |
//   | 9  | qualification       | long                                      |
//   | 10 | type code           | long                                      |
//   | 11 | universe object id  | long                                      |
//   | 12 | number              | long                                      |
//   | 13 | hidden flag         | long                                      |
//   | 14 | universe reference  | pagekit's form (string, long, long)       |
//   | 15 | sort position       | long                                      |
//   | 16 | descending flag     | long                                      |
//   | 17 | link count n        | long (0 when the column has no links)     |
//   |    | n link keys         | long each                                 |
//   | 18 | extra value         | long; read only when the enclosing stream |
//   |    |                     | (the archive's header) is above 1.7       |
// The cube-id cache is not stored. Restore reads into a copy and changes the
// column only when every field was read, so a corrupt stream leaves it as it
// was.
//
// Names used by the document data manager, side by side with the names of
// this class (same operations, same signatures):
//   | document data manager      | this class                 | member            |
//   |----------------------------|----------------------------|-------------------|
//   | GetDefaultName/SetDefaultName | GetName/SetName         | name              |
//   | GetLabel/SetLabel          | GetSecondName/SetSecondName| second name       |
//   | GetFieldName/SetFieldName  | GetLocalName/SetLocalName  | local column name |
//   | GetResultName/SetResultName| GetTableName/SetTableName  | table name        |
//   | GetType/SetType            | GetKindCode/SetKindCode    | kind code         |
//   | GetAggregation/SetAggregation | GetTypeCode/SetTypeCode | type code (5)     |
//   | GetId/SetId                | GetNumber/SetNumber        | number (-1)       |
//   | GetSortRank                | GetSortPosition            | sort position     |
//   | IsSortDescending           | GetDescending              | descending flag   |
//   | column number              | GetPosition/SetPosition    | position (-1)     |
//   | usage value                | GetSpareValue/SetSpareValue| spare value (0)   |
//   | variable id                | GetExtraValue/SetExtraValue| extra value (0)   |
// The link count is stored in 4 bytes, as the table above gives it.
//
// Error channel: accessors answer QNSuccess (always success, except
// GetUniverseRef without a reference); Restore answers the archive's status.
#pragma once

#include <cstdint>
#include <memory>

#include "groundlib/archive.h"
#include "groundlib/bytestream.h"
#include "groundlib/object.h"
#include "groundlib/qnstring.h"
#include "groundlib/success.h"
#include "pagekit/universeref.h"
#include "utilkit/intset.h"

// Streams whose version (in thousandths) is above this one hold the extra value.
inline constexpr int32_t kQNDPColumnExtraValueAfter = 1700;

class QNDPColumn : public QNObject {
  QN_DECLARE_CLASS(QNDPColumn)

 public:
  QNDPColumn() = default;
  QNDPColumn(const QNDPColumn& other);
  QNDPColumn& operator=(const QNDPColumn& other);
  ~QNDPColumn() override;

  // Same local column name and table name, and the same number unless one
  // of the numbers is below -1 (such a number matches any number).
  [[nodiscard]] bool operator==(const QNDPColumn& other) const;
  [[nodiscard]] bool operator!=(const QNDPColumn& other) const { return !(*this == other); }

  QNSuccess Restore(QNArchive& ar);
  QNSuccess Save(QNArchive& ar) const;
  // The root object's archive operations are Restore and Save.
  QNSuccess Read(QNArchive& ar) override { return Restore(ar); }
  QNSuccess Write(QNArchive& ar) const override { return Save(ar); }

  // Data-provider name: copied into `out` and returned.
  QNString GetDataProviderName(QNString& out) const;
  void SetDataProviderName(std::string_view name) { dataProviderName_ = QNString(name); }

  QNSuccess GetPosition(int32_t& out) const { out = position_; return QNSuccess::Ok(); }
  QNSuccess SetPosition(int32_t v) { position_ = v; return QNSuccess::Ok(); }
  QNSuccess GetName(QNString& out) const { out = name_; return QNSuccess::Ok(); }
  QNSuccess SetName(std::string_view v) { name_ = QNString(v); return QNSuccess::Ok(); }
  QNSuccess GetSecondName(QNString& out) const { out = secondName_; return QNSuccess::Ok(); }
  QNSuccess SetSecondName(std::string_view v) { secondName_ = QNString(v); return QNSuccess::Ok(); }
  QNSuccess GetLocalName(QNString& out) const { out = localName_; return QNSuccess::Ok(); }
  QNSuccess SetLocalName(std::string_view v) { localName_ = QNString(v); return QNSuccess::Ok(); }
  QNSuccess GetTableName(QNString& out) const { out = tableName_; return QNSuccess::Ok(); }
  QNSuccess SetTableName(std::string_view v) { tableName_ = QNString(v); return QNSuccess::Ok(); }
  QNSuccess GetSpareValue(int32_t& out) const { out = spareValue_; return QNSuccess::Ok(); }
  QNSuccess SetSpareValue(int32_t v) { spareValue_ = v; return QNSuccess::Ok(); }
  // 0 character, 1 date, 2 number.
  QNSuccess GetKindCode(int32_t& out) const { out = kindCode_; return QNSuccess::Ok(); }
  QNSuccess SetKindCode(int32_t v) { kindCode_ = v; return QNSuccess::Ok(); }
  // 0 dimension, 1 detail, 2 measure.
  QNSuccess GetQualification(int32_t& out) const { out = qualification_; return QNSuccess::Ok(); }
  QNSuccess SetQualification(int32_t v) { qualification_ = v; return QNSuccess::Ok(); }
  QNSuccess GetTypeCode(int32_t& out) const { out = typeCode_; return QNSuccess::Ok(); }
  QNSuccess SetTypeCode(int32_t v) { typeCode_ = v; return QNSuccess::Ok(); }
  [[nodiscard]] int32_t GetObjectId() const { return objectId_; }
  QNDPColumn& SetObjectId(int32_t v) { objectId_ = v; return *this; }
  // Success only when the column holds a (valid) universe reference.
  QNSuccess GetUniverseRef(QNUniverseRef& out) const;
  QNSuccess SetUniverseRef(const QNUniverseRef& v) { universeRef_ = v; return QNSuccess::Ok(); }
  QNSuccess GetNumber(int32_t& out) const { out = number_; return QNSuccess::Ok(); }
  QNSuccess SetNumber(int32_t v) { number_ = v; return QNSuccess::Ok(); }
  QNSuccess GetHiddenFlag(int32_t& out) const { out = hiddenFlag_; return QNSuccess::Ok(); }
  QNSuccess SetHiddenFlag(int32_t v) { hiddenFlag_ = v; return QNSuccess::Ok(); }
  // The set itself (null when the column has no links); callers may change it
  // in place. SetLinks takes the pointer over: the column deletes the set it
  // held before and, later, the new one.
  QNSuccess GetLinks(QNIntSet*& out) const { out = links_.get(); return QNSuccess::Ok(); }
  [[nodiscard]] QNIntSet* GetLinks() const { return links_.get(); }
  QNSuccess SetLinks(QNIntSet* links);
  QNSuccess GetSortPosition(int32_t& out) const { out = sortPosition_; return QNSuccess::Ok(); }
  QNSuccess SetSortPosition(int32_t v) { sortPosition_ = v; return QNSuccess::Ok(); }
  QNSuccess GetDescending(int32_t& out) const { out = descending_; return QNSuccess::Ok(); }
  QNSuccess SetDescending(int32_t v) { descending_ = v; return QNSuccess::Ok(); }
  QNSuccess GetExtraValue(int32_t& out) const { out = extraValue_; return QNSuccess::Ok(); }
  QNSuccess SetExtraValue(int32_t v) { extraValue_ = v; return QNSuccess::Ok(); }
  QNSuccess SetCubeIdCache(int32_t v) { cubeIdCache_ = v; return QNSuccess::Ok(); }

  // The table name, "#Cube#", then the number in decimal.
  QNSuccess GetCubeName(QNString& out) const;
  // The cached id; else the dictionary's id of the cube name (the cache stays
  // 0); else a new id (entry count + 1), entered under the name and cached.
  QNSuccess GetCubeId(int32_t& out);
  // Success and the cube's name when the dictionary has that id.
  static QNSuccess IsKnownCubeId(int32_t id, QNString& name);

  // The document data manager's names for the same operations (see the table above).
  QNSuccess GetDefaultName(QNString& out) const { return GetName(out); }
  QNSuccess SetDefaultName(std::string_view v) { return SetName(v); }
  QNSuccess GetLabel(QNString& out) const { return GetSecondName(out); }
  QNSuccess SetLabel(std::string_view v) { return SetSecondName(v); }
  QNSuccess GetFieldName(QNString& out) const { return GetLocalName(out); }
  QNSuccess SetFieldName(std::string_view v) { return SetLocalName(v); }
  QNSuccess GetResultName(QNString& out) const { return GetTableName(out); }
  QNSuccess SetResultName(std::string_view v) { return SetTableName(v); }
  QNSuccess GetType(int32_t& out) const { return GetKindCode(out); }
  QNSuccess SetType(int32_t v) { return SetKindCode(v); }
  QNSuccess GetAggregation(int32_t& out) const { return GetTypeCode(out); }
  QNSuccess SetAggregation(int32_t v) { return SetTypeCode(v); }
  QNSuccess GetId(int32_t& out) const { return GetNumber(out); }
  QNSuccess SetId(int32_t v) { return SetNumber(v); }
  QNSuccess GetSortRank(int32_t& out) const { return GetSortPosition(out); }
  QNSuccess IsSortDescending(int32_t& out) const { return GetDescending(out); }

 private:
  QNString dataProviderName_;
  // "Not set" in a new column; -1 keeps it recognisable as no position.
  int32_t position_ = -1;
  QNString name_;
  QNString secondName_;
  QNString localName_;
  QNString tableName_;
  int32_t spareValue_ = 0;
  int32_t kindCode_ = 0;  // not set by the constructor's contract; 0 is character
  int32_t qualification_ = 0;
  int32_t typeCode_ = 5;
  int32_t objectId_ = -1;
  QNUniverseRef universeRef_;
  int32_t number_ = -1;
  int32_t hiddenFlag_ = 0;
  std::unique_ptr<QNIntSet> links_;
  int32_t sortPosition_ = -1;
  int32_t descending_ = 0;
  int32_t extraValue_ = 0;
  int32_t cubeIdCache_ = 0;
};

// Stream operators: the column alone in an archive (mode 6) over the stream.
// The archive carries no header, so they treat the form as the current one
// (with the extra value), which keeps a write and a read symmetric.
QNSuccess QNWriteDPColumn(QNByteStream& stream, const QNDPColumn& column);
QNSuccess QNReadDPColumn(QNByteStream& stream, QNDPColumn& column);
// A column read by class record (its class name, then its fields).
QNSuccess QNReadDPColumnObject(QNArchive& ar, std::unique_ptr<QNDPColumn>& out);
