// Prompt variables: finding @variable('...') in SQL, answers, substitution.
#include "valuekit/variables.h"

#include <algorithm>
#include <functional>

namespace {
// Finds prompts in SQL text, keeps what is known about each, and writes their answers back as SQL
// literals. Scan is the one reader of the syntax: ListPrompts registers the names it reports, and
// Substitute replaces the spans it reports. In between, Bind attaches details and SetAnswer stores
// values. Prompts are looked up by name in the list of Holder(), and Substitute needs each prompt
// of the text registered and answered.
constexpr std::string_view kMarker = "@variable";

// Walks the SQL text, calling `onPrompt(start, end, name)` for each prompt;
// string literals of the SQL are skipped so that a marker inside one is text.
QNSuccess Scan(std::string_view sql, const std::function<void(size_t, size_t, const QNString&)>& onPrompt) {
  size_t i = 0;
  while (i < sql.size()) {
    const char c = sql[i];
    if (c == '\'') {
      // A doubled quote inside a literal needs no special case: 'it''s' is skipped as two literals
      // side by side.
      const size_t end = sql.find('\'', i + 1);
      if (end == std::string_view::npos) return QNSuccess::Ok();  // an open literal: nothing more to find
      i = end + 1;
      continue;
    }
    if (c == '@' && QNString(sql.substr(i, kMarker.size())).EqualsNoCase(kMarker)) {
      size_t p = i + kMarker.size();
      auto blanks = [&] { while (p < sql.size() && (sql[p] == ' ' || sql[p] == '\t')) ++p; };
      blanks();
      // The marker without a parenthesis is plain text, so scanning goes on; after the parenthesis
      // a wrong form is an error.
      if (p >= sql.size() || sql[p] != '(') { i = p; continue; }
      ++p;
      blanks();
      if (p >= sql.size() || sql[p] != '\'') return QNSuccess::Fail(kQNVKBadPromptSyntax);
      ++p;
      QNString name;
      for (;;) {
        if (p >= sql.size()) return QNSuccess::Fail(kQNVKBadPromptSyntax);
        if (sql[p] == '\'') {
          if (p + 1 < sql.size() && sql[p + 1] == '\'') { name += '\''; p += 2; continue; }
          ++p;
          break;
        }
        name += sql[p++];
      }
      blanks();
      if (p >= sql.size() || sql[p] != ')') return QNSuccess::Fail(kQNVKBadPromptSyntax);
      onPrompt(i, p + 1, name);
      i = p + 1;
      continue;
    }
    ++i;
  }
  return QNSuccess::Ok();
}
// Marks characters that may belong to an identifier, so that FollowsInKeyword does not take the
// end of MARGIN or of t.IN for the keyword. Bytes from 0x80 up count, as they may be part of a
// letter.
bool IsWordCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
         c == '"' || c == '$' || c == '#' || c == '@' || static_cast<unsigned char>(c) >= 0x80;
}

// Whether the text before `at` ends with the keyword IN (blanks and line
// breaks between them), as in "x IN @variable(...)" or "x NOT IN ...".
bool FollowsInKeyword(std::string_view sql, size_t at) {
  size_t end = at;
  while (end > 0 && (sql[end - 1] == ' ' || sql[end - 1] == '\t' || sql[end - 1] == '\r' || sql[end - 1] == '\n'))
    --end;
  constexpr std::string_view kIn = "IN";
  if (end < kIn.size()) return false;
  const size_t start = end - kIn.size();
  if (!QNString(sql.substr(start, kIn.size())).EqualsNoCase(kIn)) return false;
  return start == 0 || !IsWordCharacter(sql[start - 1]);
}
}  // namespace

// The whole text is scanned before the list is touched, so a syntax error registers nothing. Known
// prompts keep their binding and answers; found gets each name once, in order of first appearance.
QNSuccess QNVKVariables::ListPrompts(const QNString& sql, std::vector<QNString>* found) {
  std::vector<QNString> names;
  QNSuccess s = Scan(sql.view(), [&](size_t, size_t, const QNString& name) {
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  });
  if (s.IsFailure()) return s;
  auto& list = Holder().prompts_;
  for (const QNString& n : names) {
    if (!Find(n)) {
      QNVKPrompt prompt;
      prompt.name = n;
      list.push_back(std::move(prompt));
    }
    if (parent_) NoteOwnName(n);
  }
  if (found) *found = std::move(names);
  return QNSuccess::Ok();
}

