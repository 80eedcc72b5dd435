// Results the owner cannot keep: a local database that fails to store the
// Nth packet of a run, swept over every N until a run passes, and one that
// refuses to define a result set. Each such run fails with kQNDANotStored
// and leaves the results of the run before it exactly as they were.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fetchcore/dialogs.h"
#include "fixture.h"
#include "forwarding_owner.h"
#include "ldb/forwarding_result.h"
#include "utilkit/batchmode.h"

namespace {

// A result of the local database whose packet store fails when the owner's
// packet counter reaches the armed number.
class QNFaultyResult final : public QNLDBForwardingResult {
 public:
  QNFaultyResult(QNLDBResult& target, int& packets, const int& failAt)
      : QNLDBForwardingResult(target), target_(target), packets_(packets), failAt_(failAt) {}
  QNLDBResult& Target() { return target_; }

  QNSuccess StorePacket(std::span<const QNLSPacketColumn> packet, uint32_t rows) override {
    if (++packets_ == failAt_) return QNSuccess::Fail(kQNLDBBadArgument);
    return QNLDBForwardingResult::StorePacket(packet, rows);
  }

 private:
  QNLDBResult& target_;
  int& packets_;
  const int& failAt_;
};

// A real local database behind results that fail on request, and that
// refuses to define the result sets named in `refused`.
class QNFaultyOwner final : public QNForwardingOwner {
 public:
  int packets = 0;  // packets stored since the counter was last reset
  int failAt = 0;   // the packet that fails (0: none)
  std::vector<QNString> refused;

  void Arm(int packet) {
    packets = 0;
    failAt = packet;
  }
  [[nodiscard]] bool Triggered() const { return failAt != 0 && packets >= failAt; }

  QNSuccess DefineResult(QNDAResultInfo& info) override {
    for (const QNString& name : refused)
      if (name == info.resultName) return QNSuccess::Fail(kQNLDBBadName);
    QNSuccess s = doc.DefineResult(info);
    if (s.IsSuccess() && info.result) {
      results_.push_back(std::make_unique<QNFaultyResult>(*info.result, packets, failAt));
      info.result = results_.back().get();
    }
    return s;
  }

 private:
  QNLDBTable* Unwrap(QNLDBTable* object) override {
    for (auto& result : results_)
      if (result.get() == object) return &result->Target();
    return object;
  }

  std::vector<std::unique_ptr<QNFaultyResult>> results_;
};

// Every table of the database by name: its column names, then its rows.
using Contents = std::map<std::string, std::vector<std::string>>;

Contents ContentsOf(QNLDBDocument& doc) {
  Contents out;
  for (const QNString& name : doc.Names()) {
    QNLDBTable* t = nullptr;
    if (doc.GetTable(name, t).IsFailure() || !t) continue;
    std::vector<std::string> lines = ColumnNames(*t);
    for (const std::string& row : RowsOf(*t)) lines.push_back(row);
    out[name.str()] = lines;
  }
  return out;
}

struct StoreFaults : ::testing::Test {
  QNBatchModeScope batch{true};
  std::string file = NumberedRows("storefaults", 45);
  QNFaultyOwner owner;

  // Result sets of `sql`, fetched 10 rows a packet.
  std::unique_ptr<QNTestSqlAccess> Access(std::vector<std::string> sql) {
    auto da = std::make_unique<QNTestSqlAccess>("SQLite", file, std::vector<std::vector<std::string>>{sql}, 10);
    da->SetName("DAC1");
    EXPECT_TRUE(da->SetOwner(&owner).IsSuccess());
    return da;
  }

  // The run before: two result sets, 20 and 15 rows.
  Contents PreviousRun() {
    auto da = Access({"SELECT id FROM t WHERE id <= 20", "SELECT id, name FROM t WHERE id > 30"});
    EXPECT_TRUE(da->Execute(1000, 0).IsSuccess()) << da->lastError;
    Contents before = ContentsOf(owner.doc);
    EXPECT_EQ(before["DAC1#1"].size(), 1u + 20u);
    EXPECT_EQ(before["DAC1#2"].size(), 2u + 15u);
    return before;
  }
};

// The run under test replaces both result sets with others and adds a
// third where there was none.
const std::vector<std::string> kNextRun = {"SELECT id, price FROM t WHERE id <= 25", "SELECT name FROM t",
                                           "SELECT id FROM t WHERE id > 40"};

}  // namespace

