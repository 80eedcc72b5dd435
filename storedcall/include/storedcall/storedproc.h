// QNStoredProc and QNStoredProcParam: the catalogue of stored procedures of a
// database, read through the SQL middleware.
//
// A QNStoredProc built from the four connection texts (1: the network layer
// name, 3: the connect string; 2 and 4 are carried along) lists the
// procedures of the database (GetList). Each listed procedure carries the
// same four texts and reads its parameters once, on first use (GetColumns).
// GetDBMSInfo reads the connection's information texts 11 to 15 once.
//
// The middleware is reached by an "SQN" bus request (code 5 gives a service
// object, code 2 gives it back); every network handle, connection and cursor
// exists only inside one GetList, GetColumns or GetDBMSInfo call.
//
// Error channel: QNSuccess. The middleware's statuses are passed on (code 2
// "success with a message" counts as success); nothing is shown to the user.
// Caller's thread only; no locking.
#pragma once

#include <array>
#include <cstdint>

#include "groundlib/collections.h"
#include "groundlib/object.h"
#include "groundlib/qnstring.h"
#include "groundlib/success.h"

class QNSqnMiddleware;
class QNSqnNetwork;
class QNSqnConnection;
class QNSqnCursor;

// One parameter (or result column) of a procedure, from the procedure-columns
// catalogue: name and label from column 4, remarks 13, role 5, data type 6,
// precision 8, length 9, scale 10, radix 11, nullable 12.
class QNStoredProcParam : public QNObject {
  QN_DECLARE_CLASS(QNStoredProcParam)

 public:
  QNStoredProcParam() = default;
  ~QNStoredProcParam() override = default;

  // Nothing of a parameter is persisted.
  QNSuccess Read(QNArchive&) override { return QNSuccess::Ok(); }
  QNSuccess Write(QNArchive&) const override { return QNSuccess::Ok(); }

  QNSuccess GetName(QNString& out) const { out = name_; return QNSuccess::Ok(); }
  QNSuccess SetName(const QNString& v) { name_ = v; return QNSuccess::Ok(); }
  QNSuccess GetLabel(QNString& out) const { out = label_; return QNSuccess::Ok(); }
  QNSuccess SetLabel(const QNString& v) { label_ = v; return QNSuccess::Ok(); }
  QNSuccess GetRemarks(QNString& out) const { out = remarks_; return QNSuccess::Ok(); }
  QNSuccess SetRemarks(const QNString& v) { remarks_ = v; return QNSuccess::Ok(); }
  QNSuccess GetRole(int16_t& out) const { out = role_; return QNSuccess::Ok(); }
  QNSuccess SetRole(int16_t v) { role_ = v; return QNSuccess::Ok(); }
  QNSuccess GetDataType(int16_t& out) const { out = dataType_; return QNSuccess::Ok(); }
  QNSuccess SetDataType(int16_t v) { dataType_ = v; return QNSuccess::Ok(); }
  QNSuccess GetPrecision(int32_t& out) const { out = precision_; return QNSuccess::Ok(); }
  QNSuccess SetPrecision(int32_t v) { precision_ = v; return QNSuccess::Ok(); }
  QNSuccess GetLength(int32_t& out) const { out = length_; return QNSuccess::Ok(); }
  QNSuccess SetLength(int32_t v) { length_ = v; return QNSuccess::Ok(); }
  QNSuccess GetScale(int16_t& out) const { out = scale_; return QNSuccess::Ok(); }
  QNSuccess SetScale(int16_t v) { scale_ = v; return QNSuccess::Ok(); }
  QNSuccess GetRadix(int16_t& out) const { out = radix_; return QNSuccess::Ok(); }
  QNSuccess SetRadix(int16_t v) { radix_ = v; return QNSuccess::Ok(); }
  QNSuccess GetNullable(int16_t& out) const { out = nullable_; return QNSuccess::Ok(); }
  QNSuccess SetNullable(int16_t v) { nullable_ = v; return QNSuccess::Ok(); }

 private:
  QNString name_;
  QNString label_;
  QNString remarks_;
  int16_t role_ = 0;
  int16_t dataType_ = 0;
  int32_t precision_ = 0;
  int32_t length_ = 0;
  int16_t scale_ = 0;
  int16_t radix_ = 0;
  int16_t nullable_ = 0;
};

