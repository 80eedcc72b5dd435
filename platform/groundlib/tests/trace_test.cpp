// Trace and named log destinations.
#include "groundlib/trace.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

// Checks that log lines reach only bound destinations and that trace output reaches its file only
// while tracing is on. Both tests work through static calls, so each undoes its binding or switch
// before it ends.
TEST(Log, NamedDestinationsReceiveTheirLines) {
  QNLog::Bind("extfunct", QNLog::Sink::Memory);
  QNLog::Write("extfunct", "loaded lib1");
  QNLog::Write("unbound", "dropped");
  QNLog::Write("extfunct", "loaded lib2");
  auto lines = QNLog::Lines("extfunct");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], "loaded lib2");
  EXPECT_TRUE(QNLog::Lines("unbound").empty());
  QNLog::Bind("extfunct", QNLog::Sink::None);
  QNLog::Write("extfunct", "after unbinding");
  // Unbinding also hides the two lines kept earlier, not only the new one.
  EXPECT_TRUE(QNLog::Lines("extfunct").empty());
}

TEST(Trace, OffByDefaultAndWritesToItsFileWhenOn) {
  EXPECT_FALSE(QNTrace::IsOn());
  std::string path = ::testing::TempDir() + "/qn_trace_test.log";
  // A file left by an earlier run would spoil the comparison of the whole content below.
  std::remove(path.c_str());
  QNTrace::SetFile(path);
  QNTrace::Printf("before %d", 1);
  QNTrace::Enable(true);
  QNTrace::Printf("during %b", QNString("x"));
  QNTrace::Enable(false);
  QNTrace::Printf("after");
  QNTrace::SetFile({});
  std::ifstream f(path);
  std::stringstream all;
  all << f.rdbuf();
  EXPECT_EQ(all.str(), "during x\n");
}

}  // namespace
