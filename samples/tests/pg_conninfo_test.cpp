// Splitting libpq connection strings: the password leaves the string that
// goes on psql's command line, everything else stays, quoting survives.
#include "pg_conninfo.h"

#include <gtest/gtest.h>

#include "samples/retail_postgres.h"

namespace {

// Checks, from tables of cases, how SplitPgConnection separates the password from a key=value
// string and which names IsRetailSchemaName accepts. Accepted strings are compared with their
// rewritten form, in which every value is quoted; rejected ones must leave an error text.
struct SplitCase {
  const char* name;
  const char* connection;
  bool ok;
  const char* withoutPassword;
  const char* password;
};

TEST(PgConnectionTest, SplitsThePasswordOff) {
  // The literals double their backslashes for C++: password='a b\'c' yields a b'c, while the
  // escape in dbname=a\\b is kept and only gains quotes.
  const SplitCase cases[] = {
      {"plain", "host=localhost port=5432 dbname=qn_test user=qn password=qn", true,
       "host='localhost' port='5432' dbname='qn_test' user='qn'", "qn"},
      {"no password", "host=db user=qn", true, "host='db' user='qn'", ""},
      {"blanks around equals", "host = db   password =  s3cret", true, "host='db'", "s3cret"},
      {"quoted with blank and quote", "password='a b\\'c' dbname='my db'", true,
       "dbname='my db'", "a b'c"},
      {"backslash kept quoted", "dbname=a\\\\b", true, "dbname='a\\\\b'", ""},
      {"empty", "", true, "", ""},
      {"missing equals", "host localhost", false, "", ""},
      {"unterminated quote", "password='abc", false, "", ""},
      {"uri", "postgresql://qn:qn@localhost/qn_test", false, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PgConnectionParts parts;
    std::string error;
    const QNSuccess s = SplitPgConnection(c.connection, parts, error);
    ASSERT_EQ(s.IsSuccess(), c.ok) << error;
    if (!c.ok) {
      EXPECT_FALSE(error.empty());
      // After a failed split the contents of parts are left unchecked.
      continue;
    }
    EXPECT_EQ(parts.withoutPassword, c.withoutPassword);
    EXPECT_EQ(parts.password, c.password);
    // The string_view makes this compare characters, not pointers; a password is expected exactly
    // where the case lists one.
    EXPECT_EQ(parts.hasPassword, std::string_view(c.password) != "");
  }
}

TEST(PgConnectionTest, SchemaNamesArePlainIdentifiers) {
  // One character more than the 63 that PostgreSQL keeps of an identifier by default.
  const std::string tooLong(64, 'a');
  struct Case {
    std::string schema;
    bool ok;
  } cases[] = {{"retail", true},        {"qn_samples_check", true}, {"_x1", true},
               {"", false},             {"1abc", false},            {"Retail", false},
               {"a-b", false},          {"a b", false},             {"a;drop", false},
               {"\"retail\"", false},   {tooLong, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.schema);
    EXPECT_EQ(IsRetailSchemaName(c.schema), c.ok);
  }
}

}  // namespace
