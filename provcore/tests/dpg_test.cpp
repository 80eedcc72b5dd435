// The resource's "DPG" stream: the 2.0 byte layout, every older version,
// refused and cut streams, the data accesses it loads, the entries of data
// accesses that did not load, and saves that cannot be completed.
#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fake_services.h"
#include "fieldset/dpcolumn.h"
#include "groundlib/archive.h"
#include "old_dpg_writer.h"
#include "provcore/resource_impl.h"
#include "testkit/bytes.h"
#include "valuekit/variables.h"
#include "vaultlib/vault.h"

namespace {

// Each test gets a new document, and the count of living test data accesses starts at zero.
class DpgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QNTestDataAccess::live = 0;
    ASSERT_TRUE(QNVaultDocument::CreateNew(document_).IsSuccess());
    root_ = document_->Root();
  }

  // Runs after the test body has ended, so its local resources have already deleted the data
  // accesses they list. A count other than zero means a leak or a double delete.
  void TearDown() override { EXPECT_EQ(QNTestDataAccess::live, 0) << "a data access was left behind"; }

  // The bytes of "DPG" in the storage (empty when there is none).
  static std::vector<uint8_t> StreamBytes(QNStorage& storage) {
    std::shared_ptr<QNStream> stream;
    std::vector<uint8_t> bytes;
    if (storage.OpenStream(kQNDPGStreamName, stream).IsFailure()) return bytes;
    // EXPECT is used because ASSERT can only return from a void function.
    EXPECT_TRUE(stream->ReadAll(bytes).IsSuccess());
    (void)stream->Close();
    return bytes;
  }

  // Replaces the contents of an existing stream, which lets a test store many versions under one
  // name in turn. A failed ASSERT leaves only this helper, not the calling test.
  void PutStream(QNStorage& storage, std::string_view name, const std::vector<uint8_t>& bytes) {
    std::shared_ptr<QNStream> stream;
    bool created = false;
    ASSERT_TRUE(storage.OpenOrCreateStream(name, stream, &created).IsSuccess());
    ASSERT_TRUE(stream->ReplaceContents(bytes).IsSuccess());
    ASSERT_TRUE(stream->Close().IsSuccess());
  }

  // "DAC"+n with a stream in it, so that it exists.
  void PutSubStorage(std::string_view name, bool refuse = false) {
    std::shared_ptr<QNStorage> sub;
    ASSERT_TRUE(root_->CreateStorage(name, sub).IsSuccess());
    // The stream's name is the only difference between a sub-storage that the test service loads
    // and one that it refuses.
    PutStream(*sub, refuse ? "REFUSE" : "RDBLINK", {1, 2, 3});
  }

  std::unique_ptr<QNVaultDocument> document_;
  std::shared_ptr<QNStorage> root_;
};

