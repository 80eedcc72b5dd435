// The command of the logging procedure: every argument a quoted literal,
// texts cut before quoting, and only plain procedure names.
#include "prochook.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ProcedureHook, ArgumentsAreQuotedLiteralsNeverSql) {
  rdblink::HookArguments args;
  args.owner = "o'wner";
  args.firstDescriptor = "Retail";
  args.secondDescriptor = ".";
  args.dateTime = "2024-02-29 13:45:07";
  args.sql = "select * from t where n = 'x'\"); drop table t; --";
  EXPECT_EQ(rdblink::ProcedureHookCommand("dbo.log_sql", args),
            "exec dbo.log_sql 'o''wner','Retail','','2024-02-29 13:45:07',"
            "'select * from t where n = ''x''\"); drop table t; --'");
}

TEST(ProcedureHook, LongTextsAreCutBeforeQuoting) {
  rdblink::HookArguments args;
  args.owner = QNString(std::string(40, 'o'));
  args.sql = QNString(std::string(254, 'a') + "'" + std::string(45, 'b'));  // 300 characters
  const QNString command = rdblink::ProcedureHookCommand("log_sql", args);
  EXPECT_NE(command.Find("'" + std::string(35, 'o') + "'"), QNString::npos);
  // 255 characters kept, the quote among them doubled, and the literal closed.
  EXPECT_NE(command.Find("'" + std::string(254, 'a') + "'''"), QNString::npos) << command.str();
  EXPECT_EQ(command.Find("b"), QNString::npos);
}

TEST(ProcedureHook, OnlyPlainProcedureNames) {
  struct Case {
    const char* name;
    bool ok;
  } cases[] = {{"log_sql", true}, {"dbo.log_sql", true}, {"#tmp_log", true}, {"", false},
               {"log;drop", false}, {"log sql", false}, {"a..b", false}, {".a", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(rdblink::IsProcedureName(c.name), c.ok);
    EXPECT_EQ(rdblink::ProcedureHookCommand(c.name, {}).IsEmpty(), !c.ok);
  }
}

}  // namespace
