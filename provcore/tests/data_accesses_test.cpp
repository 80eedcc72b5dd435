// The data accesses of a data provider on the real bus path: "DA" messages
// through the agent libraries to rdblink and to a test "PFLINK", the "DAC"+n numbering (also after
// DeleteAllDAs and beside entries that failed to load), deletes the bus
// a type refuses, result names across data accesses, and the personal-file load.
#include <gtest/gtest.h>

#include <fstream>

#include "bus/codes.h"
#include "rdblink/sqldataaccess.h"
#include "support/run_fixture.h"

namespace {

using DataAccessTest = QNProviderRunTest;

TEST_F(DataAccessTest, NewDataAccessesFollowTheListAndReopenWhatWasSaved) {
  QNDataAccess* first = nullptr;
  std::shared_ptr<QNStorage> sub;
  ASSERT_TRUE(provider.CreateDA(first, dpStorage.get(), sub).IsSuccess());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(sub->Name(), "DAC1");
  EXPECT_EQ(provider.IsNewDA(), 1);
  ASSERT_EQ(probe->accessRecords.back().code, kQNMsgCreate);
  EXPECT_EQ(probe->accessRecords.back().dataAccessName, "#DP#1DAC1");
  ASSERT_TRUE(provider.SetUpDataAccess(first).IsSuccess());
  ASSERT_TRUE(provider.SaveDA(first, sub.get()).IsSuccess());
  EXPECT_TRUE(HasStream("DAC1", "RDBLINK"));

  // Deleting every data access keeps the sub-storages; the next one takes
  // "DAC1" again, where a reopened document will look for it, and loads
  // what was saved there.
  ASSERT_TRUE(provider.DeleteAllDAs().IsSuccess());
  EXPECT_TRUE(resource->DataAccesses().empty());
  EXPECT_EQ(probe->RecordsOf(kQNMsgDelete).back().typeKey, "RDBLINK");
  QNDataAccess* again = nullptr;
  ASSERT_TRUE(provider.CreateDA(again, dpStorage.get(), sub).IsSuccess());
  EXPECT_EQ(sub->Name(), "DAC1");
  EXPECT_EQ(provider.IsNewDA(), 0);
  EXPECT_EQ(probe->accessRecords.back().code, kQNMsgLoad);
  QNString sql;
  again->GetSQL(sql);
  EXPECT_EQ(sql, provider.sql);
  EXPECT_EQ(provider.GetDataAccessCounter(), 1);  // the highest n in use

  // A "DAC"+n that holds no stream is new ground: created, not loaded.
  std::shared_ptr<QNStorage> empty;
  ASSERT_TRUE(dpStorage->CreateStorage("DAC2", empty).IsSuccess());
  QNDataAccess* second = nullptr;
  ASSERT_TRUE(provider.CreateDA(second, dpStorage.get(), sub).IsSuccess());
  EXPECT_EQ(sub->Name(), "DAC2");
  EXPECT_EQ(provider.IsNewDA(), 1);
  EXPECT_EQ(probe->accessRecords.back().code, kQNMsgCreate);
  EXPECT_EQ(provider.GetDataAccessCounter(), 2);
}

TEST_F(DataAccessTest, AnEntryThatFailedToLoadKeepsItsNumber) {
  // What a document whose first data access could not be loaded looks like.
  resource->DataAccesses().push_back(QNDPDataAccessEntry{nullptr, QNString("#DP#1DAC1"), QNString("RDBLINK"), {}});
  QNDataAccess* access = nullptr;
  std::shared_ptr<QNStorage> sub;
  ASSERT_TRUE(provider.CreateDA(access, dpStorage.get(), sub).IsSuccess());
  EXPECT_EQ(sub->Name(), "DAC2");
  QNDataAccess* firstLoaded = nullptr;
  ASSERT_TRUE(provider.GetFirstDA(firstLoaded).IsSuccess());
  EXPECT_EQ(firstLoaded, access);
  // DeleteAllDAs empties the list, the empty entry too.
  ASSERT_TRUE(provider.DeleteAllDAs().IsSuccess());
  EXPECT_TRUE(resource->DataAccesses().empty());
  EXPECT_TRUE(provider.GetFirstDA(firstLoaded).IsFailure());
}

TEST_F(DataAccessTest, APlainProviderCreatesNothingButStillSavesAndDeletes) {
  QNDataProviderImpl plain;
  provider.SetResource(nullptr);
  delete resource;
  Attach(plain);

  // Its type key stays "DA", which plugaccess does not pass on.
  QNDataAccess* access = nullptr;
  std::shared_ptr<QNStorage> sub;
  EXPECT_TRUE(plain.CreateDA(access, dpStorage.get(), sub).IsFailure());
  EXPECT_EQ(access, nullptr);
  EXPECT_TRUE(resource->DataAccesses().empty());
  EXPECT_EQ(probe->accessRecords.back().typeKey, "DA");
  EXPECT_FALSE(probe->accessRecords.back().succeeded);

  // A data access of a named type is saved and deleted under its own type.
  ASSERT_TRUE(plain.CreateDAOfType(access, dpStorage.get(), sub, "RDBLINK").IsSuccess());
  ASSERT_TRUE(plain.SaveDA(access, sub.get()).IsSuccess());
  EXPECT_EQ(probe->RecordsOf(kQNMsgSave).back().typeKey, "RDBLINK");
  ASSERT_TRUE(plain.DeleteAllDAs().IsSuccess());
  EXPECT_EQ(probe->RecordsOf(kQNMsgDelete).back().typeKey, "RDBLINK");
  plain.SetResource(nullptr);
  delete resource;
  resource = nullptr;
}

TEST_F(DataAccessTest, DataAccessesTheirTypeWillNotDeleteAreDeletedAllTheSame) {
  // A plain provider names no type of its own, so each delete goes to the
  // data access's own type, "PFLINK", which refuses them.
  QNDataProviderImpl plain;
  provider.SetResource(nullptr);
  delete resource;
  Attach(plain);
  for (int i = 0; i < 2; ++i) {
    QNDataAccess* access = nullptr;
    std::shared_ptr<QNStorage> sub;
    ASSERT_TRUE(plain.CreateDAOfType(access, dpStorage.get(), sub, "PFLINK").IsSuccess());
  }
  ASSERT_EQ(probe->livePersonalFiles, 2);
  probe->refusedPersonalFileCode = kQNMsgDelete;
  EXPECT_TRUE(plain.DeleteAllDAs().IsFailure());
  const auto deletes = probe->RecordsOf(kQNMsgDelete);
  ASSERT_EQ(deletes.size(), 2u);  // one refusal does not stop the others
  for (const auto& d : deletes) {
    EXPECT_EQ(d.typeKey, "PFLINK");
    EXPECT_FALSE(d.succeeded);
  }
  EXPECT_EQ(probe->livePersonalFiles, 0);
  EXPECT_TRUE(resource->DataAccesses().empty());
  plain.SetResource(nullptr);
  delete resource;
  resource = nullptr;
}

TEST_F(DataAccessTest, ResultNamesAreIndexedAcrossDataAccesses) {
  std::vector<QNDataAccess*> accesses;
  for (uint32_t count : {1u, 2u}) {
    QNDataAccess* access = nullptr;
    std::shared_ptr<QNStorage> sub;
    ASSERT_TRUE(provider.CreateDAOfType(access, dpStorage.get(), sub, "PFLINK").IsSuccess());
    access->SetResultCount(count);
    // As a run leaves them: one name per result set.
    for (uint32_t i = 0; i < count; ++i)
      access->GetResultNames()->Append(QNString::Format("R%u.%u", static_cast<unsigned>(accesses.size()), i));
    accesses.push_back(access);
  }
  QNStringList names;
  ASSERT_TRUE(provider.GetResultNames(names).IsSuccess());
  EXPECT_EQ(names, (QNStringList{"R0.0", "R1.0", "R1.1"}));
  EXPECT_EQ(provider.GetResultCount(), 3);
  const struct {
    uint32_t index;
    const char* name;  // null: fails
  } cases[] = {{0, "R0.0"}, {1, "R1.0"}, {2, "R1.1"}, {3, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    QNString name("untouched");
    const QNSuccess s = provider.GetResultName(name, c.index);
    if (c.name) {
      ASSERT_TRUE(s.IsSuccess());
      EXPECT_EQ(name, c.name);
    } else {
      EXPECT_TRUE(s.IsFailure());
    }
  }
  // The last data access holding a name is the one found.
  accesses[0]->GetResultNames()->Append(QNString("R1.1"));
  QNDataAccess* found = nullptr;
  ASSERT_TRUE(resource->FindDAByResultName(QNString("R1.1"), found).IsSuccess());
  EXPECT_EQ(found, accesses[1]);
  EXPECT_TRUE(resource->FindDAByResultName(QNString("R9"), found).IsFailure());
}

TEST_F(DataAccessTest, APersonalFileIsReadThroughATemporaryDataAccessThatAloneGoes) {
  // A data access of the provider's own, which the load must leave alone.
  QNDataAccess* kept = nullptr;
  std::shared_ptr<QNStorage> sub;
  ASSERT_TRUE(provider.CreateDA(kept, dpStorage.get(), sub).IsSuccess());

  const std::string delimiter = "\xB3";
  const std::filesystem::path file = dir / "cities.asc";
  {
    std::ofstream out(file, std::ios::binary);
    out << "CITY" << delimiter << "SALES\n" << "Lyon" << delimiter << "12\n" << "Porto" << delimiter << "7\n";
  }
  std::shared_ptr<QNStorage> fileSub;
  QNDataAccess* real = nullptr;
  const int liveBefore = probe->livePersonalFiles;
  ASSERT_TRUE(provider.LoadFromFileDA(real, dpStorage.get(), fileSub, "RDBLINK", nullptr, &ldb,
                                      QNString(file.string()))
                  .IsSuccess());
  EXPECT_EQ(probe->livePersonalFiles, liveBefore);  // the temporary one is gone
  // What it was told before it went: delimited text with the 0xB3 delimiter, no query columns.
  const auto& told = probe->lastDeletedPersonalFile;
  EXPECT_EQ(told.descriptions, 1);
  EXPECT_EQ(told.path, file.string());
  EXPECT_EQ(told.fileType, 1);
  EXPECT_EQ(told.secondTypeValue, 0);
  EXPECT_EQ(told.delimiter, delimiter);
  EXPECT_EQ(told.columnHandOvers, 0);

  // The temporary data access had its "DAC"+n and its messages; the real one
  // took the same sub-storage and was saved there.
  const auto creates = probe->RecordsOf(kQNMsgCreate);
  ASSERT_EQ(creates.size(), 3u);
  EXPECT_EQ(creates[1].typeKey, "PFLINK");
  EXPECT_EQ(creates[1].storage, "DAC2");
  EXPECT_EQ(creates[2].typeKey, "RDBLINK");
  EXPECT_EQ(creates[2].storage, "DAC2");
  EXPECT_EQ(probe->RecordsOf(kQNMsgDelete).back().typeKey, "PFLINK");
  EXPECT_TRUE(HasStream("DAC2", "RDBLINK"));

  ASSERT_EQ(resource->DataAccesses().size(), 2u);
  EXPECT_EQ(resource->DataAccesses()[0].access, kept);
  EXPECT_EQ(resource->DataAccesses()[1].access, real);
  // The real data access names the result the temporary one read, whose
  // rows stay in the local database.
  EXPECT_EQ(real->GetResultCount(), 1u);
  QNString name;
  ASSERT_TRUE(real->GetResultName(name, 0).IsSuccess());
  EXPECT_EQ(name, "#DP#1DAC2#1");
  EXPECT_EQ(Rows("#DP#1DAC2#1"), (std::vector<std::string>{"Lyon|12", "Porto|7"}));
}

TEST_F(DataAccessTest, AFileThatCannotBeReadCreatesNoDataAccess) {
  QNDataAccess* real = nullptr;
  std::shared_ptr<QNStorage> sub;
  const QNSuccess missing = provider.LoadFromFileDA(real, dpStorage.get(), sub, "RDBLINK", nullptr, &ldb,
                                                    QNString((dir / "absent.asc").string()));
  EXPECT_TRUE(missing.IsFailure());
  EXPECT_EQ(real, nullptr);
  EXPECT_TRUE(resource->DataAccesses().empty());
  EXPECT_EQ(probe->livePersonalFiles, 0);
  EXPECT_TRUE(probe->RecordsOf(kQNMsgSave).empty());
}

}  // namespace
