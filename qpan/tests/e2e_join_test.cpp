// Two measures of facts the universe declares incompatible: the generator
// makes one select per fact, and the provider joins their rows on the
// common object in the local database. The rows must be those of the
// database's own full outer join of the same two selects, on SQLite and
// PostgreSQL, with years that only one fact has on either side.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <variant>
#include <vector>

#include "bus/codes.h"
#include "e2e_fixture.h"
#include "stmtforge/gen_select.h"
#include "stmtforge/sql_generator.h"

using namespace qpan_e2e;

namespace {

constexpr char kRevenueAndRefunds[] = R"({"name": "Revenue and refunds by year", "requests": [{
  "results": [{"class": "Time", "object": "Year"}, {"class": "Sales Measures", "object": "Revenue"},
              {"class": "Return Measures", "object": "Refunded"}],
  "sorts": [{"class": "Time", "object": "Year"}]}]})";
constexpr int kJoinKind = 4;
// Enough digits for the sample's amounts; fewer than a double's noise.
constexpr int kSignificantDigits = 10;

// Cells compared by value: a missing value prints as "~" (SQLite and the
// local database) or as nothing (PostgreSQL's text), and a sum may come
// back with a double's last digits.
std::vector<std::string> ByValue(const std::vector<std::string>& rows) {
  std::vector<std::string> out;
  for (const std::string& row : rows) {
    std::string normal;
    size_t start = 0;
    for (;;) {
      const size_t bar = row.find('|', start);
      const std::string cell = row.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
      char* end = nullptr;
      const double number = std::strtod(cell.c_str(), &end);
      if (cell.empty() || cell == "~") {
        normal += "NULL";
      } else if (end != nullptr && *end == '\0') {
        char text[32];
        std::snprintf(text, sizeof text, "%.*g", kSignificantDigits, number);
        normal += text;
      } else {
        normal += cell;
      }
      if (bar == std::string::npos) break;
      normal += '|';
      start = bar + 1;
    }
    out.push_back(normal);
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

TEST_P(QpanEndToEnd, AnIncompatiblePairJoinedLocallyEqualsTheDatabasesFullOuterJoin) {
  // Refunds in a year with sales and in a year whose sales are gone, so
  // that each side of the join has a row the other lacks.
  ASSERT_NO_FATAL_FAILURE(DatabaseExec(
      "DELETE FROM ORDER_LINES WHERE ORDER_ID IN (SELECT o.ORDER_ID FROM ORDERS o, CALENDAR c "
      "WHERE o.ORDER_DATE = c.DAY_DATE AND c.CAL_YEAR = 2024)"));
  struct Refund {
    const char* id;
    const char* amount;
    const char* year;
  };
  for (const Refund& r : {Refund{"9001", "7.5", "2024"}, Refund{"9002", "2.25", "2021"}}) {
    ASSERT_NO_FATAL_FAILURE(DatabaseExec(
        std::string("INSERT INTO RETURNS (RETURN_ID, RETURN_DATE, ORDER_ID, LINE_NUMBER, PRODUCT_ID, STORE_ID, "
                    "QUANTITY, REFUND, REASON) SELECT ") +
        r.id + ", MIN(DAY_DATE), (SELECT MIN(ORDER_ID) FROM ORDERS), 1, 1, 1, 1, " + r.amount +
        ", 'Late' FROM CALENDAR WHERE CAL_YEAR = " + r.year));
  }

  std::unique_ptr<QNQpanDataProvider> provider = MakeProvider(kQNMsgCreate);
  ASSERT_NE(provider, nullptr);
  QNDPWizardInfo record(kQNQpanComponentKey);
  record.parameters = QNDPParameterList{QNString(kQNQpanComponentKey), QNString("retail"), std::monostate{}, 0};
  ASSERT_TRUE(provider->PrepareCreate(dpStorage_.get(), ldb_.get(), record).IsSuccess());
  ASSERT_TRUE(SetQueryJson(*provider, kRevenueAndRefunds));
  const QNSuccess run = provider->EditAndRun();
  ASSERT_TRUE(run.IsSuccess()) << run.Code();

  ASSERT_NE(provider->GetGenerator(), nullptr);
  _QNGenSelect* root = provider->GetGenerator()->GetSelectTree();
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->GetCombineKind(), kJoinKind);
  ASSERT_EQ(root->GetChildCount(), 2);
  const std::string own = "WITH a(y, v) AS (" + root->GetChild(0)->GetSQL().str() + "), b(y, v) AS (" +
                          root->GetChild(1)->GetSQL().str() +
                          ") SELECT COALESCE(a.y, b.y), a.v, b.v FROM a FULL OUTER JOIN b ON a.y = b.y";
  const std::vector<std::string> expected = ByValue(DatabaseRows(own));
  ASSERT_GE(expected.size(), 3u);
  EXPECT_EQ(std::count_if(expected.begin(), expected.end(),
                          [](const std::string& row) { return row.find("NULL") != std::string::npos; }),
            static_cast<std::ptrdiff_t>(expected.size() - 1))
      << "one year has both facts, every other only one";
  EXPECT_EQ(ByValue(LdbRows(*ldb_, provider->GetLastResultTable().str())), expected) << own;
}
