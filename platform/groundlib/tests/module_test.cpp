// Module loading by name from the library folder, aliases and refusals.
#include "groundlib/module.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The search path and the aliases are static state of QNModule. They are put back after each test
// so that no test sees the settings of another.
class ModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* dir = std::getenv("QN_LIBRARY_DIR");
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without a
    // library folder.
    ASSERT_NE(dir, nullptr);
    QNModule::SetSearchPath(dir);
    QNModule::ClearAliases();
  }
  void TearDown() override {
    QNModule::SetSearchPath({});
    QNModule::ClearAliases();
  }
};

TEST_F(ModuleTest, LoadsByNameAndFindsEntryPoints) {
  QNString error;
  auto m = QNModule::Load("groundlib_testmodule", &error);
  ASSERT_NE(m, nullptr) << error.c_str();
  auto answer = m->Function<int (*)()>("QNTestModuleAnswer");
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);
  EXPECT_EQ(m->Symbol("NoSuchEntry"), nullptr);
  EXPECT_TRUE(m->Path().EndsWith("/libgroundlib_testmodule.so"));
}

TEST_F(ModuleTest, AliasMapsAModuleNameToALibrary) {
  QNModule::SetAlias("answer", "groundlib_testmodule");
  auto m = QNModule::Load("answer");
  ASSERT_NE(m, nullptr);
  // The module keeps the name it was asked for, not that of the library behind the alias.
  EXPECT_EQ(m->Name(), "answer");
}

// Aliases match whole names, so "dax" is not caught by the entry for "da". ClearAliases drops only
// those that were set, and the built-in one shows through again.
TEST_F(ModuleTest, BuiltInAliasYieldsToASetOneAndComesBackWhenCleared) {
  EXPECT_EQ(QNModule::ResolveLibraryBase("da"), "fetchcore");
  EXPECT_EQ(QNModule::ResolveLibraryBase("dax"), "dax");
  QNModule::SetAlias("da", "groundlib_testmodule");
  EXPECT_EQ(QNModule::ResolveLibraryBase("da"), "groundlib_testmodule");
  auto m = QNModule::Load("da");
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(m->Path().EndsWith("/libgroundlib_testmodule.so"));
  QNModule::ClearAliases();
  EXPECT_EQ(QNModule::ResolveLibraryBase("da"), "fetchcore");
}

TEST_F(ModuleTest, RefusesPathsAndReportsMissingModules) {
  const char* refused[] = {"../lib/groundlib_testmodule", "/tmp/x", "a\\b", "", "..", "x:y"};
  for (const char* name : refused) {
    SCOPED_TRACE(name);
    QNString error;
    EXPECT_EQ(QNModule::Load(name, &error), nullptr);
    // Refused and missing modules both answer null and are told apart only by the message text, so
    // rewording it breaks these checks.
    EXPECT_NE(error.Find("refused"), QNString::npos);
  }
  // The name "evil" is well formed, so the refusal has to come from checking the alias target as
  // well.
  QNModule::SetAlias("evil", "../../tmp/evil");
  QNString error;
  EXPECT_EQ(QNModule::Load("evil", &error), nullptr);
  EXPECT_NE(error.Find("refused"), QNString::npos);
  EXPECT_EQ(QNModule::Load("no_such_module", &error), nullptr);
  EXPECT_NE(error.Find("not found"), QNString::npos);
}

TEST_F(ModuleTest, DefaultPathIsTheFolderOfTheLibraries) {
  QNModule::SetSearchPath({});
  EXPECT_EQ(QNModule::SearchPath(), QNModule::DefaultSearchPath());
  // This load succeeds only if the test module is built into the same folder as the libraries.
  EXPECT_NE(QNModule::Load("groundlib_testmodule"), nullptr);
}

}  // namespace
