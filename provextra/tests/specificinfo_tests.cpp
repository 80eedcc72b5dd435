// Personal-data file descriptions: delimiters guessed from the file name's
// extension, the delimiter and format code tables, the file chooser answered
// by a script, copies and the stored form.
#include "provextra/specificinfo.h"

#include <gtest/gtest.h>

#include <vector>

#include "testkit/bytes.h"
#include "utilkit/batchmode.h"
#include "utilkit/regional_settings.h"
#include "viewkit/ui.h"

namespace {

// Checks the personal-data file description through its public interface, mostly with tables of
// cases run in a loop. The fixture pins the list separator to a semicolon, because both the
// delimiter guess and the delimiter codes depend on the regional settings, and resets them after
// each test. Outputs are preloaded with values the code under test would not write, so a case can
// also prove that something was left alone. The chooser tests replace the dialog with a script,
// which must be in scope before browsing starts.
class SpecificInfoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QNLocaleInfo info;
    info.listSeparator = ";";
    QNLocale::SetForTest(info);
  }
  void TearDown() override { QNLocale::Reset(); }
};

PDXSpecificInfo Make(int32_t type, const char* path, const char* delimiter = "") {
  PDXSpecificInfo p;
  p.SetFileType(type);
  p.SetPath(path);
  p.SetDelimiter(delimiter);
  return p;
}

// Built with a count of one because the delimiter is a single char constant, not a terminated
// string.
const QNString kBox(1, kQNBoxDelimiter);

}  // namespace

