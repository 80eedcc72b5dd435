// _QNReqCondition and _QNReqConditionOperand: one test of a request's WHERE
// or HAVING clause (an operator on a universe object or a predefined
// condition) and its operands.
//
// Stream form of a condition, inside the condition part's form:
//   | # | bytes | field                                                     |
//   |---|-------|-----------------------------------------------------------|
//   | 1 | 4     | object id                                                 |
//   | 2 | 1     | kind (0 object, 1 predefined condition)                   |
//   | 3 | 2     | level                                                     |
//   | 4 | 1     | reserved flag (read: non-zero is 1)                       |
//   | 5 | 1     | operator, stored code (table below)                       |
//   | 6 | 1     | link, stored code: none 1, OR 2, AND (anything else) 0    |
//   | 7 | 2     | secondary id                                              |
//   | 8 | 2     | item id                                                   |
//   | 9 | 2     | secondary parent id                                       |
//   |10 | 2     | item parent id                                            |
//   |11 | 2     | element id                                                |
//   |12 | 4     | operand count, then each operand's form                   |
// Operator codes 1..17 are stored as 1 2 3 4 5 6 7 15 8 9 10 11 12 13 17 16
// 14; any other code as 0. Stored links read back: 1 none, 2 OR, else AND.
//
// Stream form of an operand:
//   | bytes   | field                                                      |
//   |---------|------------------------------------------------------------|
//   | 1       | type (1..16; any other stored as and read as 0)            |
//   | 4       | n, the number of values; when n is 0 the form ends here    |
//   | n x s   | the values (4-byte length and bytes each)                  |
//   | 4 + 4g  | GROUP BY object ids  [request version > 4 when read]       |
//   | 4 + 4c  | correlated object ids [request version > 4 when read]      |
//   | 1, 1    | GROUP BY used, correlation used [request version > 4]      |
// The quantifier is not stored; ids the universe no longer has are dropped
// when read.
#pragma once

#include <cstdint>
#include <string_view>

#include "groundlib/archive.h"
#include "groundlib/collections.h"
#include "querymodel/conditions.h"

class QNUniverseDictionary;

// Stored forms of operator and link codes.
[[nodiscard]] uint8_t QNStoredOperator(int32_t code);
[[nodiscard]] int32_t QNOperatorFromStored(uint8_t stored);
[[nodiscard]] uint8_t QNStoredLink(int32_t link);
[[nodiscard]] int32_t QNLinkFromStored(uint8_t stored);

class _QNReqConditionOperand : public QNReqConditionOperand {
  QN_DECLARE_CLASS(_QNReqConditionOperand)

 public:
  _QNReqConditionOperand() = default;
  explicit _QNReqConditionOperand(QNRequest* request) : request_(request) {}
  // Copies everything but the owning condition, which the copying condition sets.
  _QNReqConditionOperand(const _QNReqConditionOperand& other);
  _QNReqConditionOperand& operator=(const _QNReqConditionOperand&) = delete;
  ~_QNReqConditionOperand() override = default;

  QNSuccess Read(QNArchive& ar) override;
  QNSuccess Write(QNArchive& ar) const override;

  [[nodiscard]] int32_t GetType() const override { return type_; }
  void GetValues(QNStringList& out) const override;
  void GetValue(QNString& out, int index) const override;
  void GetDisplayValue(QNString& out, int index) const override;
  [[nodiscard]] int GetValueCount() const override { return values_.Count(); }
  void SetValues(const QNStringList& values) override { values_ = values; }
  void SetType(int32_t type) override;
  int AddValue(const QNString& value) override;
  [[nodiscard]] int32_t GetValueObjectId(int index) const override;
  [[nodiscard]] bool IsAggregateSubQuery() const override;
  void SetCondition(QNReqCondition* condition) override { condition_ = condition; }

  [[nodiscard]] QNStringList* GetValueList() { return &values_; }
  void SetGroupByObjects(const QNIntList* ids);
  void SetCorrelationObjects(const QNIntList* ids);
  void RemoveAllValues() { values_.Clear(); }
  void DeleteValue(int index) { values_.RemoveAt(index); }
  void AddGroupByObject(int32_t id) { groupBy_.Append(id); }
  void AddCorrelationObject(int32_t id) { correlated_.Append(id); }
  void RemoveGroupByObjects() { groupBy_.Clear(); }
  void RemoveCorrelationObjects() { correlated_.Clear(); }
  [[nodiscard]] QNIntList* GetGroupByObjects() { return &groupBy_; }
  [[nodiscard]] QNIntList* GetCorrelationObjects() { return &correlated_; }
  [[nodiscard]] int32_t IsGroupByUsed() const { return groupByUsed_; }
  void SetGroupByUsed(int32_t used) { groupByUsed_ = used ? 1 : 0; }
  [[nodiscard]] int32_t IsCorrelationUsed() const { return correlationUsed_; }
  void SetCorrelationUsed(int32_t used) { correlationUsed_ = used ? 1 : 0; }
  [[nodiscard]] int32_t GetQuantifier() const { return quantifier_; }
  void SetQuantifier(int32_t quantifier) { quantifier_ = quantifier; }
  [[nodiscard]] QNRequest* GetSubRequest() const;
  void SetRequest(QNRequest* request) { request_ = request; }

