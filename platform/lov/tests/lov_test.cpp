// The "LOV" service: providers handed out and taken back, values read on the
// universe's connection through the maker's statement (sorted, without
// nulls, cut at the settings' limit, dates in the object's or the
// universe's format), the choice made in the list window under a script,
// and the failures.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "lov/message.h"
#include "lov/request_maker.h"
#include "lov_service/list_dialog.h"
#include "lov_service/provider_impl.h"
#include "lov_service/service.h"
#include "settingslib/settings.h"
#include "testkit/temp_dir.h"
#include "universe_json/service.h"
#include "utilkit/batchmode.h"
#include "viewkit/ui.h"

namespace fs = std::filesystem;

namespace {

constexpr int32_t kOrderDate = 702;   // date format "yyyy-mm-dd" in the sample
constexpr int32_t kReturnDate = 902;  // date format "yyyy-mm-dd" in the sample
constexpr int32_t kChannel = 703;

// Writes the statement a test gives, or fails with its message.
class TestMaker final : public QNLOVRequestMaker {
 public:
  QNSuccess MakeStatement(QNUniverse&, int32_t objectId, QNString& sql, QNString& error) override {
    calls.push_back(objectId);
    if (!failure.empty()) {
      error = QNString(failure);
      return QNSuccess::Fail();
    }
    sql = QNString(statement);
    return QNSuccess::Ok();
  }
  std::string statement;
  std::string failure;
  std::vector<int32_t> calls;
};

std::string SampleText() {
  const char* source = std::getenv("QN_TEST_SOURCE_DIR");
  std::ifstream in(std::string(source ? source : ".") + "/../../../samples/retail.json", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A list as "a|b|c", so that a mismatch reads.
std::string Joined(const QNStringList& list) {
  std::string out;
  for (const QNString& v : list) out += (out.empty() ? "" : "|") + v.str();
  return out;
}

class LOVService : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = QNTestTempDir("lov-service");
    fs::create_directories(dir_ / "settings");
    setenv("QN_CONFIG_DIR", (dir_ / "settings").c_str(), 1);
    unsetenv("QN_RETAIL_CONNECT");
    unsetenv("QN_UNIVERSE_PROFILE");
    // Order Date keeps a format of its own; Return Date has none, so the
    // universe's applies.
    nlohmann::json json = nlohmann::json::parse(SampleText());
    for (auto& object : json["objects"]) {
      if (object["id"] == kOrderDate) object["date_format"] = "dd/mm/yyyy";
      if (object["id"] == kReturnDate) object.erase("date_format");
    }
    json["profiles"]["sqlite"]["RDBMS"]["GENERAL"]["DATE_FORMAT"] = "mm/dd/yyyy";
    std::ofstream(dir_ / "retail.json", std::ios::binary) << json.dump();
    Sql("CREATE TABLE vals (v TEXT); INSERT INTO vals VALUES ('b'), ('a'), (NULL), ('c'), ('a');"
        "CREATE TABLE dates (d TEXT); INSERT INTO dates VALUES ('2024-03-05'), ('2023-12-31'), ('not a date');");
    auto maker = std::make_unique<TestMaker>();
    maker_ = maker.get();
    maker_->statement = "SELECT DISTINCT v FROM vals ORDER BY v";
    ASSERT_TRUE(QNRegisterUniverseService(dir_.string()).IsSuccess());
    ASSERT_TRUE(QNRegisterLOVService(std::move(maker)).IsSuccess());
  }
  void TearDown() override {
    QNUnregisterLOVService();
    QNUnregisterUniverseService();
    unsetenv("QN_CONFIG_DIR");
  }
  void Sql(const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir_ / "retail.sqlite").c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
  }
  // A provider of the object, got through the bus.
  QNLOVProvider* Get(int32_t objectId) {
    QNLOVMessage get(&owner_);
    get.SetGet();
    if (get.Send().IsFailure() || get.GetProvider() == nullptr) return nullptr;
    QNLOVProvider* p = get.GetProvider();
    EXPECT_TRUE(p->SetUniverseRef(QNUniverseRef("retail")).IsSuccess()) << p->GetLastError().str();
    EXPECT_TRUE(p->SetObject(objectId).IsSuccess()) << p->GetLastError().str();
    return p;
  }
  static QNSuccess Release(QNObject* provider) {
    QNLOVMessage release(nullptr);
    release.SetRelease(provider);
    return release.Send();
  }
  static QNStringList Choice(const QNLOVProvider& p) {
    QNStringList out;
    for (int32_t i = 0; i < p.GetValueCount(); ++i) out.Append(p.GetValue(i));
    return out;
  }

