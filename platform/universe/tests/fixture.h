// Test helpers: the fixture universes of this folder.
#pragma once

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "universe_json/file_universe.h"

inline std::string FixturePath(const std::string& name) {
  const char* dir = std::getenv("QN_TEST_SOURCE_DIR");
  return std::string(dir ? dir : ".") + "/fixtures/" + name;
}

inline std::string ReadFixture(const std::string& name) {
  std::ifstream in(FixturePath(name), std::ios::binary);
  std::ostringstream buf;
  buf << in.rdbuf();
  return buf.str();
}

// The sales fixture (loops, contexts, shortcut, alias, derived table,
// versions), loaded with the given profile.
inline std::unique_ptr<QNFileUniverse> LoadSales(const char* profile = "") {
  std::unique_ptr<QNFileUniverse> u;
  QNString error;
  QNUniverseLoadOptions options;
  options.profile = profile;
  QNSuccess s = QNFileUniverse::FromFile(FixturePath("sales.json"), options, u, error);
  EXPECT_TRUE(s.IsSuccess()) << error.str();
  return u;
}