std::string AsText(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A resource with every field set to a value of its own.
void FillResource(QNDPResourceImpl& r) {
  ASSERT_TRUE(r.SetName("#DP#1").IsSuccess());
  r.SetDisplayName("Sales");
  r.SetUserMaxRows(100);
  r.SetUniverseMaxRows(500);
  r.SetMaxDuration(30);
  // This flag, like modified, duplicate rows, retrieve data and refreshed below, gets the opposite
  // of its constructed value, so a flag lost on the way shows up as its default.
  r.SetPartial(0);
  QNDPAutoRefresh& s = r.Schedule();
  s.SetEditable(1);
  s.SetRefreshable(0);
  s.SetOn(1);
  s.SetMode(0);
  s.SetPeriod(3);
  s.SetUnit(1);
  s.SetExtraValue(4);
  s.SetDate(QNDate::FromYMD(2024, 3, 5));
  s.SetTime(QNTime::FromHMS(9, 5, 7));
  auto column = std::make_unique<QNDPColumn>();
  column->SetDataProviderName("#DP#1");
  (void)column->SetPosition(0);
  (void)column->SetLocalName("Q1.Country");
  (void)column->SetName("Country");
  (void)column->SetSecondName("Country");
  (void)column->SetTableName("Q1");
  column->SetObjectId(12);
  (void)column->SetNumber(3);
  (void)column->SetExtraValue(6);
  r.Columns().push_back(std::move(column));
  // The entry has no data access behind it, so a save has to take the result name and type key
  // from the stored texts.
  r.DataAccesses().push_back(QNDPDataAccessEntry{nullptr, "Q1", "RDBLINK", nullptr});
  r.History().push_back(QNDPHistoryEntry{"5/3/2024", "9:5:7", "10", "2"});
  r.SetModified(1);
  r.SetDuplicateRows(0);
  // The prompt is listed from the text before it is answered, which leaves one answered prompt for
  // the variables' part of the stream.
  ASSERT_TRUE(r.GetVariables()->ListPrompts("SELECT @variable('Year?')").IsSuccess());
  ASSERT_TRUE(r.GetVariables()->SetAnswer("Year?", {"2024"}).IsSuccess());
  r.SetUniverseName("eFashion");
  r.SetSourceName("src");
  r.SetTypeTexts("t1", "t2");
  r.SetRetrieveData(0);
  r.SetRefreshed(1);
}

TEST_F(DpgTest, Version20ByteLayout) {
  QNDPResourceImpl resource;
  FillResource(resource);
  ASSERT_TRUE(resource.Save(root_.get()).IsSuccess());

  // The expected bytes are built field by field without the resource's own writer, so a change to
  // the layout that reading and writing share still fails here. The order of the calls is the
  // order in the stream.
  QNTestBytes expected;
  expected.Text("V2.0").Text("provcore Format V2.0").F64(2.0);
  expected.Text("#DP#1").Text("Sales").I32(100).I32(500).I32(30).I32(0);
  // Schedule: mark, Editable, Refreshable, on, mode, period, unit, extra, date, time.
  expected.I32(0).I32(1).I32(0).I32(1).I32(0).I32(3).I32(1).I32(4)
      .I32(QNDate::FromYMD(2024, 3, 5).Days()).I32(9 * 3600 + 5 * 60 + 7);
  // One column.
  expected.I32(1)
      .Text("#DP#1").I32(0).Text("Q1.Country").Text("Country").Text("Country").Text("Q1")
      .I32(0).I32(0).I32(0).I32(5).I32(12).I32(3).I32(0)
      .Text("").I32(0).I32(0)
      .I32(-1).I32(0).I32(0).I32(6);
  // One data access, one history entry.
  expected.I32(1).Text("Q1").Text("RDBLINK");
  // A list is stored as its count followed by its entries; a history entry is four texts, with
  // date and time kept as text.
  expected.I32(1).Text("5/3/2024").Text("9:5:7").Text("10").Text("2");
  // Modified, duplicate rows, the variables (one answered prompt).
  expected.I32(1).I32(0);
  // The variables write their own tag and version inside the stream, so a change to their stored
  // form changes these bytes too.
  expected.I32(kQNVKStoredFormTag).I32(kQNVKStoredFormVersion).I32(1).Text("Year?").I32(1).Text("2024").I32(1).Text("");
  expected.Text("").Text("").I32(0).I32(0).I32(0).Text("").I32(0);  // unbound
  expected.Text("eFashion").Text("src").Text("t1").Text("t2").I32(0).I32(1);

  EXPECT_EQ(StreamBytes(*root_), expected.Bytes());
  // The column was put straight into the list and the id starts at -1, so the save itself must
  // have worked it out: highest number 3, plus 1.
  EXPECT_EQ(resource.GetNextColumnId(), 4);
}

TEST_F(DpgTest, Version20RoundTrip) {
  QNDPResourceImpl saved;
  FillResource(saved);
  ASSERT_TRUE(saved.Save(root_.get()).IsSuccess());

  // Loads into a new resource, so each value checked below comes from the stream or from a
  // default.
  QNDPResourceImpl loaded;
  ASSERT_TRUE(loaded.Load(root_.get()).IsSuccess());
  EXPECT_EQ(loaded.Name(), "#DP#1");
  EXPECT_EQ(loaded.GetDisplayName(), "Sales");
  EXPECT_EQ(loaded.GetUserMaxRows(), 100);
  EXPECT_EQ(loaded.GetUniverseMaxRows(), 500);
  EXPECT_EQ(loaded.GetMaxDuration(), 30);
  EXPECT_EQ(loaded.GetPartial(), 0);
  EXPECT_TRUE(loaded.Schedule() == saved.Schedule());
  ASSERT_EQ(loaded.Columns().size(), 1u);
  int32_t extra = 0;
  (void)loaded.Columns()[0]->GetExtraValue(extra);
  EXPECT_EQ(extra, 6);
  EXPECT_EQ(loaded.History(), saved.History());
  EXPECT_EQ(loaded.GetModified(), 1);
  EXPECT_EQ(loaded.GetDuplicateRows(), 0);
  QNString answer;
  ASSERT_TRUE(loaded.GetVariables()->GetAnswerText("Year?", answer).IsSuccess());
  EXPECT_EQ(answer, "2024");
  EXPECT_EQ(loaded.GetUniverseName(), "eFashion");
  EXPECT_EQ(loaded.GetSourceName(), "src");
  EXPECT_EQ(loaded.GetTypeText1(), "t1");
  EXPECT_EQ(loaded.GetTypeText2(), "t2");
  EXPECT_EQ(loaded.GetRetrieveData(), 0);
  EXPECT_EQ(loaded.GetRefreshed(), 1);
  EXPECT_EQ(loaded.GetNextColumnId(), 4);
  // No "DAC1" in the storage: the entry stays, without data access.
  ASSERT_EQ(loaded.DataAccesses().size(), 1u);
  EXPECT_EQ(loaded.DataAccesses()[0].access, nullptr);
  EXPECT_EQ(loaded.DataAccesses()[0].storedResultName, "Q1");
}

// What each stored version gives for the fields that changed between versions.
TEST_F(DpgTest, EveryOlderVersionIsRead) {
  // A row gives what is stored and what the resource must answer. In 1.0 a stored limit of 0 means
  // no limit and becomes INT_MAX; from 1.1 on, 0 stays 0. SQL text and connect string are in the
  // stream up to 1.1 and the type texts from 1.3. Retrieve data and the column's extra value are
  // read from 1.8 and the refreshed flag from 1.9; before that they give 1, 0 and 1.
  struct Case {
    double version;
    int32_t userMaxRowsStored;
    int32_t userMaxRows;
    bool sqlAndConnectInStream;
    bool typeTexts;
    int32_t retrieveData;
    int32_t refreshed;
    int32_t extraValue;
  };
  const Case cases[] = {
      {1.0, 0, INT_MAX, true, false, 1, 1, 0},
      {1.0, 250, 250, true, false, 1, 1, 0},
      {1.1, 0, 0, true, false, 1, 1, 0},
      {1.2, 0, 0, false, false, 1, 1, 0},
      {1.3, 40, 40, false, true, 1, 1, 0},
      {1.5, 40, 40, false, true, 1, 1, 0},
      {1.7, 40, 40, false, true, 1, 1, 0},
      {1.8, 40, 40, false, true, 0, 1, 9},
      {1.9, 40, 40, false, true, 0, 0, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "version " << c.version << " limit " << c.userMaxRowsStored);
    QNTestOldDpg old;
    old.version = c.version;
    old.userMaxRows = c.userMaxRowsStored;
    // The extra value 9 is set for each version, but only those that store it give it back. The
    // highest column number, 7, leads to the next id 8 expected below.
    old.columns = {{"Q1", "Q1.City", "City", 3, 9}, {"Q1", "Q1.Region", "Region", 7, 9}};
    old.history = {{"2/1/2020", "8:0:0", "12", "1"}, {"1/1/2020", "7:0:0", "11", "3"}};
    PutStream(*root_, kQNDPGStreamName, QNTestWriteOldDpg(old));

    QNDPResourceImpl r;
    ASSERT_TRUE(r.Load(root_.get()).IsSuccess());
    EXPECT_EQ(r.GetUserMaxRows(), c.userMaxRows);
    EXPECT_EQ(r.GetMaxDuration(), 30);
    EXPECT_EQ(r.GetSourceName(), "source");
    EXPECT_EQ(r.GetSQLText(), c.sqlAndConnectInStream ? "SELECT 1" : "");
    EXPECT_EQ(r.GetConnectString(), c.sqlAndConnectInStream ? "pwd=secret" : "");
    EXPECT_EQ(r.GetTypeText1(), c.typeTexts ? "first" : "");
    EXPECT_EQ(r.GetTypeText2(), c.typeTexts ? "second" : "");
    EXPECT_EQ(r.GetRetrieveData(), c.retrieveData);
    // A stream older than 1.9 loads as refreshed, although a new resource starts with 0.
    EXPECT_EQ(r.GetRefreshed(), c.refreshed);
    EXPECT_EQ(r.GetUniverseName(), "eFashion");
    ASSERT_EQ(r.Columns().size(), 2u);
    // Starts at -1, which no row expects, so a getter that writes nothing is noticed.
    int32_t extra = -1;
    (void)r.Columns()[1]->GetExtraValue(extra);
    EXPECT_EQ(extra, c.extraValue);
    EXPECT_EQ(r.History(), old.history);  // stored order: newest first
    EXPECT_EQ(r.GetNextColumnId(), 8);
  }
}

TEST_F(DpgTest, RefusedStreamsLeaveTheResourceAsConstructed) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    uint16_t code;
  };
  QNTestOldDpg newer;
  newer.version = 2.1;
  QNTestBytes otherFormat;
  // Version text and number match the current format and only the format text differs, so the
  // refusal must come from comparing that text.
  otherFormat.Text("V2.0").Text("RDBLINK Format V2.0").F64(2.0).I32(0);
  const Case cases[] = {
      {"newer version", QNTestWriteOldDpg(newer), kQNArchiveNewerVersion},
      {"other format", otherFormat.Bytes(), kQNArchiveWrongFormat},
      {"empty stream", {}, kQNArchiveTruncated},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PutStream(*root_, kQNDPGStreamName, c.bytes);
    QNDPResourceImpl r;
    const QNSuccess status = r.Load(root_.get());
    EXPECT_TRUE(status.IsFailure());
    EXPECT_EQ(status.Code(), c.code);
    // The name, row limit, refreshed flag and next id still have their constructed values, so a
    // refused load has put nothing of the stream into the resource.
    EXPECT_TRUE(r.Name().IsEmpty());
    EXPECT_EQ(r.GetUserMaxRows(), INT_MAX);
    EXPECT_EQ(r.GetRefreshed(), 0);
    EXPECT_EQ(r.GetNextColumnId(), -1);
  }
}