  fs::path dir_;
  TestMaker* maker_ = nullptr;
  QNBusClient owner_;
};

TEST_F(LOVService, HandsOutProvidersAndTakesBackOnlyItsOwn) {
  QNLOVMessage present(&owner_);
  present.SetIsPresent();
  EXPECT_TRUE(present.Send().IsSuccess());

  QNLOVMessage get(&owner_);
  get.SetGet();
  ASSERT_TRUE(get.Send().IsSuccess());
  QNLOVProvider* provider = get.GetProvider();
  ASSERT_NE(provider, nullptr);
  EXPECT_EQ(provider->GetOwner(), &owner_);
  EXPECT_EQ(QNLOVProvidersOut(), 1);

  QNBusClient stranger;
  EXPECT_EQ(Release(&stranger).Code(), kQNLOVNotHandedOut);
  EXPECT_EQ(Release(nullptr).Code(), kQNLOVNotHandedOut);
  QNLOVMessage release(&owner_);
  release.SetRelease(provider);
  EXPECT_TRUE(release.Send().IsSuccess());
  EXPECT_EQ(release.GetObject(), nullptr);
  EXPECT_EQ(QNLOVProvidersOut(), 0);
  // Given back already: only compared, never deleted twice.
  EXPECT_EQ(Release(provider).Code(), kQNLOVNotHandedOut);

  EXPECT_EQ(QNRegisterLOVService(std::make_unique<TestMaker>()).Code(), kQNBusDuplicate);
  EXPECT_EQ(QNRegisterLOVService(nullptr).Code(), kQNLOVNoMaker);
  // The service's end takes the providers still out.
  ASSERT_NE(Get(kChannel), nullptr);
  EXPECT_EQ(QNLOVProvidersOut(), 1);
  QNUnregisterLOVService();
  EXPECT_EQ(QNLOVProvidersOut(), 0);
  ASSERT_TRUE(QNRegisterLOVService(std::make_unique<TestMaker>()).IsSuccess());
}

TEST_F(LOVService, ValuesAreReadInTheStatementsOrderWithoutNullsUpToTheLimit) {
  auto* p = dynamic_cast<QNLOVProviderImpl*>(Get(kChannel));
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(p->ReadValues().IsSuccess()) << p->GetLastError().str();
  EXPECT_EQ(Joined(p->Values()), "a|b|c");
  EXPECT_FALSE(p->IsCut());
  EXPECT_EQ(maker_->calls, std::vector<int32_t>{kChannel});
  // Read once until a refresh.
  ASSERT_TRUE(p->ReadValues().IsSuccess());
  EXPECT_EQ(maker_->calls.size(), 1u);

  // The limit counts rows read: SQLite sorts the null row first.
  ASSERT_TRUE(QNRegisterySection(kQNLOVSettingsSection).SetNumber(kQNLOVMaxRowsKey, 3).IsSuccess());
  EXPECT_EQ(QNLOVMaxRows(), 3);
  ASSERT_TRUE(p->Refresh().IsSuccess()) << p->GetLastError().str();
  EXPECT_EQ(Joined(p->Values()), "a|b");
  EXPECT_TRUE(p->IsCut());

  ASSERT_TRUE(QNRegisterySection(kQNLOVSettingsSection).SetNumber(kQNLOVMaxRowsKey, 0).IsSuccess());
  EXPECT_EQ(QNLOVMaxRows(), kQNLOVDefaultMaxRows);
  Sql("INSERT INTO vals VALUES ('d')");
  ASSERT_TRUE(p->Refresh().IsSuccess());
  EXPECT_EQ(Joined(p->Values()), "a|b|c|d");
  EXPECT_TRUE(Release(p).IsSuccess());
}