class QNStoredProc : public QNObject {
  QN_DECLARE_CLASS(QNStoredProc)

 public:
  using List = QNPtrList<QNStoredProc>;

  QNStoredProc(const QNString& text1, const QNString& text2, const QNString& text3,
               const QNString& text4);
  ~QNStoredProc() override;
  QNStoredProc(const QNStoredProc&) = delete;
  QNStoredProc& operator=(const QNStoredProc&) = delete;

  QNSuccess Read(QNArchive&) override { return QNSuccess::Ok(); }
  QNSuccess Write(QNArchive&) const override { return QNSuccess::Ok(); }

  QNSuccess GetQualifier(QNString& out) const { out = qualifier_; return QNSuccess::Ok(); }
  QNSuccess SetQualifier(const QNString& v) { qualifier_ = v; return QNSuccess::Ok(); }
  QNSuccess GetOwner(QNString& out) const { out = owner_; return QNSuccess::Ok(); }
  QNSuccess SetOwner(const QNString& v) { owner_ = v; return QNSuccess::Ok(); }
  QNSuccess GetProcedureName(QNString& out) const { out = procedureName_; return QNSuccess::Ok(); }
  QNSuccess SetProcedureName(const QNString& v) { procedureName_ = v; return QNSuccess::Ok(); }
  QNSuccess GetName(QNString& out) const { out = name_; return QNSuccess::Ok(); }
  QNSuccess SetName(const QNString& v) { name_ = v; return QNSuccess::Ok(); }
  QNSuccess GetRemarks(QNString& out) const { out = remarks_; return QNSuccess::Ok(); }
  QNSuccess SetRemarks(const QNString& v) { remarks_ = v; return QNSuccess::Ok(); }
  QNSuccess SetAll(const QNString& qualifier, const QNString& owner, const QNString& procedureName,
                   const QNString& name, const QNString& remarks);

  // Lists the procedures of the database; `out` is null unless the
  // catalogue could be read, and an empty catalogue gives an empty list.
  // The list belongs to the caller (FreeList).
  QNSuccess GetList(List*& out);
  // Deletes every procedure of the list and the list; nulls the pointer.
  static QNSuccess FreeList(List*& list);

  // Reads the parameters once; a failed read is tried again on the next call.
  QNSuccess GetColumns();
  // The number of parameters (0 when they cannot be read).
  QNSuccess GetParamCount(int32_t& count);
  QNSuccess GetParamName(int index, QNString& out);
  QNSuccess GetParamLabel(int index, QNString& out);
  QNSuccess GetParamRemarks(int index, QNString& out);
  QNSuccess GetParamRole(int index, int16_t& out);
  QNSuccess GetParamDataType(int index, int16_t& out);
  QNSuccess GetParamPrecision(int index, int32_t& out);
  QNSuccess GetParamLength(int index, int32_t& out);
  QNSuccess GetParamScale(int index, int16_t& out);
  QNSuccess GetParamRadix(int index, int16_t& out);
  QNSuccess GetParamNullable(int index, int16_t& out);
  // No value is offered for a parameter: always failure.
  QNSuccess GetParamValue(int index, QNString& out);

  // The connection's information texts 11 (DBMS name) to 15 (identifier
  // quote character), read once without connecting; other codes fail.
  QNSuccess GetDBMSInfo(int code, QNString& out);

  // The middleware objects of one catalogue call.
  QNSuccess Login();
  QNSuccess Disconnect();

  // The four connection texts, as given to the constructor.
  [[nodiscard]] const QNString& ConnectionText(int number) const;

 private:
  const QNStoredProcParam* Param(int index);

  QNString qualifier_;
  QNString owner_;
  QNString procedureName_;
  QNString name_;
  QNString remarks_;
  QNPtrList<QNStoredProcParam> params_;  // owned
  int32_t paramsLoaded_ = 0;
  std::array<QNString, 4> connection_;
  int32_t infoCached_ = 0;
  std::array<QNString, 5> dbmsInfo_;
  QNSqnNetwork* network_ = nullptr;
  QNSqnConnection* connectionObject_ = nullptr;
  QNSqnCursor* cursor_ = nullptr;
  QNSqnMiddleware* service_ = nullptr;
};