TEST_F(DpgTest, MissingStreamFails) {
  QNDPResourceImpl r;
  EXPECT_TRUE(r.Load(root_.get()).IsFailure());
  EXPECT_TRUE(r.Load(nullptr).IsFailure());
  // Even the versions without this flag set it to 1 on a good load; a failed load must leave it at
  // 0.
  EXPECT_EQ(r.GetRefreshed(), 0);
}

// Every cut of a valid stream fails cleanly, and no data access is left
// loaded for a stream that is not whole.
TEST_F(DpgTest, CutStreamsFailWithoutLoadingDataAccesses) {
  QNTestDAService service;
  // "DAC1" exists, so a load that opened data accesses while still reading the stream would reach
  // the service and be recorded.
  PutSubStorage("DAC1");
  QNDPResourceImpl saved;
  FillResource(saved);
  ASSERT_TRUE(saved.Save(root_.get()).IsSuccess());
  const std::vector<uint8_t> whole = StreamBytes(*root_);
  // Each length from 0 to one byte short of the whole is tried. The data access list lies before
  // the history and the variables, so many cuts leave that list complete; the load must still read
  // to the end before it opens anything.
  for (size_t n = 0; n < whole.size(); ++n) {
    PutStream(*root_, kQNDPGStreamName, std::vector<uint8_t>(whole.begin(), whole.begin() + n));
    QNDPResourceImpl r;
    ASSERT_TRUE(r.Load(root_.get()).IsFailure()) << "cut at " << n;
    EXPECT_TRUE(r.DataAccesses().empty());
  }
  EXPECT_TRUE(service.loads.empty());
  EXPECT_EQ(QNTestDataAccess::live, 0);
}