TEST_F(LOVService, DatesComeInTheObjectsFormatElseInTheUniverses) {
  maker_->statement = "SELECT DISTINCT d FROM dates ORDER BY d";
  struct Case {
    int32_t object;
    QNStringList values;
  };
  const Case cases[] = {
      {kOrderDate, {"31/12/2023", "05/03/2024", "not a date"}},
      {kReturnDate, {"12/31/2023", "03/05/2024", "not a date"}},
      // Not a date object: the texts as they are.
      {kChannel, {"2023-12-31", "2024-03-05", "not a date"}},
  };
  for (const Case& c : cases) {
    auto* p = dynamic_cast<QNLOVProviderImpl*>(Get(c.object));
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(p->ReadValues().IsSuccess()) << p->GetLastError().str();
    EXPECT_EQ(Joined(p->Values()), Joined(c.values)) << c.object;
    EXPECT_TRUE(Release(p).IsSuccess());
  }
}

TEST_F(LOVService, TheUserChoosesInTheListWindow) {
  QNLOVProvider* p = Get(kChannel);
  ASSERT_NE(p, nullptr);
  using Step = QNDialogStep;
  QNUIScript script;
  // Single: the third value.
  script.RunDialog({Step::Select(kQNLOVControlList, 2), Step::Click(kQNControlOK)}, "Channel");
  // Multiple: a plain selection replaces the pre-selected value, an
  // extending one adds.
  script.RunDialog({Step::Select(kQNLOVControlList, 0), Step::Select(kQNLOVControlList, 1, true),
                    Step::Click(kQNControlOK)});
  // Cancelled: the choice stays.
  script.RunDialog({Step::Select(kQNLOVControlList, 2), Step::Click(kQNControlCancel)});
  // Single: a double click takes the value and closes.
  script.RunDialog({Step::Select(kQNLOVControlList, 1), Step::DoubleClick(kQNLOVControlList)});
  {
    QNUIScriptScope scope(script);
    EXPECT_EQ(p->Show(kQNLOVSingle), kQNLOVChosen);
    EXPECT_EQ(Joined(Choice(*p)), "c");
    EXPECT_EQ(p->Show(kQNLOVMultiple), kQNLOVChosen);
    EXPECT_EQ(Joined(Choice(*p)), "a|b");
    EXPECT_EQ(p->Show(kQNLOVMultiple), kQNLOVCancelled);
    EXPECT_EQ(Joined(Choice(*p)), "a|b");
    EXPECT_EQ(p->Show(kQNLOVSingle), kQNLOVChosen);
    EXPECT_EQ(Joined(Choice(*p)), "b");
  }
  EXPECT_TRUE(script.Errors().empty()) << script.Errors().front().str();
  EXPECT_EQ(script.Remaining(), 0);
  ASSERT_EQ(script.Shown().size(), 4u);
  EXPECT_NE(script.Shown()[0].title.Find("Channel"), QNString::npos) << script.Shown()[0].title.str();
  EXPECT_EQ(p->GetValue(1), "");
  EXPECT_EQ(p->GetValue(-1), "");
  EXPECT_TRUE(Release(p).IsSuccess());
}

