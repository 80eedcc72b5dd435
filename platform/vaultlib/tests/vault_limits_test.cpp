// The document bounds come from the settings when they are set there, so that
// an installation can tighten or widen what a document may hold.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "settingslib/settings.h"
#include "test_support.h"
#include "vaultlib/vault.h"

TEST(VaultLimits, SettingsReplaceTheDefaults) {
  const char* bin = std::getenv("QN_BINARY_DIR");
  const std::filesystem::path dir = std::filesystem::path(bin ? bin : "/tmp") / "test-tmp" /
                                    ("vault-limits-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  ASSERT_EQ(setenv("QN_CONFIG_DIR", dir.c_str(), 1), 0);

  EXPECT_EQ(QNVaultLimits::FromSettings().maxEntries, QNVaultLimits{}.maxEntries);
  const vault_test::Bytes sample = vault_test::ReadFile(vault_test::FixturePath("sample.bin"));
  std::unique_ptr<QNVaultDocument> doc;
  ASSERT_TRUE(QNVaultDocument::OpenBytes(sample, doc).IsSuccess()) << QNVaultLastError().str();

  QNRegisterySection documents = QNPrf_GetRootSection().SubSection("Documents");
  ASSERT_TRUE(documents.SetNumber("MaxEntries", 4).IsSuccess());
  ASSERT_TRUE(documents.SetNumber("MaxDepth", 7).IsSuccess());
  ASSERT_TRUE(documents.SetNumber("MaxFileMB", 3).IsSuccess());
  ASSERT_TRUE(documents.SetNumber("MaxTotalMB", -1).IsSuccess());  // not positive: the default stays
  const QNVaultLimits set = QNVaultLimits::FromSettings();
  EXPECT_EQ(set.maxEntries, 4u);
  EXPECT_EQ(set.maxDepth, 7u);
  EXPECT_EQ(set.maxFileBytes, uint64_t{3} << 20);
  EXPECT_EQ(set.maxTotalBytes, QNVaultLimits{}.maxTotalBytes);
  // Documents opened with the default options now meet the tighter bound.
  EXPECT_EQ(QNVaultDocument::OpenBytes(sample, doc).Code(), kQNVaultLimit);

  ASSERT_TRUE(documents.DeleteValue("MaxEntries").IsSuccess());
  EXPECT_TRUE(QNVaultDocument::OpenBytes(sample, doc).IsSuccess());
  unsetenv("QN_CONFIG_DIR");
  std::filesystem::remove_all(dir);
}
