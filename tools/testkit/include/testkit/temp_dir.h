// Scratch folders for tests, under the build tree when the test runs from it.
#pragma once

#include <filesystem>
#include <string_view>

// A fresh, empty folder "<name>-<process id>" under the build tree's
// test-tmp folder (QN_BINARY_DIR), or under the system's temporary folder
// when the test does not run from a build tree. Removed and created again on
// every call, so a test starts from nothing.
std::filesystem::path QNTestTempDir(std::string_view name);