TEST_F(LOVService, ValuesChosenBeforeStartSelectedAndOkNeedsAValue) {
  QNLOVProvider* p = Get(kChannel);
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(p->SetSelectedValues({"c", "not listed", "a"}).IsSuccess());
  EXPECT_EQ(Joined(Choice(*p)), "c|not listed|a");
  using Step = QNDialogStep;
  QNUIScript script;
  script.RunDialog({Step::Click(kQNControlOK)});  // keeps the listed ones
  script.RunDialog({Step::Click(kQNControlOK)});  // single: the first listed one
  {
    QNUIScriptScope scope(script);
    EXPECT_EQ(p->Show(kQNLOVMultiple), kQNLOVChosen);
    EXPECT_EQ(Joined(Choice(*p)), "a|c");
    EXPECT_EQ(p->Show(kQNLOVSingle), kQNLOVChosen);
    EXPECT_EQ(Joined(Choice(*p)), "a");
  }
  EXPECT_TRUE(script.Errors().empty()) << script.Errors().front().str();

  // Nothing selected: OK is disabled, so the press is a script error and
  // only Cancel ends the window.
  ASSERT_TRUE(p->SetSelectedValues({}).IsSuccess());
  QNUIScript none;
  none.RunDialog({Step::Click(kQNControlOK), Step::Click(kQNControlCancel)});
  {
    QNUIScriptScope scope(none);
    EXPECT_EQ(p->Show(kQNLOVSingle), kQNLOVCancelled);
  }
  EXPECT_EQ(none.Errors().size(), 1u);
  EXPECT_EQ(p->GetValueCount(), 0);
  EXPECT_TRUE(Release(p).IsSuccess());
}

// Batch mode and the headless default both end the list as cancelled.
TEST_F(LOVService, WithNobodyToAskTheListEndsCancelled) {
  QNLOVProvider* p = Get(kChannel);
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(p->SetSelectedValues({"b"}).IsSuccess());
  {
    QNBatchModeScope batch(true);
    EXPECT_EQ(p->Show(kQNLOVSingle), kQNLOVCancelled);
  }
  EXPECT_EQ(p->Show(kQNLOVMultiple), kQNLOVCancelled);
  EXPECT_EQ(Joined(Choice(*p)), "b");
  EXPECT_EQ(QNUI::WaitDepth(), 0);
  EXPECT_TRUE(Release(p).IsSuccess());
}

TEST_F(LOVService, FailuresSayWhyAndShowNothing) {
  QNLOVMessage get(&owner_);
  get.SetGet();
  ASSERT_TRUE(get.Send().IsSuccess());
  QNLOVProvider* p = get.GetProvider();
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->SetObject(kChannel).IsFailure());
  EXPECT_NE(p->GetLastError().Find("no universe"), QNString::npos) << p->GetLastError().str();
  EXPECT_TRUE(p->SetUniverseRef(QNUniverseRef("no-such-universe")).IsFailure());
  EXPECT_NE(p->GetLastError().Find("no-such-universe"), QNString::npos) << p->GetLastError().str();
  EXPECT_TRUE(p->SetUniverseRef(QNUniverseRef()).IsFailure());
  ASSERT_TRUE(p->SetUniverseRef(QNUniverseRef("retail")).IsSuccess());
  EXPECT_TRUE(p->SetObject(9999).IsFailure());
  EXPECT_TRUE(p->SetObject(1).IsFailure());  // a class, not an object
  ASSERT_TRUE(p->SetObject(kChannel).IsSuccess());

  QNUIScript script;
  QNUIScriptScope scope(script);
  EXPECT_EQ(p->Show(3), kQNLOVFailed);
  EXPECT_NE(p->GetLastError().Find("selection mode"), QNString::npos);
  maker_->failure = "no join connects the tables of Channel";
  EXPECT_EQ(p->Show(kQNLOVSingle), kQNLOVFailed);
  EXPECT_EQ(p->GetLastError(), "no join connects the tables of Channel");
  maker_->failure.clear();
  maker_->statement = "SELECT DISTINCT v FROM no_such_table";
  EXPECT_EQ(p->Show(kQNLOVSingle), kQNLOVFailed);
  EXPECT_NE(p->GetLastError().Find("no_such_table"), QNString::npos) << p->GetLastError().str();
  maker_->statement = "SELECT v, v FROM vals";
  EXPECT_EQ(p->Show(kQNLOVSingle), kQNLOVFailed);
  EXPECT_NE(p->GetLastError().Find("one column"), QNString::npos) << p->GetLastError().str();
  EXPECT_TRUE(script.Shown().empty());
  EXPECT_EQ(QNUI::WaitDepth(), 0);
  EXPECT_TRUE(Release(p).IsSuccess());
}

}  // namespace
