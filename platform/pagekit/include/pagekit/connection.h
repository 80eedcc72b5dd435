// QNConnectionDefinition and QNConnectionStore: the definition of a database
// connection (name, network layer, connect string, RDBMS, extra text, value)
// and the in-process store that keeps definitions by connection id.
//
// The connect string may hold a password: it is never logged nor shown. Use
// DisplayText() or RedactConnectString() for anything a person reads; in the
// stored form the connect string is scrambled with groundlib's cipher
// (obfuscation, not encryption).
//
// Stored form of a definition:
//   | # | field          | form                              |
//   |---|----------------|-----------------------------------|
//   | 1 | name           | string                            |
//   | 2 | network layer  | string                            |
//   | 3 | connect string | block: QNCipher::Encode of the text|
//   | 4 | RDBMS name     | string                            |
//   | 5 | extra text     | string                            |
//   | 6 | value          | long                              |
// Stored form of a store:
//   | # | field                                | form          |
//   |---|--------------------------------------|---------------|
//   | 1 | format header "pagekit Connections V1.0", version 1.0 | header |
//   | 2 | count n                              | long          |
//   | 3 | n times: connection id, definition   | short, definition |
// Reading fails cleanly on a short, foreign or newer stream and leaves the
// value or store as it was.
#pragma once

#include <cstdint>
#include <map>
#include <string_view>

#include "groundlib/archive.h"
#include "groundlib/qnstring.h"
#include "groundlib/success.h"

enum QNPageCode : uint16_t {
  kQNPageNoConnection = 0x0501,  // no definition is stored under that id
};

class QNConnectionDefinition {
 public:
  QNConnectionDefinition() = default;
  QNConnectionDefinition(std::string_view name, std::string_view networkLayer,
                         std::string_view connectString, std::string_view rdbmsName,
                         std::string_view extraText, int32_t value)
      : name_(name), networkLayer_(networkLayer), connectString_(connectString),
        rdbmsName_(rdbmsName), extraText_(extraText), value_(value) {}

  [[nodiscard]] const QNString& GetName() const { return name_; }
  [[nodiscard]] const QNString& GetNetworkLayer() const { return networkLayer_; }
  [[nodiscard]] const QNString& GetConnectString() const { return connectString_; }
  [[nodiscard]] const QNString& GetRDBMSName() const { return rdbmsName_; }
  [[nodiscard]] const QNString& GetExtraText() const { return extraText_; }
  [[nodiscard]] int32_t GetValue() const { return value_; }
  void SetName(std::string_view v) { name_ = QNString(v); }
  void SetNetworkLayer(std::string_view v) { networkLayer_ = QNString(v); }
  void SetConnectString(std::string_view v) { connectString_ = QNString(v); }
  void SetRDBMSName(std::string_view v) { rdbmsName_ = QNString(v); }
  void SetExtraText(std::string_view v) { extraText_ = QNString(v); }
  void SetValue(int32_t v) { value_ = v; }

  friend bool operator==(const QNConnectionDefinition&, const QNConnectionDefinition&) = default;

  // "name (network layer, RDBMS): connect string" with secrets masked.
  [[nodiscard]] QNString DisplayText() const;
  // The connect string with password values masked: key=value pairs whose key
  // is a password key (PWD, PASSWORD, PASSWD, ...) and the password of the
  // "user/password@service" form become "***".
  [[nodiscard]] static QNString RedactConnectString(std::string_view connectString);

  QNSuccess Write(QNArchive& ar) const;
  QNSuccess Read(QNArchive& ar);

 private:
  QNString name_;
  QNString networkLayer_;
  QNString connectString_;
  QNString rdbmsName_;
  QNString extraText_;
  int32_t value_ = 0;
};

class QNConnectionStore {
 public:
  // The store of the process.
  [[nodiscard]] static QNConnectionStore& Process();

  // Keeps a copy under the id, replacing an earlier one.
  void Store(uint16_t id, const QNConnectionDefinition& definition);
  // Copies the definition out; fails (kQNPageNoConnection) when there is none
  // and leaves `out` untouched.
  QNSuccess Load(uint16_t id, QNConnectionDefinition& out) const;
  [[nodiscard]] bool Contains(uint16_t id) const { return byId_.count(id) != 0; }
  void Remove(uint16_t id) { byId_.erase(id); }
  void Clear() { byId_.clear(); }
  [[nodiscard]] size_t Count() const { return byId_.size(); }

  QNSuccess Save(QNArchive& ar) const;
  // Replaces the store's contents only when the whole stream reads.
  QNSuccess Restore(QNArchive& ar);

 private:
  std::map<uint16_t, QNConnectionDefinition> byId_;
};
