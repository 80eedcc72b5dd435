// Tests of registry sections over the INI file: round trips, case handling,
// deletion, refusals, atomic replacement and the platform settings.
#include "settingslib/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "groundlib/cipher.h"
#include "groundlib/module.h"

namespace {

namespace fs = std::filesystem;

// Runs the settings calls against a real file in a fresh temporary folder for each test. SetUp
// points QN_CONFIG_DIR into that folder, and sections are built inside the tests, after it,
// because a section fixes its file path when constructed. Tests write through the section calls
// and read back both through them and as raw bytes with FileText; WriteFile plants a file written
// by hand. Environment variables and groundlib's settings belong to the whole process, so tests
// that change them affect what later code sees.
class SettingsTest : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name into its argument, so this must be an array and not a pointer
    // to a literal.
    char pattern[] = "/tmp/qn_settings_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    dir_ = root_ + "/config";  // not there yet: the first write creates it
    setenv("QN_CONFIG_DIR", dir_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("QN_CONFIG_DIR");
    fs::remove_all(root_);
  }
  std::string FileText() const {
    // Binary mode keeps line ends as they are in the file, so the tests can compare them exactly.
    std::ifstream in(dir_ + "/qn.ini", std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void WriteFile(const std::string& text) const {
    // The folder is made here because SetUp leaves it out.
    fs::create_directories(dir_);
    // The stream is a temporary, closed at the end of the statement, so the text is in the file
    // before the test goes on.
    std::ofstream(dir_ + "/qn.ini", std::ios::binary) << text;
  }
  std::string root_, dir_;
};

// Each step removes the variable that ranks higher, so the next one comes into force; this works
// because the folder is looked up on every call.
TEST_F(SettingsTest, FileLivesInTheConfiguredFolder) {
  EXPECT_EQ(QNSettingsDirectory(), dir_);
  EXPECT_EQ(QNSettingsFilePath(), dir_ + "/qn.ini");
  unsetenv("QN_CONFIG_DIR");
  setenv("XDG_CONFIG_HOME", "/xdg/home", 1);
  EXPECT_EQ(QNSettingsDirectory(), "/xdg/home/qn");
  unsetenv("XDG_CONFIG_HOME");
  setenv("HOME", "/home/someone", 1);
  EXPECT_EQ(QNSettingsDirectory(), "/home/someone/.config/qn");
}

TEST_F(SettingsTest, StringsAndNumbersRoundTripInSections) {
  QNRegisterySection appl = QNPrf_GetApplSection();
  ASSERT_TRUE(appl.SetString("ExeName", "qnhost").IsSuccess());
  QNRegisterySection superv = QNPrf_GetRootSection().SubSection(lpSupervApplSection);
  ASSERT_TRUE(superv.SetString("CustomizedSP", "exec sp_hook %s").IsSuccess());
  ASSERT_TRUE(appl.SetNumber("Help Bar", 1).IsSuccess());
  ASSERT_TRUE(appl.SetNumber("Offset", -42).IsSuccess());
  // Stored between quotes; without them Parse would trim the blanks away.
  ASSERT_TRUE(appl.SetString("Padded", "  two blanks  ").IsSuccess());
  // Stored as ""already"" with a second pair around it, of which Decode removes one.
  ASSERT_TRUE(appl.SetString("Quoted", "\"already\"").IsSuccess());
  ASSERT_TRUE(appl.SetString("Empty", "").IsSuccess());

  // Neither mode has group or other bits, so a usual umask such as 022 does not change what is
  // expected here.
  EXPECT_EQ(fs::status(dir_).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(fs::status(dir_ + "/qn.ini").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);

  struct Case {
    const char* key;
    const char* value;
  };
  const Case cases[] = {
      {.key = "ExeName", .value = "qnhost"},     {.key = "exename", .value = "qnhost"},
      {.key = "Help Bar", .value = "1"},         {.key = "Padded", .value = "  two blanks  "},
      {.key = "Quoted", .value = "\"already\""}, {.key = "Empty", .value = ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    QNString v;
    // The section is asked for in capitals although it was written as "Application", so every case
    // also checks the section lookup.
    ASSERT_TRUE(QNRegisterySection("APPLICATION").GetString(c.key, v).IsSuccess());
    EXPECT_EQ(v, c.value);
  }
  int32_t n = 0;
  ASSERT_TRUE(appl.GetNumber("help bar", n).IsSuccess());
  EXPECT_EQ(n, 1);
  ASSERT_TRUE(appl.GetNumber("Offset", n).IsSuccess());
  EXPECT_EQ(n, -42);
  QNString sp;
  ASSERT_TRUE(QNRegisterySection("supervisor").GetString("CustomizedSP", sp).IsSuccess());
  EXPECT_EQ(sp, "exec sp_hook %s");

  // Rewriting a key in other case keeps the case it was first written with.
  ASSERT_TRUE(appl.SetString("EXENAME", "other").IsSuccess());
  const std::string text = FileText();
  // ExeName was the first value written to the section and is changed in place, so it still
  // follows the header directly.
  EXPECT_NE(text.find("[Application]\nExeName=other\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("EXENAME"), std::string::npos) << text;
}

TEST_F(SettingsTest, MissingValuesAndNonNumbersFailClearly) {
  QNRegisterySection appl = QNPrf_GetApplSection();
  // The outputs start with known values so that the checks below can show that a failed read
  // leaves them alone.
  QNString v = "kept";
  int32_t n = 7;
  QNSuccess s = appl.GetString("Nothing", v);
  EXPECT_TRUE(s.IsFailure());
  EXPECT_EQ(s.Code(), kQNSettingsMissing);
  EXPECT_EQ(v, "kept");
  // Nothing has been written yet, and the failed read did not create the section.
  EXPECT_FALSE(appl.Exists());
  ASSERT_TRUE(appl.SetString("Wrap Result Objects", "yes").IsSuccess());
  // Larger than 2147483647, the highest 32-bit value, so it is refused although it is all digits.
  ASSERT_TRUE(appl.SetString("Big", "99999999999").IsSuccess());
  EXPECT_EQ(appl.GetNumber("Wrap Result Objects", n).Code(), kQNSettingsNotANumber);
  EXPECT_EQ(appl.GetNumber("Big", n).Code(), kQNSettingsNotANumber);
  EXPECT_EQ(n, 7);
  EXPECT_TRUE(appl.Exists());
}

TEST_F(SettingsTest, RefusesNamesAndValuesTheFileCannotHold) {
  QNRegisterySection appl = QNPrf_GetApplSection();
  ASSERT_TRUE(appl.SetString("Good", "1").IsSuccess());
  // Taken after one good write, so that there is a file to compare with.
  const std::string before = FileText();
  struct Case {
    const char* what;
    QNSuccess status;
  };
  // The calls run while this array is built; the loop below only judges their results.
  const Case cases[] = {
      {.what = "key with =", .status = appl.SetString("a=b", "x")},
      {.what = "empty key", .status = appl.SetString("", "x")},
      {.what = "key starting with [", .status = appl.SetString("[x", "x")},
      {.what = "comment key", .status = appl.SetString(";x", "x")},
      {.what = "value with a line feed", .status = appl.SetString("k", "a\nb")},
      {.what = "section with ]", .status = QNRegisterySection("A]B").SetString("k", "x")},
      {.what = "sub-section with \\", .status = appl.SubSection("x\\y").SetString("k", "x")},
      {.what = "empty sub-section", .status = appl.SubSection("").SetString("k", "x")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(c.status.IsFailure());
    EXPECT_EQ(c.status.Code(), kQNSettingsBadName);
  }
  // Names and values are checked before the file is loaded, so a refused call never gets as far as
  // rewriting it.
  EXPECT_EQ(FileText(), before);
}

TEST_F(SettingsTest, KeepsCommentsAndOtherSectionsAndDeletes) {
  // Mixes CRLF and LF line ends, blanks around an equals sign, comments and a root value, to show
  // what a rewrite keeps and what it evens out.
  WriteFile("; written by hand\r\ntop=1\r\n\r\n[Application]\r\n# a note\r\nA = 1 \r\n\r\n"
            "[Application\\Panel]\nB=2\n[Other]\nC=3\n");
  QNRegisterySection appl = QNPrf_GetApplSection();
  QNString v;
  ASSERT_TRUE(QNPrf_GetRootSection().GetString("top", v).IsSuccess());
  EXPECT_EQ(v, "1");
  // Finds "A = 1 " by its other case, with the blanks around key and value trimmed.
  ASSERT_TRUE(appl.GetString("a", v).IsSuccess());
  EXPECT_EQ(v, "1");
  ASSERT_TRUE(appl.SetString("New", "n").IsSuccess());
  std::string text = FileText();
  EXPECT_NE(text.find("; written by hand\n"), std::string::npos) << text;
  // The new entry goes before the blank line that closed the section, the comment stays, the entry
  // loses its blanks and the line ends become plain line feeds.
  EXPECT_NE(text.find("[Application]\n# a note\nA=1\nNew=n\n\n[Application\\Panel]"),
            std::string::npos)
      << text;
  QNStringList keys;
  ASSERT_TRUE(appl.GetKeys(keys).IsSuccess());
  // The comment and the blank line are kept in the section but are not listed as keys.
  EXPECT_EQ(keys, (QNStringList{"A", "New"}));

  ASSERT_TRUE(appl.DeleteValue("NEW").IsSuccess());
  EXPECT_EQ(appl.DeleteValue("New").Code(), kQNSettingsMissing);
  // Takes "Application\Panel" along, as the next checks show, and leaves "Other" alone.
  ASSERT_TRUE(appl.DeleteSection().IsSuccess());
  EXPECT_FALSE(appl.Exists());
  EXPECT_FALSE(appl.SubSection("Panel").Exists());
  ASSERT_TRUE(QNRegisterySection("Other").GetString("C", v).IsSuccess());
  EXPECT_EQ(v, "3");
  EXPECT_EQ(appl.DeleteSection().Code(), kQNSettingsMissing);
}

TEST_F(SettingsTest, FailedReplacementLeavesTheFileIntact) {
  QNRegisterySection appl = QNPrf_GetApplSection();
  ASSERT_TRUE(appl.SetString("Kept", "old").IsSuccess());
  const std::string before = FileText();
  // A folder where the temporary file must go makes its creation fail.
  fs::create_directory(dir_ + "/qn.ini.tmp." + std::to_string(getpid()));
  QNSuccess s = appl.SetString("Kept", "new");
  EXPECT_TRUE(s.IsFailure());
  EXPECT_EQ(s.Code(), kQNSettingsIOError);
  EXPECT_EQ(FileText(), before);
  QNString v;
  // Reads the file again, so the old value comes from disk and not from a kept copy.
  ASSERT_TRUE(appl.GetString("Kept", v).IsSuccess());
  EXPECT_EQ(v, "old");
}

TEST_F(SettingsTest, UnreadableFolderFailsWithoutASettingsPath) {
  unsetenv("QN_CONFIG_DIR");
  unsetenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  // Copied, because the pointer from getenv may no longer hold once the variable is removed.
  std::string saved = home ? home : "";
  unsetenv("HOME");
  QNString v;
  QNSuccess s = QNPrf_GetApplSection().GetString("ExeName", v);
  if (!saved.empty()) setenv("HOME", saved.c_str(), 1);
  // With no folder the file path is empty, which Load reports as an input/output error and not as
  // a missing value.
  EXPECT_EQ(s.Code(), kQNSettingsIOError);
}

TEST_F(SettingsTest, PlatformSettingsAreInstalledIntoGroundlib) {
  QNRegisterySection root = QNPrf_GetRootSection();
  ASSERT_TRUE(root.SubSection("Modules").SetString("Path", "/a/modules:/b/modules").IsSuccess());
  ASSERT_TRUE(root.SubSection("Modules").SetString("qpan", "qpan_alt").IsSuccess());
  ASSERT_TRUE(root.SubSection("Security").SetString("TextKey", "another key").IsSuccess());
  // Encoded before the settings are applied: writing TextKey changes the file only, and the cipher
  // still uses its earlier key.
  const std::vector<uint8_t> underDefault = QNCipher::Encode("secret");

  QNApplyPlatformSettings();
  EXPECT_EQ(QNModule::SearchPath(), "/a/modules:/b/modules");
  EXPECT_EQ(QNModule::ResolveLibraryBase("qpan"), "qpan_alt");
  const std::vector<uint8_t> underSetting = QNCipher::Encode("secret");
  EXPECT_NE(underSetting, underDefault);
  // Setting the same key directly must give the same bytes, which shows that the text from the
  // file is what was installed.
  QNCipher::SetKey("another key");
  EXPECT_EQ(QNCipher::Encode("secret"), underSetting);

  // Path, alias and key would otherwise stay in force for the tests that follow in this process.
  QNModule::SetSearchPath({});
  QNModule::SetAlias("qpan", "qpan");
  QNCipher::ResetKey();
}

}  // namespace

namespace {

TEST_F(SettingsTest, UniverseFolderComesFromTheSettingOrDefaultsBesideTheSettings) {
  // No settings file exists yet, so the default name is used.
  EXPECT_EQ(QNUniverseFolder(), QNString(dir_ + "/universes"));
  QNRegisterySection section(kQNUniverseSettingsSection);
  ASSERT_TRUE(section.SetString(kQNUniverseFolderKey, "/srv/qn/universes").IsSuccess());
  EXPECT_EQ(QNUniverseFolder(), "/srv/qn/universes");
  // A relative value is taken from the settings folder, not from the working directory.
  ASSERT_TRUE(section.SetString(kQNUniverseFolderKey, "shared/universes").IsSuccess());
  EXPECT_EQ(QNUniverseFolder(), QNString(dir_ + "/shared/universes"));
  ASSERT_TRUE(section.SetString(kQNUniverseFolderKey, "").IsSuccess());  // empty: as if unset
  EXPECT_EQ(QNUniverseFolder(), QNString(dir_ + "/universes"));
}

TEST_F(SettingsTest, UniverseFolderWithoutSettingsFolderIsEmpty) {
  unsetenv("QN_CONFIG_DIR");
  const char* home = getenv("HOME");
  const char* xdg = getenv("XDG_CONFIG_HOME");
  const std::string savedHome = home ? home : "", savedXdg = xdg ? xdg : "";
  unsetenv("HOME");
  unsetenv("XDG_CONFIG_HOME");
  // Without a settings folder the setting cannot be read and the default has nothing to go below.
  EXPECT_TRUE(QNUniverseFolder().IsEmpty());
  // Only variables that were set before are put back, so an unset one does not return as empty.
  if (home) setenv("HOME", savedHome.c_str(), 1);
  if (xdg) setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
}

}  // namespace
