// A local database with result tables the way a data access leaves them,
// select trees built by hand, and a resource's columns, for the tests of
// combined queries.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "combine.h"
#include "combine_names.h"
#include "fieldset/dpcolumn.h"
#include "ldb_store/document.h"
#include "localstore/column.h"
#include "stmtforge/gen_select.h"
#include "testkit/rows.h"
#include "valuekit/names.h"

namespace qpan_combine_test {

// Result "<name>" with text columns "<name>.<column>", filled with rows of texts.
inline void DefineTable(QNLDBDocument& doc, const std::string& name, const std::vector<std::string>& columns,
                        const std::vector<std::vector<std::string>>& rows) {
  // Column names carry their table, as in "A.city", which is why the formulas of the tests read
  // "A/A.city". The info below only points into this vector, so it must live until DefineResult
  // has returned.
  std::vector<QNDAColumn> described(columns.size());
  for (size_t i = 0; i < columns.size(); ++i) {
    described[i].name = QNString(name + "." + columns[i]);
    described[i].type = kQNLSColText;
    described[i].kind = kQNDAColumnText;
  }
  QNDAResultInfo info;
  info.resultName = QNString(name);
  info.columnCount = static_cast<int32_t>(columns.size());
  info.columns = described.data();
  ASSERT_TRUE(doc.DefineResult(info).IsSuccess()) << name;
  // Without rows the table stays defined with its columns, and no packet is stored.
  if (rows.empty()) return;
  // Each cell has a fixed slot of 32 bytes, so row 2 starts at byte 64 of its column buffer. At
  // most 31 characters are copied and the buffer starts zeroed, so a longer text is cut but still
  // ends in a zero.
  constexpr uint32_t kStride = 32;
  std::vector<std::vector<char>> buffers(columns.size(), std::vector<char>(rows.size() * kStride, 0));
  std::vector<std::vector<int32_t>> indicators(columns.size(), std::vector<int32_t>(rows.size(), 0));
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 0; c < columns.size(); ++c) std::strncpy(&buffers[c][r * kStride], rows[r][c].c_str(), kStride - 1);
  // The packet holds bare pointers into buffers and indicators, which therefore have to outlive
  // StorePacket.
  std::vector<QNLSPacketColumn> packet(columns.size());
  for (size_t c = 0; c < columns.size(); ++c)
    packet[c] = {buffers[c].data(), indicators[c].data(), kStride, kQNLSBindChar, QNLSPacketForm::Binding};
  ASSERT_TRUE(info.result->StorePacket(packet, static_cast<uint32_t>(rows.size())).IsSuccess());
  ASSERT_TRUE(info.result->EndOfRows().IsSuccess());
}

// A leaf select showing the given universe objects.
inline std::unique_ptr<_QNGenSelect> Leaf(std::initializer_list<int32_t> objects) {
  // The statement text is a filler; the formula tests use the object ids and their order, which
  // has to match the column order of the leaf's table.
  auto leaf = std::make_unique<_QNGenSelect>(QNString("SELECT 1"), nullptr);
  for (int32_t id : objects) leaf->AddColumn(id, 1);
  return leaf;
}

// The node takes over its members, and their order gives the member index. Only joins and synchros
// in these tests need an axis.
inline std::unique_ptr<_QNGenSelect> Node(int32_t kind, std::vector<std::unique_ptr<_QNGenSelect>> members,
                                          std::initializer_list<int32_t> axis = {}) {
  auto node = std::make_unique<_QNGenSelect>(kind, nullptr, 1);
  for (auto& m : members) node->AddChild(std::move(m));
  for (int32_t id : axis) node->AxisObjects().Append(id);
  return node;
}

// A braced list would have to copy its elements, which unique_ptr forbids, so the fold moves them
// in one by one, from left to right.
template <typename... T>
std::vector<std::unique_ptr<_QNGenSelect>> Members(T... members) {
  std::vector<std::unique_ptr<_QNGenSelect>> v;
  (v.push_back(std::move(members)), ...);
  return v;
}

// A missing table and a missing formula give different marker texts, so a failed comparison says
// which it was, and tests can expect "<no formula>" for a refused root.
inline std::string FormulaOf(QNLDBOwner& owner, const std::string& table) {
  QNLDBTable* t = nullptr;
  if (owner.Find(QNString(table), kQNLDBKindAny, t).IsFailure() || !t) return "<no table " + table + ">";
  QNLDBAttribute* a = nullptr;
  if (t->GetAttribute(kQNQpanFormulaAttribute, a, 0).IsFailure() || !a) return "<no formula>";
  QNString text;
  (void)a->GetText(text);
  return text.str();
}

inline bool Exists(QNLDBOwner& owner, const std::string& name) {
  QNLDBTable* t = nullptr;
  return owner.Find(QNString(name), kQNLDBKindAny, t).IsSuccess();
}

inline std::vector<std::string> Texts(const QNStringList& list) {
  std::vector<std::string> out;
  for (const QNString& s : list) out.push_back(s.str());
  return out;
}

// A resource column of a universe object in a table.
inline std::unique_ptr<QNDPColumn> Column(int32_t objectId, const std::string& table, int32_t number,
                                          const std::string& secondName) {
  // The tests use number -1 for a column that has not been numbered yet.
  auto c = std::make_unique<QNDPColumn>();
  c->SetObjectId(objectId);
  (void)c->SetTableName(table);
  (void)c->SetNumber(number);
  (void)c->SetSecondName(secondName);
  return c;
}

}  // namespace qpan_combine_test