// Marks are only added here: prompts of an earlier statement stay in use until ClearUseMarks is
// called with their names.
QNSuccess QNVKVariables::UseSQL(const QNString& sql, std::vector<QNString>* found) {
  std::vector<QNString> names;
  QNSuccess s = ListPrompts(sql, &names);
  if (s.IsFailure()) return s;
  for (const QNString& n : names)
    if (QNVKPrompt* p = Find(n)) p->inUse = true;
  if (found) *found = std::move(names);
  return QNSuccess::Ok();
}

void QNVKVariables::ClearUseMarks(const std::vector<QNString>& names) {
  for (const QNString& n : names)
    if (QNVKPrompt* p = Find(n)) p->inUse = false;
}

bool QNVKVariables::IsInUse(const QNString& name) {
  const QNVKPrompt* p = Find(name);
  return p && p->inUse;
}

// Creates the prompt if it is unknown, or replaces the binding of a known one; its answer, use
// mark and list of values stay. Texts with a zero character are refused before anything changes.
QNSuccess QNVKVariables::Bind(const QNString& name, const QNVKPromptBinding& binding) {
  const auto hasZero = [](const QNString& text) { return text.Find('\0') != QNString::npos; };
  if (name.IsEmpty() || hasZero(name) || hasZero(binding.objectName) || hasZero(binding.valueSource) ||
      hasZero(binding.universeRef))
    return QNSuccess::Fail(kQNVKBadAnswer);
  QNVKPrompt* p = Find(name);
  if (!p) {
    QNVKPrompt added;
    added.name = name;
    Holder().prompts_.push_back(std::move(added));
    p = &Holder().prompts_.back();
  }
  if (parent_) NoteOwnName(name);
  p->objectName = binding.objectName;
  p->valueSource = binding.valueSource;
  p->universeRef = binding.universeRef;
  p->options = binding.options;
  return QNSuccess::Ok();
}

QNSuccess QNVKVariables::SetListOfValues(const QNString& name, const QNVKListOfValues& listOfValues) {
  QNVKPrompt* p = Find(name);
  if (!p) return QNSuccess::Fail();
  if (listOfValues.description.Find('\0') != QNString::npos) return QNSuccess::Fail(kQNVKBadAnswer);
  p->listOfValues = listOfValues;
  return QNSuccess::Ok();
}

// An empty objectName marks a prompt as unbound. A binding already there wins; otherwise all its
// parts are taken together, so that two sources do not mix. Answers are not copied.
void QNVKVariables::TakeBindingIfUnbound(QNVKPrompt& known, const QNVKPrompt& other) {
  if (!known.objectName.IsEmpty() || other.objectName.IsEmpty()) return;
  known.objectName = other.objectName;
  known.valueSource = other.valueSource;
  known.universeRef = other.universeRef;
  known.options = other.options;
  known.listOfValues = other.listOfValues;
}

// Operator 9 with data type 3 gives several values of type Date; a data type not listed falls to
// Number.
QNVKPromptOptions QNVKPromptOptionsFor(int32_t conditionOperator, int32_t objectDataType) {
  // Operator codes of conditions and data types of universe objects.
  constexpr int32_t kOpInList = 9, kOpNotInList = 10, kOpEachValue = 15;
  constexpr int32_t kDataCharacter = 2, kDataDate = 3, kDataLongText = 5;
  QNVKPromptOptions options;
  options.severalValues =
      conditionOperator == kOpInList || conditionOperator == kOpNotInList || conditionOperator == kOpEachValue;
  if (objectDataType == kDataCharacter || objectDataType == kDataLongText) {
    options.valueType = QNVKPromptValueType::Character;
  } else if (objectDataType == kDataDate) {
    options.valueType = QNVKPromptValueType::Date;
  } else {
    options.valueType = QNVKPromptValueType::Number;
  }
  return options;
}

QNVKPrompt* QNVKVariables::Prompt(size_t i) {
  auto& list = Holder().prompts_;
  return i < list.size() ? &list[i] : nullptr;
}

QNVKPrompt* QNVKVariables::Find(const QNString& name) {
  for (QNVKPrompt& p : Holder().prompts_)
    if (p.name == name) return &p;
  return nullptr;
}

