// The variables object of a data provider: its prompt variables, found in
// SQL texts as @variable('question'), their answers, and the substitution
// of the answers into SQL; its stored form; and the document's calculation
// context, whose prompts the variables objects of a document share.
//
// Answers reach SQL only as quoted literals: each value is enclosed in
// single quotes with every quote inside doubled, several values are joined
// by ","; a value holding a zero byte is refused. Nothing a user types is
// ever spliced into SQL raw.
//
// Sharing. A variables object attached to a calculation context keeps the
// names of its own prompts and leaves their answers to the context, so a
// prompt that several data providers of a document use is asked once.
// Detached (the default), it holds its prompts itself.
//
// Stored form (Write, Read), inside the caller's archive; the prompts are
// the object's own ones, with their answers as it sees them:
//   | field                | form   | meaning                                      |
//   |----------------------|--------|----------------------------------------------|
//   | prompt count         | long   | at most kQNVKMaxStoredPrompts                |
//   | then per prompt:     |        |                                              |
//   |   name               | string | the question text, unique within the object |
//   |   value count        | long   | at most kQNVKMaxStoredValues                 |
//   |   values             | string | one per value, no zero byte                  |
//   |   answered           | long   | 0 or 1                                       |
//   |   object name        | string | the universe object the prompt is bound to  |
// A count beyond its bound or beyond the bytes left, a duplicate name, an
// answered flag other than 0 or 1, or a value with a zero byte fails the read
// (the archive's sticky error) and leaves the object as it was.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "groundlib/qnstring.h"
#include "groundlib/success.h"

// Result code when prompts have no answer (the data access turns it into its own code).
inline constexpr uint16_t kQNVKPromptsUnanswered = 310;
inline constexpr uint16_t kQNVKBadPromptSyntax = 311;
inline constexpr uint16_t kQNVKBadAnswer = 312;

// Bounds of the stored form: far above what a person answers, low enough
// that a corrupt count cannot make a reader allocate without bound.
inline constexpr uint32_t kQNVKMaxStoredPrompts = 4096;
inline constexpr uint32_t kQNVKMaxStoredValues = 65536;

class QNArchive;
class QNVKCalculationContext;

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
  // A copy holds the prompts the original sees as its own, detached.
  QNVKVariables(const QNVKVariables& other);
  QNVKVariables& operator=(const QNVKVariables& other);
  // Leaves its calculation context, if any.
  ~QNVKVariables();

  // Prompts are kept by the parent when there is one.
  QNVKVariables& Holder() { return parent_ ? parent_->Holder() : *this; }
  [[nodiscard]] const QNVKVariables& Holder() const { return parent_ ? parent_->Holder() : *this; }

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

  // Attaches the object to a document's calculation context (null detaches).
  // Attaching hands the context the own prompts it does not know yet, and the
  // stored answer of a prompt the context has not had answered; detaching
  // takes back the own prompts with the context's answers.
  void SetContext(QNVKCalculationContext* context);
  [[nodiscard]] QNVKCalculationContext* Context() const { return context_; }
  // The prompts that belong to this object, with their answers as it sees them.
  [[nodiscard]] std::vector<QNVKPrompt> OwnPrompts() const;

  // The stored form (see the table above). Write answers the archive's status.
  QNSuccess Write(QNArchive& ar) const;
  // Replaces the own prompts by the stored ones (attached: the context keeps
  // the answers it has); on failure the object is unchanged.
  QNSuccess Read(QNArchive& ar);

 private:
  friend class QNVKCalculationContext;
  void Detach(bool takeBack);
  void NoteOwnName(const QNString& name);

  QNVKVariables* parent_ = nullptr;
  QNVKCalculationContext* context_ = nullptr;  // set while attached; parent_ is then its prompts
  std::vector<QNVKPrompt> prompts_;
  std::vector<QNString> ownNames_;  // while a parent holds the prompts: the names that are this object's
};

// The document's calculation context: the prompts of the whole document,
// which the variables objects of its data providers take as their parent.
// It outlives nobody: on destruction every object still attached is
// detached first and keeps its prompts.
class QNVKCalculationContext {
 public:
  QNVKCalculationContext() = default;
  QNVKCalculationContext(const QNVKCalculationContext&) = delete;
  QNVKCalculationContext& operator=(const QNVKCalculationContext&) = delete;
  ~QNVKCalculationContext();

  [[nodiscard]] QNVKVariables& Prompts() { return prompts_; }
  [[nodiscard]] size_t AttachedCount() const { return attached_.size(); }

 private:
  friend class QNVKVariables;
  QNVKVariables prompts_;
  std::vector<QNVKVariables*> attached_;
};
