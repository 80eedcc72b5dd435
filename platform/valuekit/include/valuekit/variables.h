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
// Binding. A prompt may be bound to the universe object of the condition
// whose operand it is (the SQL carries only the question): the object's
// name, where its values come from, the universe, and the prompt's two
// options, whether the answer may hold several values and the type of its
// values (QNVKPromptOptionsFor derives both from the condition). The list of
// values the object offers is recorded when the prompts are prepared for a
// run.
//
// Use mark. UseSQL lists the prompts of a data provider's SQL text and marks
// each as in use; the provider clears the marks of its prompts when it goes
// (ClearUseMarks). Copies and snapshots keep the marks; the stored form does
// not (a loaded prompt is in use once its provider's SQL is taken again).
//
// Stored form (Write, Read), inside the caller's archive; the prompts are
// the object's own ones, with their answers as it sees them. Version 2:
//   | field                | form   | meaning                                      |
//   |----------------------|--------|----------------------------------------------|
//   | tag                  | long   | -2: a versioned form (never a prompt count)  |
//   | version              | long   | 2                                            |
//   | prompt count         | long   | at most kQNVKMaxStoredPrompts                |
//   | then per prompt:     |        |                                              |
//   |   name               | string | the question text, unique within the object |
//   |   value count        | long   | at most kQNVKMaxStoredValues                 |
//   |   values             | string | one per value, no zero byte                  |
//   |   answered           | long   | 0 or 1                                       |
//   |   object name        | string | the universe object the prompt is bound to  |
//   |   value source       | string | where the object's values come from         |
//   |   universe reference | string | the universe of the object                   |
//   |   several values     | long   | 0 or 1                                       |
//   |   value type         | long   | 0 character, 1 number, 2 date                |
//   |   list of values     | long   | 0 or 1: the object offers a list of values   |
//   |   description        | string | the object's description                     |
//   |   value code         | long   | the object's value code                      |
// The first form (version 1) has no tag and no version: it starts with the
// prompt count, and each prompt ends after its object name; it is still
// read, its prompts unbound but for the object name. A version above 2 is
// refused (kQNArchiveNewerVersion). A count beyond its bound or beyond the
// bytes left, a duplicate name, a flag other than 0 or 1, a value type out
// of range, or a value with a zero byte fails the read (the archive's sticky
// error) and leaves the object as it was.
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

// The stored form's tag and the newest version this reader knows.
inline constexpr int32_t kQNVKStoredFormTag = -2;
inline constexpr int32_t kQNVKStoredFormVersion = 2;

class QNArchive;
class QNVKCalculationContext;

// The type of a prompt's values.
enum class QNVKPromptValueType : int32_t { Character = 0, Number = 1, Date = 2 };
inline constexpr int32_t kQNVKPromptValueTypeCount = 3;

// The two options of a prompt.
struct QNVKPromptOptions {
  bool severalValues = false;  // the answer may hold several values
  QNVKPromptValueType valueType = QNVKPromptValueType::Character;
  friend bool operator==(const QNVKPromptOptions&, const QNVKPromptOptions&) = default;
};

// The options of a prompt that is an operand of a condition: several values
// when the condition's operator takes a list (in list, not in list, each
// value: codes 9, 10, 15); the value type from the object's data type
// (universe codes: 2 character and 5 long text give character, 3 date,
// anything else number).
[[nodiscard]] QNVKPromptOptions QNVKPromptOptionsFor(int32_t conditionOperator, int32_t objectDataType);

// The universe object a prompt is bound to.
struct QNVKPromptBinding {
  QNString objectName;   // the object's name ("Class\Object")
  QNString valueSource;  // where its values come from
  QNString universeRef;  // its universe, in the reference's text form
  QNVKPromptOptions options;
};

// What the bound object offers for answering; recorded when prompts are
// prepared for a run.
struct QNVKListOfValues {
  bool offered = false;
  QNString description;
  int32_t valueCode = 0;
};

struct QNVKPrompt {
  QNString name;                 // the question text
  std::vector<QNString> values;  // the answer, one entry per value
  bool answered = false;
  QNString objectName;           // the universe object the prompt is bound to, if any
  QNString valueSource;
  QNString universeRef;
  QNVKPromptOptions options;
  QNVKListOfValues listOfValues;
  bool inUse = false;            // the use mark; never stored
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
  // ListPrompts and then the use mark on every prompt found.
  QNSuccess UseSQL(const QNString& sql, std::vector<QNString>* found = nullptr);
  // Clears the use mark of each named prompt (names not known are skipped).
  void ClearUseMarks(const std::vector<QNString>& names);
  // False for a prompt not known.
  [[nodiscard]] bool IsInUse(const QNString& name);

  // Binds the named prompt to a universe object, adding the prompt when it
  // is not known yet (its answer, if any, stays). Fails with kQNVKBadAnswer
  // for a name or text holding a zero byte or an empty name.
  QNSuccess Bind(const QNString& name, const QNVKPromptBinding& binding);
  // Records the list of values of a known prompt; fails for an unknown one
  // or a description with a zero byte (kQNVKBadAnswer).
  QNSuccess SetListOfValues(const QNString& name, const QNVKListOfValues& listOfValues);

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

  // Replaces each prompt of the SQL text by its quoted answer, several
  // values separated by ","; a prompt right after the keyword IN becomes a
  // parenthesised list ("x IN @variable('Q')" -> "x IN ('a','b')").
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
  // A prompt known without an object takes the binding another copy has.
  static void TakeBindingIfUnbound(QNVKPrompt& known, const QNVKPrompt& other);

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
