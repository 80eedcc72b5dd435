// Linked into every test program: sets the variables tests use to find
// their fixtures and the library folder, unless the caller set them already.
#include <cstdlib>

namespace {
struct QNTestEnvironment {
  QNTestEnvironment() {
    ::setenv("QN_TEST_SOURCE_DIR", QN_TEST_SOURCE_DIR_VALUE, 0);
    ::setenv("QN_LIBRARY_DIR", QN_LIBRARY_DIR_VALUE, 0);
    ::setenv("QN_BINARY_DIR", QN_BINARY_DIR_VALUE, 0);
  }
};
const QNTestEnvironment qnTestEnvironment;
}  // namespace