std::vector<QNString> QNVKVariables::Names() {
  std::vector<QNString> out;
  for (const QNVKPrompt& p : Holder().prompts_) out.push_back(p.name);
  return out;
}

// All values are checked before any is stored, so a refused answer leaves the old one. An empty
// list counts as an answer.
QNSuccess QNVKVariables::SetAnswer(const QNString& name, std::vector<QNString> values) {
  QNVKPrompt* p = Find(name);
  if (!p) return QNSuccess::Fail();
  for (const QNString& v : values)
    if (v.Find('\0') != QNString::npos) return QNSuccess::Fail(kQNVKBadAnswer);
  p->values = std::move(values);
  p->answered = true;
  return QNSuccess::Ok();
}

// Joins the values with semicolons: A and B give A;B. out is emptied first, so an unknown name
// leaves it empty.
QNSuccess QNVKVariables::GetAnswerText(const QNString& name, QNString& out) {
  out.Empty();
  QNVKPrompt* p = Find(name);
  if (!p) return QNSuccess::Fail();
  for (size_t i = 0; i < p->values.size(); ++i) {
    if (i) out += ';';
    out += p->values[i].view();
  }
  return QNSuccess::Ok();
}

void QNVKVariables::ResetAnswers() {
  for (QNVKPrompt& p : Holder().prompts_) {
    p.values.clear();
    p.answered = false;
  }
}

void QNVKVariables::AnswerEmptyWhereUnanswered() {
  for (QNVKPrompt& p : Holder().prompts_)
    if (!p.answered) {
      // One empty string rather than no value; Substitute writes '' for either.
      p.values.assign(1, QNString());
      p.answered = true;
    }
}

// Asks for nothing itself: it only checks that each registered prompt, in use or not, is answered.
QNSuccess QNVKVariables::ObtainAnswers() {
  for (const QNVKPrompt& p : Holder().prompts_)
    if (!p.answered) return QNSuccess::Fail(kQNVKPromptsUnanswered);
  return QNSuccess::Ok();
}

// Doubles each quote, so it's becomes 'it''s' and a quote in the value does not end the literal
// early.
QNSuccess QNVKVariables::QuoteValue(const QNString& value, QNString& out) {
  if (value.Find('\0') != QNString::npos) return QNSuccess::Fail(kQNVKBadAnswer);
  out = "'";
  for (char c : value.view()) {
    if (c == '\'') out += '\'';
    out += c;
  }
  out += '\'';
  return QNSuccess::Ok();
}

// Scan only collects the replacements; the text is rebuilt afterwards because the offsets refer to
// the unchanged sql, which also stays as it was after a failure. With the answers A and B, "x IN
// @variable('Q')" becomes "x IN ('A','B')".
QNSuccess QNVKVariables::Substitute(QNString& sql) {
  struct Piece { size_t start, end; QNString text; };
  std::vector<Piece> pieces;
  QNSuccess bad = QNSuccess::Ok();
  QNSuccess s = Scan(sql.view(), [&](size_t start, size_t end, const QNString& name) {
    QNVKPrompt* p = Find(name);
    // The callback cannot stop Scan, so a failure is kept in bad and read after the walk.
    if (!p || !p->answered) { bad = QNSuccess::Fail(kQNVKPromptsUnanswered); return; }
    QNString text;
    for (size_t i = 0; i < p->values.size(); ++i) {
      QNString q;
      if (QuoteValue(p->values[i], q).IsFailure()) { bad = QNSuccess::Fail(kQNVKBadAnswer); return; }
      if (i) text += ',';
      text += q.view();
    }
    if (p->values.empty()) text = "''";
    // "x IN @variable('Q')" is how conditions write a prompt of several
    // values: the list needs its parentheses, for one value as for many.
    if (FollowsInKeyword(sql.view(), start)) text = "(" + text + ")";
    pieces.push_back({start, end, text});
  });
  if (s.IsFailure()) return s;
  if (bad.IsFailure()) return bad;
  QNString out;
  size_t at = 0;
  // Copies the text between prompts, then the replacement; the pieces are in text order because
  // Scan moves forward.
  for (const Piece& p : pieces) {
    out += sql.view().substr(at, p.start - at);
    out += p.text.view();
    at = p.end;
  }
  out += sql.view().substr(at);
  sql = out;
  return QNSuccess::Ok();
}
