// The packet size the engine tells the driver: the rows of a pass, never
// more than the packet setting ("Fetch", "PacketRows", 1,000 when unset), so
// that a large row limit does not size the buffers. A driver that follows
// the told size fetches in those packets and the run's row counts are those
// of the limit, whatever the packet.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "fixture.h"
#include "settingslib/settings.h"
#include "testkit/temp_dir.h"
#include "utilkit/batchmode.h"

namespace {

constexpr int kTableRows = 250;

// A settings folder of the test's own for the life of the object.
class ScratchSettings {
 public:
  explicit ScratchSettings(const char* name) {
    if (const char* old = std::getenv("QN_CONFIG_DIR")) saved_ = old;
    setenv("QN_CONFIG_DIR", QNTestTempDir(name).c_str(), 1);
  }
  ~ScratchSettings() {
    if (saved_)
      setenv("QN_CONFIG_DIR", saved_->c_str(), 1);
    else
      unsetenv("QN_CONFIG_DIR");
  }
  ScratchSettings(const ScratchSettings&) = delete;
  ScratchSettings& operator=(const ScratchSettings&) = delete;

  // nullptr removes the value.
  static void SetPacketRows(const char* value) {
    QNRegisterySection fetch = QNPrf_GetRootSection().SubSection("Fetch");
    if (value) {
      ASSERT_TRUE(fetch.SetString("PacketRows", value).IsSuccess());
    } else if (fetch.Exists()) {
      ASSERT_TRUE(fetch.DeleteSection().IsSuccess());
    }
  }

 private:
  std::optional<std::string> saved_;
};

struct PacketCase {
  const char* what;
  const char* setting;  // nullptr: not set
  int passes;
  uint32_t maxRows;
  uint32_t told;  // the packet size the driver is told
};

}  // namespace

TEST(FetchPacketSize, TheSmallerOfTheRowsPerPassAndTheSetting) {
  QNBatchModeScope batch(true);
  ScratchSettings settings("fetch-packet-settings");
  const std::string file = NumberedRows("packets", kTableRows);
  const PacketCase cases[] = {
      {.what = "unset: the limit when smaller", .setting = nullptr, .passes = 1, .maxRows = 250, .told = 250},
      {.what = "unset: 1,000 below a large limit", .setting = nullptr, .passes = 1, .maxRows = 1000000, .told = 1000},
      {.what = "unset: a limit the middleware would refuse", .setting = nullptr, .passes = 1, .maxRows = 5000000,
       .told = 1000},
      {.what = "unset: no limit", .setting = nullptr, .passes = 1, .maxRows = 0, .told = 1000},
      {.what = "the setting below the limit", .setting = "40", .passes = 1, .maxRows = 250, .told = 40},
      {.what = "the limit below the setting", .setting = "40", .passes = 1, .maxRows = 30, .told = 30},
      {.what = "the setting without a limit", .setting = "40", .passes = 1, .maxRows = 0, .told = 40},
      // Two passes of 100 rows each: 100 per pass, then the setting.
      {.what = "the rows of one pass", .setting = "1000", .passes = 2, .maxRows = 100, .told = 100},
      {.what = "the setting below the rows of one pass", .setting = "60", .passes = 2, .maxRows = 100, .told = 60},
      {.what = "a setting above the middleware's bound", .setting = "2000000", .passes = 1, .maxRows = 3000000,
       .told = 1000000},
      {.what = "a setting that is no number", .setting = "many", .passes = 1, .maxRows = 5000, .told = 1000},
      {.what = "a setting of 0", .setting = "0", .passes = 1, .maxRows = 5000, .told = 1000},
      {.what = "a negative setting", .setting = "-5", .passes = 1, .maxRows = 5000, .told = 1000},
  };
  for (const PacketCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchSettings::SetPacketRows(c.setting);
    std::vector<std::vector<std::string>> passes(static_cast<size_t>(c.passes), {"SELECT id, name, price FROM t"});
    QNTestSqlAccess da("SQLite", file, passes, 7);
    da.FollowToldPacketSize(true);
    da.SetName("P");
    QNSpyOwner owner;
    ASSERT_TRUE(da.SetOwner(&owner).IsSuccess());
    ASSERT_TRUE(da.Execute(c.maxRows, 0).IsSuccess()) << da.lastError;
    EXPECT_EQ(da.toldPacketSize, c.told);

    // Packets of the told size, up to the end of every pass (a SQLite
    // run is read to its end), plus the fetch that finds no more rows.
    const int perPass = (kTableRows + static_cast<int>(c.told) - 1) / static_cast<int>(c.told) + 1;
    EXPECT_EQ(da.fetches, perPass * c.passes);

    // The rows stored are those of the limit, whatever the packet (a run
    // without a limit fetches everything and stores nothing).
    const bool limited = c.maxRows != 0 && c.maxRows < kTableRows;
    const uint32_t perSet = c.maxRows == 0 ? 0 : limited ? c.maxRows : kTableRows;
    uint32_t rows = 0;
    da.GetRowCount(rows);
    EXPECT_EQ(rows, perSet * static_cast<uint32_t>(c.passes));
    EXPECT_EQ(da.IsPartial(), limited ? 1 : 0);
    for (int p = 1; p <= c.passes; ++p) {
      const std::string name = "P#" + std::to_string(p);
      EXPECT_EQ(RowCountOf(owner, name.c_str()), static_cast<int64_t>(perSet)) << name;
    }
  }
}
