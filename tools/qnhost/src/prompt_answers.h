// The answers qnhost gives to a query's prompts: read from --answer
// 'QUESTION=VALUE[,VALUE...]' and from an answers file (a JSON object, each
// question to an array of values), then put into the statements by the
// calculation engine's prompt substitution, which makes every value a
// quoted literal. Nothing a user types reaches the SQL unquoted.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "groundlib/qnstring.h"

// Question -> values; a later answer to the same question replaces an earlier one.
using QNHostAnswers = std::map<std::string, std::vector<std::string>>;

// "QUESTION=VALUE[,VALUE...]": the question is everything before the first
// "="; an empty question is refused. A value holding a comma is given in an
// answers file.
[[nodiscard]] bool QNHostParseAnswer(const std::string& text, QNHostAnswers& answers, std::string& error);
// {"Country": ["France", "Spain"], "Year": [2024]}: strings and numbers;
// "-" reads standard input. Any other shape is refused with its JSON path.
[[nodiscard]] bool QNHostReadAnswersFile(const std::string& path, QNHostAnswers& answers, std::string& error);
[[nodiscard]] bool QNHostParseAnswersJson(const std::string& text, QNHostAnswers& answers, std::string& error);

// Replaces the prompts of every statement by their quoted answers. Fails
// before changing anything, naming the first question without an answer
// (or the malformed prompt); `unused` lists the answers no prompt asked for.
[[nodiscard]] bool QNHostAnswerPrompts(std::vector<QNString>& statements, const QNHostAnswers& answers,
                                       std::vector<std::string>& unused, std::string& error);

// The answers as a data provider takes them before a run without panel
// (QNQpanDataProvider::SetGivenAnswers).
[[nodiscard]] std::vector<std::pair<QNString, std::vector<QNString>>> QNHostGivenAnswers(const QNHostAnswers& answers);
