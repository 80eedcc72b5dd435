// Tests that loading settingslib installs the module path, the module aliases
// and the cipher key of the settings into groundlib.
#include <gtest/gtest.h>

#include <cstdlib>

#include "groundlib/cipher.h"
#include "groundlib/module.h"
#include "settingslib/settings.h"

namespace {

TEST(SettingsAtLoad, InstallModulePathAliasesAndCipherKey) {
  const char* dir = std::getenv("QN_CONFIG_DIR");
  ASSERT_NE(dir, nullptr) << "run through ctest, which sets the fixture folder";
  // This call also keeps the linker from dropping settingslib (--as-needed),
  // whose load is what the test is about.
  EXPECT_EQ(QNSettingsFilePath(), std::string(dir) + "/qn.ini");
  EXPECT_EQ(QNModule::SearchPath(), "/opt/qn/modules:/usr/lib/qn");
  EXPECT_EQ(QNModule::ResolveLibraryBase("da"), "qnda_fixture");

  // The key in force encodes as the fixture's key does, and unlike the default.
  const std::vector<uint8_t> loaded = QNCipher::Encode("a stored password");
  QNCipher::SetKey("fixture text key");
  EXPECT_EQ(QNCipher::Encode("a stored password"), loaded);
  QNCipher::ResetKey();
  EXPECT_NE(QNCipher::Encode("a stored password"), loaded);
}

}  // namespace