TEST_F(SpecificInfoTest, GuessDelimiterFromTheFileNamesExtension) {
  struct Case {
    int32_t type;
    const char* path;
    QNString delimiter;
    int32_t kind;
  } cases[] = {
      {1, "C:\\DATA\\SALES.prn", " ", 1},
      {1, "sales.Txt", "\t", 0},
      {1, "/data/sales.csv", ";", 2},
      {1, "/data/sales.ASC", kBox, 2},
      {1, "sales.dat", "#", 2},  // another extension keeps the delimiter
      {1, "/data.csv/sales", "#", 2},  // a dot in a folder name is no extension
      {1, "C:\\EXPORT.TXT\\readme", "#", 2},
      {1, "sales.txt.bak", "#", 2},
      {1, "sales.", "#", 2},
      {0, "sales.txt", "#", 7},  // other types change nothing
      {2, "sales.csv", "#", 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    PDXSpecificInfo p = Make(c.type, c.path, "#");
    // GuessDelimiter never writes 7 or "#", so finding both afterwards proves it returned early,
    // while "#" with kind 2 proves it ran and met an extension it does not list.
    p.SetDelimiterKind(7);
    p.GuessDelimiter();
    EXPECT_EQ(p.GetDelimiter(), c.delimiter);
    EXPECT_EQ(p.GetDelimiterKind(), c.kind);
  }
}

TEST_F(SpecificInfoTest, DelimiterCodes) {
  struct Case {
    const char* what;
    int32_t type;
    QNString delimiter;
    int32_t code;
    // A '?' in this column means the character must not have been written; only code 2 fills it
    // in.
    char character;
  } cases[] = {
      {"tab", 1, "\t", 0, '?'},
      {"list separator", 1, ";", 1, '?'},
      {"box character", 0, kBox, 3, '?'},
      {"another character", 1, "|", 2, '|'},
      {"first character of a longer one", 0, "||", 2, '|'},
      {"empty", 1, "", 4, '?'},
      {"Excel", 2, "\t", 4, '?'},
      {"dBASE", 4, "|", 4, '?'},
      {"unknown type", 9, "|", 4, '?'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The path plays no part in the delimiter code: the result depends on type, delimiter and list
    // separator alone, so one name serves all rows.
    PDXSpecificInfo p = Make(c.type, "x.txt");
    p.SetDelimiter(c.delimiter.view());
    int32_t code = -1;
    char character = '?';
    p.GetDelimiterCode(code, character);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(character, c.character);
  }

  // A list separator that is a tab answers 0: the tab is tested first.
  QNLocaleInfo tabbed;
  tabbed.listSeparator = "\t";
  // Replaces the fixture's semicolon for the rest of this test; TearDown restores the settings for
  // the next one.
  QNLocale::SetForTest(tabbed);
  int32_t code = -1;
  char character = '?';
  Make(1, "x.csv", "\t").GetDelimiterCode(code, character);
  EXPECT_EQ(code, 0);
}

TEST_F(SpecificInfoTest, FormatCodes) {
  struct Case {
    int32_t type;
    const char* path;
    // Rows expecting -5 are those where GetFormatCode must write nothing: an unknown type, or a
    // Lotus file whose extension is not one of the four listed. In "/lotus.wk1/a" the dot belongs
    // to the folder, so it does not count.
    int32_t code;
  } cases[] = {
      {0, "a.txt", 14},  {1, "a.csv", 14},       {2, "a.xls", 12},       {4, "a.dbf", 2},
      {3, "a.WKS", 15},  {3, "C:\\Q\\a.WK1", 16}, {3, "/q/a.wk3", 17},     {3, "a.WK4", 18},
      {3, "a.WK2", -5},  {3, "a.XLS", -5},        {3, "/lotus.wk1/a", -5}, {3, "a", -5},
      {7, "a.txt", -5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    int32_t code = -5;  // the caller's value stays when nothing applies
    Make(c.type, c.path).GetFormatCode(code);
    EXPECT_EQ(code, c.code);
  }
}

// The literal pins both the order and the separators. Each type contributes a description and a
// pattern, each followed by a bar, and one more bar closes the list, hence the double bar at the
// end.
TEST_F(SpecificInfoTest, FilterTextListsTheFileTypesInTypeOrder) {
  EXPECT_EQ(PDXSpecificInfo::FilterText(),
            "Text files (*.txt)|*.txt|"
            "Delimited text files (*.txt;*.csv;*.prn;*.asc)|*.txt;*.csv;*.prn;*.asc|"
            "Excel files (*.xls)|*.xls|"
            "Lotus 1-2-3 files (*.wks;*.wk1;*.wk3;*.wk4)|*.wks;*.wk1;*.wk3;*.wk4|"
            "dBASE files (*.dbf)|*.dbf||");
}

TEST_F(SpecificInfoTest, BrowseFileThroughTheChooser) {
  struct Case {
    const char* what;
    int32_t openFlag;
    bool confirm;
    const char* chosen;
    // Counted from 1 as the chooser does, so 4 must end up as type 3 and 5 as type 4. The 9 lies
    // beyond the five filters and must leave type 1 in place, although the path is still taken.
    int filterIndex;
    bool ok;
    const char* path;
    const char* fileName;
    int32_t type;
  } cases[] = {
      {"open, confirmed", 1, true, "/data/sales.wk3", 4, true, "/data/sales.wk3", "sales.wk3", 3},
      {"save, confirmed", 0, true, "/out/export.dbf", 5, true, "/out/export.dbf", "export.dbf", 4},
      {"open, cancelled", 1, false, "", 0, false, "/start/old.txt", "", 1},
      {"save, cancelled", 0, false, "", 0, false, "/start/old.txt", "", 1},
      {"filter index out of range keeps the type", 1, true, "/d/x.txt", 9, true, "/d/x.txt", "x.txt", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new script for each case keeps the counts of shown and remaining dialogs from carrying
    // over. It is declared before the scope that uses it, so it is destroyed after that scope.
    QNUIScript script;
    QNUIScriptScope scope(script);
    if (c.confirm) {
      script.ChooseFile(c.openFlag != 0, c.chosen, c.filterIndex);
    } else {
      script.CancelFile(c.openFlag != 0);
    }
    PDXSpecificInfo p = Make(1, "/start/old.txt");
    p.SetDialogTitle("Pick a file");
    EXPECT_EQ(p.BrowseFile(c.openFlag).IsSuccess(), c.ok);
    EXPECT_EQ(p.GetPath(), c.path);
    // Make sets only the path, and BrowseFile fills the file name after a confirmed choice, so
    // cancelled rows expect an empty name next to an unchanged path.
    EXPECT_EQ(p.GetFileName(), c.fileName);
    EXPECT_EQ(p.GetFileType(), c.type);

    EXPECT_TRUE(script.Errors().empty());
    EXPECT_EQ(script.Remaining(), 0);
    // Must stop the test on failure, since the next line indexes the first entry.
    ASSERT_EQ(script.Shown().size(), 1u);
    const QNFileRequest& request = script.Shown()[0].file;
    EXPECT_EQ(request.open, c.openFlag != 0);
    EXPECT_EQ(request.title, "Pick a file");
    EXPECT_EQ(request.initialPath, "/start/old.txt");
    EXPECT_EQ(request.filterIndex, 2) << "the current type's filter is preselected";
    EXPECT_EQ(request.filter, PDXSpecificInfo::FilterText());
    EXPECT_TRUE(request.defaultExtension.IsEmpty());
    if (request.open) {
      EXPECT_TRUE(request.mustExist);
    } else {
      EXPECT_TRUE(request.confirmOverwrite);
    }
  }
}

TEST_F(SpecificInfoTest, BrowseFileInBatchModeChangesNothing) {
  QNBatchModeScope batch(true);
  PDXSpecificInfo p = Make(2, "/start/a.xls");
  // No script is installed here: in batch mode the chooser has to come back unconfirmed by itself,
  // which BrowseFile turns into a failure.
  EXPECT_FALSE(p.BrowseFile(1));
  EXPECT_EQ(p.GetPath(), "/start/a.xls");
  EXPECT_EQ(p.GetFileType(), 2);
}

TEST_F(SpecificInfoTest, AssignmentKeepsTheTargetsFileNameAndTitle) {
  QNUIScript script;
  QNUIScriptScope scope(script);
  // The file name has no setter in use here, so a scripted choice gives the target one of its own.
  // Without it, the later check could not tell a kept name from one that was never set.
  script.ChooseFile(true, "/chosen/target.txt", 1);
  PDXSpecificInfo target = Make(0, "/x");
  target.SetDialogTitle("Target title");
  ASSERT_TRUE(target.BrowseFile(1));

  PDXSpecificInfo source = Make(1, "/src/source.csv", "|");
  source.SetDelimiterKind(2);
  source.SetSecondTypeValue(5);
  source.SetSetting(6);
  source.SetFirstText("first");
  source.SetSecondText("second");
  source.SetDialogTitle("Source title");
  // Each copied member of the source was given a value different from the target's, so a field
  // left out of the assignment shows up in the checks below.
  target = source;
  EXPECT_EQ(target.GetDelimiter(), "|");
  EXPECT_EQ(target.GetPath(), "/src/source.csv");
  EXPECT_EQ(target.GetFileType(), 1);
  EXPECT_EQ(target.GetDelimiterKind(), 2);
  EXPECT_EQ(target.GetSecondTypeValue(), 5);
  EXPECT_EQ(target.GetSetting(), 6);
  EXPECT_EQ(target.GetFirstText(), "first");
  EXPECT_EQ(target.GetSecondText(), "second");
  EXPECT_EQ(target.GetFileName(), "target.txt");
  EXPECT_EQ(target.GetDialogTitle(), "Target title");
}

TEST_F(SpecificInfoTest, StoredFormRoundTripsAndRefusesCorruptBytes) {
  PDXSpecificInfo source = Make(1, "/data/s.csv", ";");
  source.SetDelimiterKind(2);
  source.SetSecondTypeValue(5);
  source.SetSetting(3);
  source.SetFirstText("a");
  source.SetSecondText("bc");
  QNMemoryStream stream;
  ASSERT_TRUE(QNWriteSpecificInfo(stream, source));
  const auto bytes = stream.Bytes();
  // Expected bytes spelled out field by field, independently of the writer.
  QNTestBytes expected;
  expected
      .Text("/data/s.csv")  // path
      .I32(1)               // file type
      .I32(5)               // second type value
      .I32(2)               // delimiter kind
      .Text(";")            // delimiter
      .I32(3)               // setting
      .Text("a")            // first text
      .Text("bc");          // second text
  EXPECT_EQ(bytes, expected.Bytes());

  PDXSpecificInfo read;
  // The title is not part of the stored bytes; setting it first shows that a load leaves it alone.
  read.SetDialogTitle("mine");
  ASSERT_TRUE(QNReadSpecificInfo(stream, read));
  EXPECT_EQ(read.GetPath(), "/data/s.csv");
  EXPECT_EQ(read.GetDelimiter(), ";");
  EXPECT_EQ(read.GetSetting(), 3);
  EXPECT_EQ(read.GetSecondText(), "bc");
  EXPECT_EQ(read.GetDialogTitle(), "mine");

  // Tries every proper prefix, from no bytes at all up to one byte short. Each must fail, and the
  // target must keep its path and type, which holds because Restore assigns only after all reads
  // succeeded.
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    SCOPED_TRACE(cut);
    QNMemoryStream in(bytes.data(), cut);
    PDXSpecificInfo target = Make(4, "/keep.dbf");
    EXPECT_FALSE(QNReadSpecificInfo(in, target));
    EXPECT_EQ(target.GetPath(), "/keep.dbf");
    EXPECT_EQ(target.GetFileType(), 4);
  }

  QNMemoryStream objects;
  {
    // The inner block ends the storing archive's life before the loading archive is opened on the
    // same stream.
    QNArchive out(objects, QNArchive::Direction::Store);
    ASSERT_TRUE(QNWriteObject(out, source));
  }
  QNArchive in(objects, QNArchive::Direction::Load);
  std::unique_ptr<PDXSpecificInfo> byClass;
  ASSERT_TRUE(QNReadSpecificInfoObject(in, byClass));
  EXPECT_EQ(byClass->GetFirstText(), "a");
}

// Sets through one family of names and reads through both, so a pair that drifted apart into
// separate members would fail.
TEST_F(SpecificInfoTest, DocumentManagerNamesReachTheSameMembers) {
  PDXSpecificInfo p;
  p.SetFilePath("/x/y.dbf");
  p.SetType(4);
  p.SetTitle("T");
  EXPECT_EQ(p.GetPath(), "/x/y.dbf");
  EXPECT_EQ(p.GetFilePath(), "/x/y.dbf");
  EXPECT_EQ(p.GetFileType(), 4);
  EXPECT_EQ(p.GetType(), 4);
  EXPECT_EQ(p.GetDialogTitle(), "T");
}
