// Reading the answers to prompts and substituting them (prompt_answers.h).
#include "prompt_answers.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "valuekit/variables.h"

namespace {

// An answers file is a handful of values; anything far larger is a mistake.
constexpr std::streamsize kMaxAnswersFileBytes = 1 << 20;

std::vector<QNString> ToQNStrings(const std::vector<std::string>& values) {
  std::vector<QNString> out;
  out.reserve(values.size());
  for (const std::string& v : values) out.emplace_back(v);
  return out;
}

}  // namespace

// The text splits at every comma with no trimming and no quoting: Year=2023,,2024 stores the three
// values "2023", "" and "2024". `answers` is written only after the question has passed, so a
// refused text leaves it as it was.
bool QNHostParseAnswer(const std::string& text, QNHostAnswers& answers, std::string& error) {
  const size_t equals = text.find('=');
  if (equals == std::string::npos || equals == 0) {
    error = "--answer takes QUESTION=VALUE[,VALUE...], not \"" + text + "\"";
    return false;
  }
  std::vector<std::string> values;
  std::string rest = text.substr(equals + 1);
  size_t start = 0;
  // The piece after the last comma is stored before the loop ends, so n commas give n + 1 values.
  // "Year=" therefore stores one empty value, not an empty list.
  for (;;) {
    const size_t comma = rest.find(',', start);
    values.push_back(rest.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  answers[text.substr(0, equals)] = std::move(values);
  return true;
}

bool QNHostParseAnswersJson(const std::string& text, QNHostAnswers& answers, std::string& error) {
  // With exceptions turned off, malformed text comes back as a discarded value, which must be
  // tested before anything else is asked of the document.
  const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded()) {
    error = "not JSON";
    return false;
  }
  if (!doc.is_object()) {
    error = "expected an object of questions, each to an array of values";
    return false;
  }
  // The questions are gathered apart from `answers`, so a bad value in the third question does not
  // leave the first two already merged.
  QNHostAnswers read;
  for (const auto& [question, value] : doc.items()) {
    const std::string path = "\"" + question + "\"";
    if (question.empty()) {
      error = "an empty question";
      return false;
    }
    if (!value.is_array()) {
      error = path + ": expected an array of values";
      return false;
    }
    std::vector<std::string> values;
    // An empty array passes this loop untouched: its question is stored with no values and still
    // counts as answered in QNHostAnswerPrompts.
    for (size_t i = 0; i < value.size(); ++i) {
      const nlohmann::json& v = value[i];
      if (v.is_string()) {
        values.push_back(v.get<std::string>());
      } else if (v.is_number()) {
        // A number becomes its JSON text, so 2024 and "2024" give the same answer. Booleans, nulls
        // and nested values are refused below.
        values.push_back(v.dump());
      } else {
        error = path + "[" + std::to_string(i) + "]: expected a string or a number";
        return false;
      }
    }
    read[question] = std::move(values);
  }
  // Merging question by question replaces the values of the questions named here and keeps the
  // other answers given earlier.
  for (auto& [question, values] : read) answers[question] = std::move(values);
  return true;
}

bool QNHostReadAnswersFile(const std::string& path, QNHostAnswers& answers, std::string& error) {
  std::string text;
  if (path == "-") {
    text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  } else {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      error = path + ": cannot be read";
      return false;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
  }
  // The limit is inclusive: 1,048,576 bytes pass and one more is refused, before the JSON parser
  // sees the text.
  if (static_cast<std::streamsize>(text.size()) > kMaxAnswersFileBytes) {
    error = path + ": larger than an answers file can be";
    return false;
  }
  if (!QNHostParseAnswersJson(text, answers, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

// The first pass finds the prompts of all statements and registers their answers in one shared
// `variables`; the second substitutes them. A question asked by two statements thus gets the same
// answer in both.
bool QNHostAnswerPrompts(std::vector<QNString>& statements, const QNHostAnswers& answers,
                         std::vector<std::string>& unused, std::string& error) {
  QNVKVariables variables;
  std::set<std::string> asked;
  for (const QNString& sql : statements) {
    std::vector<QNString> found;
    if (variables.ListPrompts(sql, &found).IsFailure()) {
      error = "a prompt of the generated SQL cannot be read";
      return false;
    }
    for (const QNString& question : found) {
      // Questions match exactly, case included: an answer to "country" does not serve the prompt
      // "Country".
      const auto answer = answers.find(question.str());
      if (answer == answers.end()) {
        error = "the prompt \"" + question.str() + "\" has no answer (give --answer '" + question.str() +
                "=VALUE' or --answers FILE)";
        return false;
      }
      if (variables.SetAnswer(question, ToQNStrings(answer->second)).IsFailure()) {
        error = "the answer to \"" + question.str() + "\" holds a zero byte";
        return false;
      }
      asked.insert(question.str());
    }
  }
  // Substitution works on a copy because it can fail on a later statement when earlier ones are
  // already rewritten; the caller's statements are replaced only once all have succeeded.
  std::vector<QNString> answered = statements;
  for (QNString& sql : answered) {
    if (variables.Substitute(sql).IsFailure()) {
      error = "the answers cannot be put into the SQL";
      return false;
    }
  }
  statements = std::move(answered);
  // `unused` is touched only on success, and its questions come in the sorted order of the map.
  unused.clear();
  for (const auto& [question, values] : answers)
    if (!asked.count(question)) unused.push_back(question);
  return true;
}

// Every answer is handed over, sorted by question, without checking whether a prompt asks for it.
std::vector<std::pair<QNString, std::vector<QNString>>> QNHostGivenAnswers(const QNHostAnswers& answers) {
  std::vector<std::pair<QNString, std::vector<QNString>>> given;
  given.reserve(answers.size());
  for (const auto& [question, values] : answers) given.emplace_back(QNString(question), ToQNStrings(values));
  return given;
}
