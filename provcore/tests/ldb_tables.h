// Helpers of the column, formula and detection tests: result tables defined
// in a real local database the way the fetch engine defines them (columns
// named "<result>.<column>"), filled with rows of texts, and an owner that
// forwards to the database but fails the calls a test picks.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ldb/forwarding_result.h"
#include "ldb_store/document.h"

namespace provcore_test {

struct ColumnSpec {
  const char* name;
  int32_t type;  // a local value type (localstore's column types)
};

inline constexpr int32_t kInteger = 0;
inline constexpr int32_t kNumber = 2;
inline constexpr int32_t kDate = 4;
inline constexpr int32_t kText = 6;
inline constexpr int32_t kLongText = 7;

inline QNLDBResult* DefineResult(QNLDBOwner& owner, const char* resultName, const std::vector<ColumnSpec>& columns) {
  std::vector<QNDAColumn> described(columns.size());
  for (size_t i = 0; i < columns.size(); ++i) {
    described[i].name = QNString(resultName) + "." + columns[i].name;
    described[i].type = columns[i].type;
    described[i].kind = columns[i].type == kText ? kQNDAColumnText : kQNDAColumnPlain;
  }
  QNDAResultInfo info;
  info.resultName = resultName;
  info.columnCount = static_cast<int32_t>(columns.size());
  info.columns = described.data();
  EXPECT_TRUE(owner.DefineResult(info).IsSuccess()) << resultName;
  return info.result;
}

// Appends rows of texts as one packet ("~" is a null cell); every column
// of the result must be a text column.
inline void StoreTexts(QNLDBResult& result, const std::vector<std::vector<std::string>>& rows) {
  if (rows.empty()) return;
  const size_t columns = rows[0].size();
  constexpr uint32_t kStride = 32;
  std::vector<std::vector<char>> buffers(columns, std::vector<char>(rows.size() * kStride, 0));
  std::vector<std::vector<int32_t>> indicators(columns, std::vector<int32_t>(rows.size(), 0));
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 0; c < columns; ++c) {
      if (rows[r][c] == "~") indicators[c][r] = kQNLSIndicatorNull;
      else std::strncpy(&buffers[c][r * kStride], rows[r][c].c_str(), kStride - 1);
    }
  std::vector<QNLSPacketColumn> packet(columns);
  for (size_t c = 0; c < columns; ++c)
    packet[c] = {buffers[c].data(), indicators[c].data(), kStride, kQNLSBindChar, QNLSPacketForm::Binding};
  ASSERT_TRUE(result.StorePacket(packet, static_cast<uint32_t>(rows.size())).IsSuccess());
}

inline uint32_t RowCount(QNLDBOwner& owner, const QNString& name) {
  QNLDBTable* t = nullptr;
  return owner.GetTable(name, t).IsSuccess() && t ? t->GetRowCount() : 0;
}

inline QNString FormulaText(QNLDBOwner& owner, const QNString& name, const char* attribute) {
  QNLDBTable* t = nullptr;
  QNLDBAttribute* a = nullptr;
  QNString text;
  if (owner.GetTable(name, t).IsSuccess() && t && t->GetAttribute(attribute, a, 0).IsSuccess() && a)
    (void)a->GetText(text);
  return text;
}


// Forwards to a local database; the n-th call (from 1, all counted
// together) of the owner's Find, GetTable, Release, Rename, CreateVariable
// and RegisterName, and of the commits of the variables it created, answers
// failure when n is listed.
class FaultyOwner : public QNLDBOwner {
 public:
  explicit FaultyOwner(QNLDBDocument& doc) : doc_(doc) {}
  void FailAt(std::set<int> calls) { failAt_ = std::move(calls); count_ = 0; }
  [[nodiscard]] int Calls() const { return count_; }

  QNStorage* GetStorage() const override { return doc_.GetStorage(); }
  QNSuccess DefineResult(QNDAResultInfo& info) override { return doc_.DefineResult(info); }
  QNSuccess GetResult(const QNString& n, QNLDBResult*& out, int32_t create) override {
    return doc_.GetResult(n, out, create);
  }
  QNSuccess GetTable(const QNString& n, QNLDBTable*& out) override {
    return Fault() ? QNSuccess::Fail(kInjected) : doc_.GetTable(n, out);
  }
  QNSuccess Find(const QNString& n, int32_t kind, QNLDBTable*& out) override {
    return Fault() ? QNSuccess::Fail(kInjected) : doc_.Find(n, kind, out);
  }
  QNSuccess DropResult(const QNString& n) override { return doc_.DropResult(n); }
  QNSuccess Release(QNLDBTable* object) override {
    return Fault() ? QNSuccess::Fail(kInjected) : doc_.Release(Unwrap(object));
  }
  QNSuccess TakeBack(QNLDBTable* previous, const QNString& n) override { return doc_.TakeBack(Unwrap(previous), n); }
  QNSuccess CreateVariable(const QNDPVariableSpec& spec, QNLDBTable*& out) override {
    out = nullptr;
    if (Fault()) return QNSuccess::Fail(kInjected);
    QNLDBTable* created = nullptr;
    const QNSuccess s = doc_.CreateVariable(spec, created);
    if (s.IsFailure()) return s;
    wrappers_.push_back(std::make_unique<FaultyVariable>(*dynamic_cast<QNLDBResult*>(created), *this));
    out = wrappers_.back().get();
    return s;
  }
  QNSuccess CreateTable(const QNDPVariableSpec& spec, QNLDBTable*& out) override { return doc_.CreateTable(spec, out); }
  QNSuccess RemoveTable(const QNString& n) override { return doc_.RemoveTable(n); }
  QNSuccess RegisterName(const QNString& n) override {
    return Fault() ? QNSuccess::Fail(kInjected) : doc_.RegisterName(n);
  }
  QNSuccess Rename(QNLDBTable* object, const QNString& n) override {
    return Fault() ? QNSuccess::Fail(kInjected) : doc_.Rename(Unwrap(object), n);
  }
  QNSuccess Purge(const QNString& n) override { return doc_.Purge(n); }
  QNSuccess AddItem(const QNLDBItem& item) override { return doc_.AddItem(item); }
  QNSuccess EnumerateItems(QNLDBItemCallback cb, void* context, int32_t kind) override {
    return doc_.EnumerateItems(cb, context, kind);
  }

  static constexpr uint16_t kInjected = 4242;

 private:
  // A created variable whose commits are counted calls.
  class FaultyVariable : public QNLDBForwardingResult {
   public:
    FaultyVariable(QNLDBResult& target, FaultyOwner& owner)
        : QNLDBForwardingResult(target), target_(target), owner_(owner) {}
    QNSuccess CommitAttribute(const QNString& name) override {
      return owner_.Fault() ? QNSuccess::Fail(kInjected) : QNLDBForwardingResult::CommitAttribute(name);
    }
    QNSuccess Commit() override {
      return owner_.Fault() ? QNSuccess::Fail(kInjected) : QNLDBForwardingResult::Commit();
    }
    QNLDBResult& target_;

   private:
    FaultyOwner& owner_;
  };

  bool Fault() { return failAt_.count(++count_) != 0; }
  QNLDBTable* Unwrap(QNLDBTable* object) const {
    for (const auto& w : wrappers_)
      if (w.get() == object) return &w->target_;
    return object;
  }

  QNLDBDocument& doc_;
  std::set<int> failAt_;
  int count_ = 0;
  std::vector<std::unique_ptr<FaultyVariable>> wrappers_;
};

}  // namespace provcore_test
