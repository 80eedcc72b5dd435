/*
 * Builds the bytes of an old-version stream in memory: a header, then the fields of the given
 * record in one fixed order. Each list goes out as its count followed by its entries, and a
 * column's entry comes from a helper that needs the version too. The order of the writes and the
 * version gates together are the format, so moving one line shifts the fields after it.
 */
#include "old_dpg_writer.h"

#include <cstdio>

#include "groundlib/archive.h"
#include "groundlib/bytestream.h"
#include "reloadtimer/autorefresh.h"
#include "valuekit/variables.h"

namespace {

// Whole thousandths let the gates compare integers, with 1.2 standing at 1200, instead of doubles
// that cannot hold such a version exactly.
int32_t Thousandths(double version) { return QNVersionThousandths(version); }

void WriteColumn(QNArchive& ar, const QNTestOldColumn& c, double version) {
  ar.WriteString("#DP#1");     // data-provider name
  ar.WriteLong(0);             // position
  ar.WriteString(c.localName);
  ar.WriteString(c.name);
  ar.WriteString(c.name);      // second name
  ar.WriteString(c.table);
  ar.WriteLong(0);             // spare value
  ar.WriteLong(0);             // kind code
  ar.WriteLong(0);             // qualification
  ar.WriteLong(5);             // type code
  ar.WriteLong(-1);            // universe object id
  ar.WriteLong(c.number);
  ar.WriteLong(0);             // hidden flag
  ar.WriteString("");          // universe reference: text, two values
  ar.WriteLong(0);
  ar.WriteLong(0);
  ar.WriteLong(-1);            // sort position
  ar.WriteLong(0);             // descending
  ar.WriteLong(0);             // no links
  // Strictly above 1700: a 1.7 column ends with its link count, a 1.8 column carries one more
  // value.
  if (Thousandths(version) > 1700) ar.WriteLong(c.extraValue);
}

}  // namespace

std::vector<uint8_t> QNTestWriteOldDpg(const QNTestOldDpg& dpg) {
  char text[32];
  std::snprintf(text, sizeof text, "V%.1f", dpg.version);
  QNMemoryStream out;
  QNArchive ar(out, QNArchive::Direction::Store);
  ar.WriteHeader(QNFormatHeader{QNString(text), QNString(std::string("provcore Format ") + text), dpg.version});
  const int32_t v = Thousandths(dpg.version);
  ar.WriteString(dpg.name);
  ar.WriteString(dpg.displayName);
  ar.WriteLong(dpg.userMaxRows);
  ar.WriteLong(dpg.universeMaxRows);
  ar.WriteLong(dpg.maxDuration);
  ar.WriteLong(dpg.partial);
  // The schedule writes its own stored form through Save, so this part of the stream follows that
  // class and not the code here.
  QNDPAutoRefresh schedule;
  schedule.SetOn(1);
  schedule.SetPeriod(3);
  (void)schedule.Save(ar);
  ar.WriteLong(static_cast<int32_t>(dpg.columns.size()));
  for (const QNTestOldColumn& c : dpg.columns) WriteColumn(ar, c, dpg.version);
  ar.WriteLong(static_cast<int32_t>(dpg.dataAccesses.size()));
  for (const auto& [result, type] : dpg.dataAccesses) {
    ar.WriteString(result);
    ar.WriteString(type);
  }
  ar.WriteLong(static_cast<int32_t>(dpg.history.size()));
  for (const QNDPHistoryEntry& e : dpg.history) {
    ar.WriteString(e.date.view());
    ar.WriteString(e.time.view());
    ar.WriteString(e.rows.view());
    ar.WriteString(e.seconds.view());
  }
  ar.WriteLong(dpg.modified);
  ar.WriteLong(dpg.duplicateRows);
  ar.WriteLong(0);  // no prompts, in the variables' first stored form (no version tag)
  ar.WriteString(dpg.universeName);
  // Version 1.1 gives 1100 and puts the source name between the SQL text and the connect string;
  // from 1.2 on it stands alone.
  if (v < 1200) {
    ar.WriteString(dpg.sqlText);
    ar.WriteString(dpg.sourceName);
    ar.WriteString(dpg.connectString);
  } else {
    ar.WriteString(dpg.sourceName);
  }
  if (v >= 1300) {
    ar.WriteString(dpg.typeText1);
    ar.WriteString(dpg.typeText2);
  }
  // The tail grows with the version: 1.7 writes neither value, 1.8 only the first, 1.9 both.
  if (v >= 1800) ar.WriteLong(dpg.retrieveData);
  if (v >= 1900) ar.WriteLong(dpg.refreshed);
  return out.TakeBytes();
}