TEST_F(DpgTest, LoadsTheListedDataAccessesAndKeepsTheOthersInPlace) {
  QNTestDAService service;
  service.connectStringOfNext = "user=u";
  PutSubStorage("DAC1");
  PutSubStorage("DAC3", /*refuse=*/true);  // "DAC2" is missing, "DAC3" refuses to load
  QNTestOldDpg old;
  old.version = 2.0;
  old.userMaxRows = 77;
  // The entry at position k belongs to the sub-storage "DAC" + (k + 1), so Q3 goes with "DAC3"
  // whatever happens to Q2.
  old.dataAccesses = {{"Q1", "RDBLINK"}, {"Q2", "RDBLINK"}, {"Q3", "PFLINK"}};
  old.history = {{"2/1/2020", "8:0:0", "12", "1"}};
  PutStream(*root_, kQNDPGStreamName, QNTestWriteOldDpg(old));

  QNDPResourceImpl r;
  ASSERT_TRUE(r.Load(root_.get()).IsSuccess());
  // The service is asked only for sub-storages that exist: Q2 never reaches it, while Q3 does and
  // is refused. Neither makes the load of the resource fail.
  ASSERT_EQ(service.loads.size(), 2u);
  EXPECT_EQ(service.loads[0].subStorage, "DAC1");
  EXPECT_EQ(service.loads[0].typeKey, "RDBLINK");
  EXPECT_EQ(service.loads[0].name, "Q1");
  EXPECT_EQ(service.loads[1].subStorage, "DAC3");
  EXPECT_EQ(service.loads[1].typeKey, "PFLINK");

  ASSERT_EQ(r.DataAccesses().size(), 3u);
  QNDataAccess* first = r.DataAccesses()[0].access;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(r.DataAccesses()[1].access, nullptr);
  EXPECT_EQ(r.DataAccesses()[2].access, nullptr);
  EXPECT_EQ(r.DataAccesses()[2].storedResultName, "Q3");
  uint32_t count = 0;
  // Counts the loaded data accesses only, 1 here, while the list keeps all 3 entries.
  ASSERT_TRUE(r.GetDACount(count).IsSuccess());
  EXPECT_EQ(count, 1u);
  uint32_t rows = 0;
  first->GetMaxRows(rows);
  // The resource hands its row limit and longest duration on to each data access it loads.
  EXPECT_EQ(rows, 77u);
  uint32_t seconds = 0;
  first->GetMaxTime(seconds);
  EXPECT_EQ(seconds, 30u);
  // A 2.0 stream holds neither SQL text nor connect string, so both answers come from the loaded
  // data access.
  EXPECT_EQ(r.GetSQLText(), "SELECT * FROM Q1");
  EXPECT_EQ(r.GetConnectString(), "user=u");
  EXPECT_EQ(r.History(), old.history);

  // The entries that did not load are written back in their places.
  ASSERT_TRUE(r.Save(root_.get()).IsSuccess());
  QNDPResourceImpl again;
  ASSERT_TRUE(again.Load(root_.get()).IsSuccess());
  ASSERT_EQ(again.DataAccesses().size(), 3u);
  EXPECT_NE(again.DataAccesses()[0].access, nullptr);
  EXPECT_EQ(again.DataAccesses()[1].storedResultName, "Q2");
  EXPECT_EQ(again.DataAccesses()[1].storedTypeKey, "RDBLINK");
  EXPECT_EQ(again.DataAccesses()[2].storedResultName, "Q3");
  EXPECT_EQ(again.DataAccesses()[2].storedTypeKey, "PFLINK");
}

