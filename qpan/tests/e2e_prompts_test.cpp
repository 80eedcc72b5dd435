// Prompts of a query-technique run in batch mode, on a real database: the
// answers a caller hands over before the run reach the statement as quoted
// literals, also through a Create that loads the stored provider again; a
// prompt without an answer fails the run with code 1000 and is named.
#include <algorithm>
#include <variant>

#include "dataaccess/dataaccess.h"
#include "e2e_fixture.h"
#include "provsignal/controlmessage.h"
#include "qpan/resource.h"
#include "valuekit/variables.h"

using namespace qpan_e2e;

namespace {

constexpr char kQuestion[] = "Which channel?";
// The orders of one channel, the channel asked for.
constexpr char kOrdersOfChannel[] = R"({"name": "Orders of a channel", "requests": [{
  "results": [{"class": "Orders", "object": "Channel"}, {"class": "Sales Measures", "object": "Order Count"}],
  "conditions": [{"class": "Orders", "object": "Channel", "operator": "EQUAL", "operand": "prompt",
                  "values": ["Which channel?"]}]}]})";

std::string OrdersOfChannelSql(const std::string& channel) {
  return "SELECT CHANNEL, COUNT(DISTINCT ORDER_ID) FROM ORDERS WHERE CHANNEL = '" + channel + "' GROUP BY CHANNEL";
}

std::vector<std::pair<QNString, std::vector<QNString>>> Answer(const std::string& value) {
  return {{QNString(kQuestion), {QNString(value)}}};
}

}  // namespace

TEST_P(QpanEndToEnd, PromptAnswersGivenBeforeTheRunReachItAndAMissingOneIsNamed) {
  const std::vector<std::string> channels = DatabaseRows("SELECT DISTINCT CHANNEL FROM ORDERS ORDER BY CHANNEL");
  ASSERT_GE(channels.size(), 2u) << "the sample has orders of several channels";
  const QNDPParameterList withoutPanel{QNString(kQNQpanComponentKey), QNString("retail"), std::monostate{}, 0};

  // Nobody can answer in batch mode: the run fails before sending anything.
  {
    std::unique_ptr<QNQpanDataProvider> provider = MakeProvider(kQNMsgCreate);
    ASSERT_NE(provider, nullptr);
    QNDPWizardInfo record(kQNQpanComponentKey);
    record.parameters = withoutPanel;
    ASSERT_TRUE(provider->PrepareCreate(dpStorage_.get(), ldb_.get(), record).IsSuccess());
    ASSERT_TRUE(SetQueryJson(*provider, kOrdersOfChannel));
    // An answer to another question answers nothing.
    provider->SetGivenAnswers({{QNString("Another question"), {QNString("x")}}});
    EXPECT_EQ(provider->EditAndRun().Code(), kQNDAPromptsRefused);
    EXPECT_EQ(provider->FirstUnansweredPrompt(), kQuestion);
    EXPECT_EQ(provider->GetLastResultTable(), "") << "nothing ran";
  }

  // The answer handed over before the run: the rows of that channel only.
  std::string resultTable;
  {
    std::unique_ptr<QNQpanDataProvider> provider = MakeProvider(kQNMsgCreate);
    ASSERT_NE(provider, nullptr);
    QNDPWizardInfo record(kQNQpanComponentKey);
    record.parameters = withoutPanel;
    ASSERT_TRUE(provider->PrepareCreate(dpStorage_.get(), ldb_.get(), record).IsSuccess());
    ASSERT_TRUE(SetQueryJson(*provider, kOrdersOfChannel));
    provider->SetGivenAnswers(Answer(channels[0]));
    const QNSuccess run = provider->EditAndRun();
    ASSERT_TRUE(run.IsSuccess()) << run.Code();
    EXPECT_EQ(provider->FirstUnansweredPrompt(), "");
    // The stored statement keeps the prompt, never the answer put in its place.
    const std::string sql = provider->GetQpanResource()->GetQpanSQLText().str();
    EXPECT_NE(sql.find("@variable('Which channel?')"), std::string::npos) << sql;
    resultTable = provider->GetLastResultTable().str();
    const std::vector<std::string> expected = DatabaseRows(OrdersOfChannelSql(channels[0]));
    ASSERT_EQ(expected.size(), 1u);
    EXPECT_EQ(LdbRows(*ldb_, resultTable), expected);
  }
  SaveAndClose();
  ASSERT_NO_FATAL_FAILURE(Reopen());

  // Create loads the stored provider again; the answer handed over before
  // it still reaches its run.
  {
    std::unique_ptr<QNQpanDataProvider> provider = MakeProvider(kQNMsgLoad);
    ASSERT_NE(provider, nullptr);
    provider->SetGivenAnswers(Answer(channels[1]));
    const QNSuccess refreshed = provider->Create(dpStorage_.get(), ldb_.get(), 0, nullptr);
    ASSERT_TRUE(refreshed.IsSuccess()) << refreshed.Code();
    EXPECT_EQ(LdbRows(*ldb_, provider->GetLastResultTable().str()), DatabaseRows(OrdersOfChannelSql(channels[1])));
    QNString answer;
    ASSERT_TRUE(provider->GetVariablesMember()->GetAnswerText(QNString(kQuestion), answer).IsSuccess());
    EXPECT_EQ(answer, channels[1]) << "the answer given is the prompt's answer now";
  }
}

// A prompt of a list condition: the answer's values, one or several, make
// the list the condition selects from.
TEST_P(QpanEndToEnd, AListConditionsPromptTakesOneValueOrSeveral) {
  std::string query = kOrdersOfChannel;
  const std::string equal = "\"EQUAL\"";
  query.replace(query.find(equal), equal.size(), "\"IN_LIST\"");
  const std::vector<std::string> channels = DatabaseRows("SELECT DISTINCT CHANNEL FROM ORDERS ORDER BY CHANNEL");
  ASSERT_GE(channels.size(), 2u) << "the sample has orders of several channels";
  const std::vector<std::vector<std::string>> answers = {
      {channels[0]}, {channels[0], channels[1]}, {"No such channel", channels[1]}};
  for (const std::vector<std::string>& values : answers) {
    SCOPED_TRACE(values.size());
    std::unique_ptr<QNQpanDataProvider> provider = MakeProvider(kQNMsgCreate);
    ASSERT_NE(provider, nullptr);
    QNDPWizardInfo record(kQNQpanComponentKey);
    record.parameters = QNDPParameterList{QNString(kQNQpanComponentKey), QNString("retail"), std::monostate{}, 0};
    ASSERT_TRUE(provider->PrepareCreate(dpStorage_.get(), ldb_.get(), record).IsSuccess());
    ASSERT_TRUE(SetQueryJson(*provider, query));
    std::vector<QNString> given;
    std::string list;
    for (const std::string& v : values) {
      given.emplace_back(v);
      list += (list.empty() ? "'" : ", '") + v + "'";
    }
    provider->SetGivenAnswers({{QNString(kQuestion), given}});
    const QNSuccess run = provider->EditAndRun();
    ASSERT_TRUE(run.IsSuccess()) << run.Code();
    std::vector<std::string> rows = LdbRows(*ldb_, provider->GetLastResultTable().str());
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, DatabaseRows("SELECT CHANNEL, COUNT(DISTINCT ORDER_ID) FROM ORDERS WHERE CHANNEL IN (" + list +
                                 ") GROUP BY CHANNEL ORDER BY CHANNEL"));
  }
}