TEST_F(StoreFaults, APacketTheOwnerCannotStoreFailsTheRunAndKeepsThePreviousResults) {
  for (const bool refresh : {false, true}) {
    SCOPED_TRACE(refresh ? "Refresh" : "Execute");
    owner.doc.Clear();
    owner.Arm(0);
    const Contents before = PreviousRun();
    auto da = Access(kNextRun);
    if (refresh) da->SetMaxRows(1000);
    int faults = 0;
    for (int n = 1; n < 100; ++n) {
      SCOPED_TRACE("store fails at packet " + std::to_string(n));
      owner.Arm(n);
      const QNSuccess s = refresh ? da->Refresh() : da->Execute(1000, 0);
      if (!owner.Triggered()) {
        EXPECT_TRUE(s.IsSuccess()) << da->lastError;
        break;
      }
      ++faults;
      EXPECT_TRUE(s.IsFailure());
      EXPECT_EQ(s.Code(), kQNDANotStored);
      EXPECT_EQ(ContentsOf(owner.doc), before) << "the previous results must stay intact";
      EXPECT_EQ(owner.doc.HandleCount(), 0u);
      uint32_t rows = 1;
      da->GetRowCount(rows);
      EXPECT_EQ(rows, 0u);
      EXPECT_FALSE(da->IsOpen());
    }
    // 3 + 5 + 1 packets: a fault at each of them, then a run without one.
    EXPECT_EQ(faults, 9);
    const Contents after = ContentsOf(owner.doc);
    EXPECT_EQ(after.at("DAC1#1").size(), 2u + 25u);
    EXPECT_EQ(after.at("DAC1#2").size(), 1u + 45u);
    EXPECT_EQ(after.at("DAC1#3").size(), 1u + 5u);
    EXPECT_EQ(owner.doc.HandleCount(), 0u);
  }
}

TEST_F(StoreFaults, AResultSetTheOwnerRefusesFailsTheRunAndKeepsThePreviousResults) {
  struct RefusalCase {
    const char* what;
    const char* refused;
  };
  const RefusalCase cases[] = {
      {"the first set, which replaces a result", "DAC1#1"},
      {"a later set, once an earlier one replaced its result", "DAC1#2"},
      {"a new set, after two that replaced results", "DAC1#3"},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.what);
    owner.doc.Clear();
    owner.refused.clear();
    const Contents before = PreviousRun();
    owner.refused = {QNString(c.refused)};
    auto da = Access(kNextRun);
    const QNSuccess s = da->Execute(1000, 0);
    EXPECT_TRUE(s.IsFailure());
    EXPECT_EQ(s.Code(), kQNDANotStored);
    // The refused set was still fetched, without storing, and every set is named.
    EXPECT_EQ(da->GetResultCount(), 3u);
    EXPECT_EQ(da->fetches, 4 + 6 + 2);  // each set's packets and its end of data
    EXPECT_EQ(ContentsOf(owner.doc), before) << "the previous results must stay intact";
    EXPECT_EQ(owner.doc.HandleCount(), 0u);
    uint32_t rows = 1;
    da->GetRowCount(rows);
    EXPECT_EQ(rows, 0u);
  }
}

TEST_F(StoreFaults, TheRestoreChoiceAnswersForARefusedSet) {
  // The user puts back what the run replaced: the refusal no longer matters.
  const Contents before = PreviousRun();
  owner.refused = {QNString("DAC1#2")};
  QNBatchModeScope interactive(false);
  QNUIScript script;
  QNUIScriptScope scope(script);
  script.RunDialog({CheckStep(QNDAInterruptDlg::kControlFirstChoice + kQNDAChoiceRestore), ClickStep(kQNControlOK)});
  QNTestReporter reporter;
  g_testReporter = &reporter;
  auto da = Access({"SELECT id, price FROM t WHERE id <= 25", "SELECT name FROM t"});
  (void)da->CreateStatusReporter(&QNMakeTestReporter);
  // The user cancels while the second packet of the refused set is fetched.
  int packet = 0;
  da->beforeFetch = [&](uint32_t) {
    if (++packet == 5) reporter.cancelPending = true;
  };
  const QNSuccess s = da->Execute(1000, 0);
  g_testReporter = nullptr;
  EXPECT_TRUE(s.IsSuccess()) << da->lastError;
  EXPECT_EQ(script.Remaining(), 0);
  EXPECT_EQ(ContentsOf(owner.doc), before);
  EXPECT_EQ(owner.doc.HandleCount(), 0u);
}