TEST_F(DpgTest, LoadRefusesAResourceThatListsDataAccesses) {
  QNDPResourceImpl saved;
  FillResource(saved);
  ASSERT_TRUE(saved.Save(root_.get()).IsSuccess());
  QNDPResourceImpl r;
  // Made with a plain new because the resource deletes the data accesses it still lists when it
  // goes; the fixture's count checks that.
  auto* access = new QNTestDataAccess(nullptr, nullptr);
  r.AppendDA(access);
  const QNSuccess status = r.Load(root_.get());
  EXPECT_TRUE(status.IsFailure());
  // Loading over a filled list is refused before the list is touched, so the entry and its data
  // access stay as they were.
  EXPECT_EQ(status.Code(), kQNDPResourceInUse);
  ASSERT_EQ(r.DataAccesses().size(), 1u);
  EXPECT_EQ(r.DataAccesses()[0].access, access);  // deleted with the resource
}

TEST_F(DpgTest, OldConnectStringStaysInMemoryUntilTheNextSave) {
  QNTestOldDpg old;
  // 1.1 is the last version whose stream carries the connect string.
  old.version = 1.1;
  old.connectString = "DSN=x;PWD=topsecret";
  PutStream(*root_, kQNDPGStreamName, QNTestWriteOldDpg(old));
  QNDPResourceImpl r;
  ASSERT_TRUE(r.Load(root_.get()).IsSuccess());
  EXPECT_EQ(r.GetConnectString(), "DSN=x;PWD=topsecret");

  ASSERT_TRUE(r.Save(root_.get()).IsSuccess());
  // A save writes the 2.0 layout, which has no place for the connect string, and also clears the
  // copy in memory. The next line searches the raw bytes, so the text would be found in whichever
  // field it had been written.
  EXPECT_TRUE(r.GetConnectString().IsEmpty());
  EXPECT_EQ(AsText(StreamBytes(*root_)).find("topsecret"), std::string::npos);
}

