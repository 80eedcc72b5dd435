// The variables object of a data provider: its prompt variables, found in
// SQL texts as @variable('question'), their answers, and the substitution
// of the answers into SQL.
//
// Answers reach SQL only as quoted literals: each value is enclosed in
// single quotes with every quote inside doubled, several values are joined
// by ","; a value holding a zero byte is refused. Nothing a user types is
// ever spliced into SQL raw.
#pragma once

#include <memory>
#include <vector>

#include "groundlib/qnstring.h"
#include "groundlib/success.h"

// Result code when prompts have no answer (the data access turns it into its own code).
inline constexpr uint16_t kQNVKPromptsUnanswered = 310;
inline constexpr uint16_t kQNVKBadPromptSyntax = 311;
inline constexpr uint16_t kQNVKBadAnswer = 312;

struct QNVKPrompt {
  QNString name;                 // the question text
  std::vector<QNString> values;  // the answer, one entry per value
  bool answered = false;
  QNString objectName;           // the universe object the prompt is bound to, if any
};

class QNVKVariables {
 public:
  QNVKVariables() = default;
  explicit QNVKVariables(QNVKVariables* parent) : parent_(parent) {}

  // Prompts are kept by the parent when there is one.
  QNVKVariables& Holder() { return parent_ ? parent_->Holder() : *this; }

  // Finds the prompts of an SQL text, adds those not known yet and lists
  // the names found (in order, each once). Fails on a malformed prompt.
  QNSuccess ListPrompts(const QNString& sql, std::vector<QNString>* found = nullptr);
  [[nodiscard]] size_t PromptCount() { return Holder().prompts_.size(); }
  QNVKPrompt* Prompt(size_t i);
  QNVKPrompt* Find(const QNString& name);
  [[nodiscard]] std::vector<QNString> Names();

  QNSuccess SetAnswer(const QNString& name, std::vector<QNString> values);
  // The answer as text: the values joined by ";". Fails for an unknown prompt.
  QNSuccess GetAnswerText(const QNString& name, QNString& out);
  // Forgets every answer.
  void ResetAnswers();
  // Gives every prompt without an answer an empty one.
  void AnswerEmptyWhereUnanswered();
  // Succeeds when every prompt has an answer (there is no one to ask here).
  QNSuccess ObtainAnswers();

  // Replaces each prompt of the SQL text by its quoted answer.
  QNSuccess Substitute(QNString& sql);
  static QNSuccess QuoteValue(const QNString& value, QNString& out);

  // A copy of the prompts, to put back after a failed run.
  [[nodiscard]] std::vector<QNVKPrompt> Snapshot() { return Holder().prompts_; }
  void Restore(std::vector<QNVKPrompt> snapshot) { Holder().prompts_ = std::move(snapshot); }

 private:
  QNVKVariables* parent_ = nullptr;
  std::vector<QNVKPrompt> prompts_;
};
