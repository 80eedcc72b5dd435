// The rights of qnhost panel's user, read from a settings file's section
// "Permissions": 0 refuses a right, any other number grants it, a missing
// key grants it, a code the panel does not ask about is refused, and a value
// that is no number stops the reading with the key named.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "cmd_panel_rights.h"
#include "testkit/temp_dir.h"

namespace {

// A section "Permissions" of a settings file holding the given lines.
QNRegisterySection Permissions(const std::string& name, const std::string& lines) {
  const std::filesystem::path file = QNTestTempDir("qnhost-panel-rights-" + name) / "qn.ini";
  std::ofstream(file) << "[Permissions]\n" << lines;
  return QNRegisterySection(file.string(), kQNHostPermissionsSection);
}

TEST(QnhostPanelRights, EachCodeIsGrantedUnlessItsKeyRefusesIt) {
  QNHostPanelRights rights;
  std::string error;
  ASSERT_TRUE(rights.Load(Permissions("mixed", "18=0\n19=1\n20=7\n35=0\n"), error)) << error;
  struct Case {
    int32_t code;
    int granted;
  } cases[] = {
      {18, 0},  // refused by 0
      {19, 1},  // granted by 1
      {20, 1},  // any other number grants
      {23, 1},  // no key
      {35, 0},
      {99, 0},  // not a right of the panel
      {0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(rights.IsRightGranted(c.code), c.granted) << c.code;
}

TEST(QnhostPanelRights, WithoutTheSectionEveryRightOfThePanelIsGranted) {
  QNHostPanelRights rights;
  std::string error;
  const std::filesystem::path file = QNTestTempDir("qnhost-panel-rights-none") / "qn.ini";
  std::ofstream(file) << "[Other]\n18=0\n";
  ASSERT_TRUE(rights.Load(QNRegisterySection(file.string(), kQNHostPermissionsSection), error)) << error;
  for (const int32_t code : {18, 19, 20, 23, 35}) EXPECT_EQ(rights.IsRightGranted(code), 1) << code;
}

TEST(QnhostPanelRights, AValueThatIsNoNumberStopsTheReadingWithItsKeyNamed) {
  QNHostPanelRights rights;
  std::string error;
  EXPECT_FALSE(rights.Load(Permissions("word", "18=1\n20=yes\n"), error));
  EXPECT_NE(error.find("Permissions/20 is \"yes\", not a number"), std::string::npos) << error;
}

}  // namespace