TEST_F(DpgTest, SaveThatCannotCompleteKeepsThePreviousStream) {
  QNVaultOptions options;
  // The first save fits into 4096 bytes; the source name of 8192 characters set later cannot.
  options.limits.maxTotalBytes = 4096;
  std::unique_ptr<QNVaultDocument> small;
  ASSERT_TRUE(QNVaultDocument::CreateNew(small, options).IsSuccess());
  std::shared_ptr<QNStorage> root = small->Root();

  QNDPResourceImpl r;
  FillResource(r);
  ASSERT_TRUE(r.Save(root.get()).IsSuccess());
  const std::vector<uint8_t> before = StreamBytes(*root);

  // Too large for the document: refused whole.
  r.SetSourceName(QNString(std::string(8192, 'x')));
  EXPECT_TRUE(r.Save(root.get()).IsFailure());
  // A save that fails for lack of room must not have shortened or partly overwritten the old
  // stream.
  EXPECT_EQ(StreamBytes(*root), before);
}

TEST_F(DpgTest, SaveAnswersTheDataAccessesFailureAndKeepsThePreviousStream) {
  QNDPResourceImpl r;
  FillResource(r);
  ASSERT_TRUE(r.Save(root_.get()).IsSuccess());
  const std::vector<uint8_t> before = StreamBytes(*root_);

  auto* access = new QNTestDataAccess(nullptr, nullptr);
  // The save asks each data access for its result names. This one refuses, and its own code must
  // reach the caller unchanged while the old stream stays as it was.
  access->refuseResultNames = true;
  r.AppendDA(access);
  const QNSuccess status = r.Save(root_.get());
  EXPECT_TRUE(status.IsFailure());
  EXPECT_EQ(status.Code(), QNTestDataAccess::kRefusedCode);
  EXPECT_EQ(StreamBytes(*root_), before);
}

TEST_F(DpgTest, SaveWithoutStorageFails) {
  QNDPResourceImpl r;
  EXPECT_TRUE(r.Save(nullptr).IsFailure());
}