 private:
  QNRequest* request_ = nullptr;
  QNReqCondition* condition_ = nullptr;
  int32_t type_ = kQNOperandConstant;
  QNStringList values_;
  QNIntList groupBy_;
  int32_t groupByUsed_ = 0;
  QNIntList correlated_;
  int32_t correlationUsed_ = 0;
  int32_t quantifier_ = 0;
};

class _QNReqCondition : public QNReqCondition {
  QN_DECLARE_CLASS(_QNReqCondition)

 public:
  _QNReqCondition() = default;
  explicit _QNReqCondition(QNRequest* request);
  _QNReqCondition(const _QNReqCondition& other);
  _QNReqCondition& operator=(const _QNReqCondition&) = delete;
  ~_QNReqCondition() override { Clear(); }

  QNSuccess Read(QNArchive& ar) override;
  QNSuccess Write(QNArchive& ar) const override;

  [[nodiscard]] QNRequest* GetRequest() const override { return request_; }
  [[nodiscard]] int32_t GetObjectId() const override { return objectId_; }
  [[nodiscard]] QNUniverseItem* GetObject() const override;
  int GetObjectName(QNString& out, int32_t id, int32_t flag) const override;
  int GetObjectName(QNString& out) const override;
  [[nodiscard]] int32_t GetOperator() const override { return operator_; }
  [[nodiscard]] int32_t GetLink() const override { return link_; }
  [[nodiscard]] int GetOperandCount() const override { return static_cast<int>(operands_.size()); }
  [[nodiscard]] int32_t GetOperandType(int index) const override;
  [[nodiscard]] const QNReqOperandList* GetOperandList() const override { return &operands_; }
  int GetOperandValues(QNStringList& out, int index) const override;
  [[nodiscard]] int16_t GetLevel() const override { return level_; }
  [[nodiscard]] QNReqConditionOperand* GetOperand(int index) const override { return OperandAt(index); }
  [[nodiscard]] QNNodeId GetSecondaryId() const override { return secondaryId_; }
  [[nodiscard]] bool IsPredefinedCondition() const override { return kind_ == 1; }
  [[nodiscard]] QNNodeId GetElementId() const override { return elementId_; }
  void SetElementId(QNNodeId id) override { elementId_ = id; }
  void CreateSubRequest() override;
  void DeleteSubRequest() override;
  [[nodiscard]] QNRequest* GetSubRequest() const override;
  void GetOperatorArity(int32_t code, uint16_t& count, int& isList) const override;
  bool DeleteOperand(int index) override;
  bool DeleteOperandsFrom(int index) override;
  void TruncateValues(int oldIsList, int newIsList) override;
  void SetObjectId(int32_t id, int32_t kind) override { objectId_ = id; kind_ = kind; }
  void SetObject(std::string_view className, std::string_view objectName, int32_t kind, int32_t flag) override;
  void SetOperator(int32_t code) override;
  void SetOperandType(int32_t type, int index) override;
  int AddOperand(int32_t type) override;
  bool SetOperand(QNReqConditionOperand* operand, int index) override;
  bool SetOperandValues(const QNStringList& values, int index) override;
  void SetNextLevel() override;
  void SetLevel(int16_t level) override;
  void SetSecondaryId(QNNodeId id) override { secondaryId_ = id; }
  void SetItemId(QNNodeId id) override { itemId_ = id; }
  void SetLink(int32_t link) override { link_ = link; }
  void SetRequest(QNRequest* request) override;
  int32_t ChangeLink() override;

  void Clear();
  // Sets the operator code without adjusting the operands.
  void SetOperatorRaw(int32_t code) { operator_ = code; }
  // 2 x level, plus 1 when the link is AND.
  [[nodiscard]] int GetPrecedence() const { return 2 * level_ + (link_ == kQNLinkAnd ? 1 : 0); }
  [[nodiscard]] int32_t GetKind() const { return kind_; }
  [[nodiscard]] int16_t GetReservedShort() const { return reservedShort_; }
  [[nodiscard]] QNNodeId GetItemId() const { return itemId_; }
  [[nodiscard]] QNNodeId GetSecondaryParentId() const { return secondaryParentId_; }
  void SetSecondaryParentId(QNNodeId id) { secondaryParentId_ = id; }
  [[nodiscard]] QNNodeId GetItemParentId() const { return itemParentId_; }
  void SetItemParentId(QNNodeId id) { itemParentId_ = id; }
  [[nodiscard]] _QNReqConditionOperand* OperandAt(int index) const;

 private:
  QNRequest* request_ = nullptr;
  QNUniverseDictionary* dictionary_ = nullptr;
  int32_t kind_ = 0;
  int32_t objectId_ = 0;
  int32_t operator_ = kQNOpEqual;
  int32_t reservedNumber_ = 0;
  int16_t reservedShort_ = 0;
  QNNodeId secondaryId_ = 0;
  QNNodeId itemId_ = 0;
  QNNodeId secondaryParentId_ = 0;
  QNNodeId itemParentId_ = 0;
  QNNodeId elementId_ = 0;
  QNReqOperandList operands_;
  int32_t link_ = kQNLinkAnd;
  int32_t reservedNumber2_ = 0;
  int16_t level_ = 0;
  int32_t reservedFlag_ = 0;
};

QNArchive& operator>>(QNArchive& ar, _QNReqCondition*& out);
QNArchive& operator>>(QNArchive& ar, _QNReqConditionOperand*& out);