TEST(ResourceNextColumnId, HighestNumberPlusOne) {
  struct Case {
    std::vector<int32_t> numbers;
    // The id has 16 bits while the column numbers have 32, so the sum is cut to its low half:
    // 65535 + 1 = 65536 leaves 0. For INT_MAX the addition must not overflow a signed 32-bit
    // number.
    int16_t expected;
  };
  const Case cases[] = {
      {{3, 7, -1}, 8},
      {{}, 1},
      {{-4, -1}, 1},     // the largest number starts from 0
      {{0}, 1},
      {{32766}, 32767},
      {{65535}, 0},      // 65536: its low 16 bits
      {{INT_MAX}, 0},    // 2^31, low 16 bits 0
  };
  for (const Case& c : cases) {
    QNDPResourceImpl r;
    for (int32_t n : c.numbers) {
      auto column = std::make_unique<QNDPColumn>();
      (void)column->SetNumber(n);
      r.Columns().push_back(std::move(column));
    }
    // Called directly, since the columns were put into the list without passing through a load or
    // a save.
    r.RecomputeNextColumnId();
    // An empty list has no first element to print, so 0 is shown instead.
    EXPECT_EQ(r.GetNextColumnId(), c.expected) << "first number " << (c.numbers.empty() ? 0 : c.numbers[0]);
  }
}

TEST(ResourceDefaults, AsConstructed) {
  QNDPResourceImpl r;
  // INT_MAX stands for no row limit, the same value that a 1.0 stream with a stored 0 gives.
  EXPECT_EQ(r.GetUserMaxRows(), INT_MAX);
  EXPECT_EQ(r.GetUniverseMaxRows(), INT_MAX);
  EXPECT_EQ(r.GetMaxDuration(), 0);
  EXPECT_EQ(r.GetPartial(), 1);
  EXPECT_EQ(r.GetDuplicateRows(), 1);
  EXPECT_EQ(r.GetRetrieveData(), 1);
  EXPECT_EQ(r.GetRefreshed(), 0);
  EXPECT_EQ(r.GetModified(), 0);
  // -1 means not worked out yet: an empty column list would give 1.
  EXPECT_EQ(r.GetNextColumnId(), -1);
  EXPECT_NE(r.GetVariables(), nullptr);
  int32_t v = -1;
  r.Schedule().GetEditable(v);
  EXPECT_EQ(v, 1);
  r.Schedule().GetRefreshable(v);
  EXPECT_EQ(v, 1);
  r.Schedule().GetOn(v);
  EXPECT_EQ(v, 0);
  r.Schedule().GetMode(v);
  EXPECT_EQ(v, 1);
  r.Schedule().GetPeriod(v);
  EXPECT_EQ(v, 0);
  r.Schedule().GetUnit(v);
  EXPECT_EQ(v, 2);
  r.Schedule().GetExtraValue(v);
  EXPECT_EQ(v, 0);
  QNDate date;
  r.Schedule().GetDate(date);
  // A new schedule starts on the current day, so the expected date is taken at run time.
  EXPECT_EQ(date, QNDate::Today());
}

TEST(ResourceLists, RemoveAndClearLeaveTheDataAccessesAlive) {
  // This test does not use the fixture, so it resets the shared count itself.
  QNTestDataAccess::live = 0;
  // The test owns both data accesses here, unlike those handed over with a plain new. The resource
  // must have dropped both from its list before the block ends, or its destructor would delete
  // them a second time.
  auto first = std::make_unique<QNTestDataAccess>(nullptr, nullptr);
  auto second = std::make_unique<QNTestDataAccess>(nullptr, nullptr);
  {
    QNDPResourceImpl r;
    r.AppendDA(first.get());
    r.AppendDA(second.get());
    EXPECT_TRUE(r.RemoveDA(first.get()).IsSuccess());
    EXPECT_TRUE(r.RemoveDA(first.get()).IsSuccess());  // absent: still success
    ASSERT_EQ(r.DataAccesses().size(), 1u);
    EXPECT_EQ(r.DataAccesses()[0].access, second.get());
    EXPECT_TRUE(r.ClearDAs().IsSuccess());
    EXPECT_TRUE(r.DataAccesses().empty());
  }
  // The resource is gone and both are still alive, so removing and clearing only take entries off
  // the list.
  EXPECT_EQ(QNTestDataAccess::live, 2);
}

}  // namespace
