// Operator texts from the RDBMS parameters and operand values as SQL.
// Values are user input: a constant reaches the SQL only as a quoted
// literal (quotes doubled) or as a number that parses as one; anything else
// is refused with an error code, never written. A condition whose operands
// do not fit its operator is refused too: written, it would test something
// else or nothing at all.
#include <cctype>
#include <string>

#include "generator_private.h"
#include "querymodel/conditions.h"

namespace {

// The RDBMS parameters' key of each operator that has a text of its own;
// NOT BETWEEN is written with the BETWEEN text.
struct OperatorKey {
  int32_t op;
  std::string_view key;
};

constexpr OperatorKey kOperatorKeys[] = {
    {kQNOpEqual, "EQUAL"},         {kQNOpDiff, "DIFF"},         {kQNOpStrictSup, "STRICT_SUP"},
    {kQNOpSup, "SUP"},             {kQNOpStrictInf, "STRICT_INF"}, {kQNOpInf, "INF"},
    {kQNOpBetween, "BETWEEN"},     {kQNOpNotBetween, "BETWEEN"}, {kQNOpInList, "IN_LIST"},
    {kQNOpNotInList, "NOT_IN_LIST"}, {kQNOpNull, "NULL"},       {kQNOpNotNull, "NOT_NULL"},
    {kQNOpMatch, "MATCH"},         {kQNOpNotMatch, "NOT_MATCH"},
};

std::string_view OperatorKeyOf(int32_t op) {
  for (const OperatorKey& entry : kOperatorKeys)
    if (entry.op == op) return entry.key;
  return {};
}

// Operator names as queries and the RDBMS parameters spell them, for
// messages.
constexpr OperatorKey kOperatorNames[] = {
    {kQNOpEqual, "EQUAL"},           {kQNOpDiff, "DIFF"},
    {kQNOpStrictSup, "STRICT_SUP"},  {kQNOpSup, "SUP"},
    {kQNOpStrictInf, "STRICT_INF"},  {kQNOpInf, "INF"},
    {kQNOpBetween, "BETWEEN"},       {kQNOpNotBetween, "NOT_BETWEEN"},
    {kQNOpInList, "IN_LIST"},        {kQNOpNotInList, "NOT_IN_LIST"},
    {kQNOpNull, "NULL"},             {kQNOpNotNull, "NOT_NULL"},
    {kQNOpMatch, "MATCH"},           {kQNOpNotMatch, "NOT_MATCH"},
    {kQNOpEachValue, "EACH_VALUE"},  {kQNOpExcept, "EXCEPT"},
};

std::string_view OperatorNameOf(int32_t op) {
  for (const OperatorKey& entry : kOperatorNames)
    if (entry.op == op) return entry.key;
  return {};
}

// Operand types whose values the SQL holds: a constant, a prompt, an object
// reference. Sub-query operands hold their query elsewhere.
bool CarriesValues(int32_t operandType) {
  switch (operandType) {
    case kQNOperandConstant:
    case kQNOperandPrompt:
    case kQNOperandObject:
    case kQNOperandHostValue:
    case kQNOperandHostList:
      return true;
    default:
      return false;
  }
}

std::string Plural(int count, std::string_view noun) {
  return std::to_string(count) + " " + std::string(noun) + (count == 1 ? "" : "s");
}

QNString Quoted(const QNString& value) {
  QNString text = value;
  text.Replace("'", "''");
  return "'" + text + "'";
}

// A plain decimal number: sign, digits, one decimal point, an exponent.
bool IsNumber(std::string_view v) {
  size_t i = 0;
  if (i < v.size() && (v[i] == '+' || v[i] == '-')) ++i;
  bool digits = false;
  while (i < v.size() && std::isdigit(static_cast<unsigned char>(v[i]))) ++i, digits = true;
  if (i < v.size() && v[i] == '.') {
    ++i;
    while (i < v.size() && std::isdigit(static_cast<unsigned char>(v[i]))) ++i, digits = true;
  }
  if (!digits) return false;
  if (i < v.size() && (v[i] == 'e' || v[i] == 'E')) {
    ++i;
    if (i < v.size() && (v[i] == '+' || v[i] == '-')) ++i;
    bool exponent = false;
    while (i < v.size() && std::isdigit(static_cast<unsigned char>(v[i]))) ++i, exponent = true;
    if (!exponent) return false;
  }
  return i == v.size();
}

}  // namespace

int _QNSqlGenerator::CheckOperandArity(const QNReqCondition& condition) {
  if (condition.IsPredefinedCondition()) return 1;
  const int32_t op = condition.GetOperator();
  const std::string_view name = OperatorNameOf(op);
  // No operator, or a code the model does not know: the operator lookup
  // refuses it.
  if (name.empty()) return 1;
  uint16_t arity = 0;
  int isList = 0;
  condition.GetOperatorArity(op, arity, isList);
  std::string problem;
  const int count = condition.GetOperandCount();
  if (count != arity) {
    problem = std::string(name) + " takes " + Plural(arity, "operand") + ", not " + std::to_string(count);
  } else {
    for (int i = 0; i < count && problem.empty(); ++i) {
      const QNReqConditionOperand* operand = condition.GetOperand(i);
      if (operand == nullptr) {
        problem = std::string(name) + " has no operand " + std::to_string(i + 1);
        break;
      }
      if (!CarriesValues(operand->GetType())) continue;
      const int values = operand->GetValueCount();
      if (isList && values == 0)
        problem = std::string(name) + " takes one value or more, not none";
      else if (!isList && values != 1)
        problem = std::string(name) + " takes one value per operand, not " + std::to_string(values);
    }
  }
  if (problem.empty()) return 1;
  const int32_t id = condition.GetObjectId();
  QNUniverseDictionary* dictionary = universe_ != nullptr ? universe_->GetDictionary() : nullptr;
  const QNUniverseItem* item = dictionary != nullptr ? dictionary->GetObject(id) : nullptr;
  const std::string object = item != nullptr ? "\"" + std::string(item->GetName(2).view()) + "\""
                                             : "object " + std::to_string(id);
  if (error_ == 0) {
    error_ = kQNGenMissingPart;
    errorText_ = QNString("the condition on " + object + ": " + problem);
  }
  return 0;
}

int _QNSqlGenerator::GetOperatorSQL(int32_t op, QNString& out) {
  const std::string_view name = OperatorKeyOf(op);
  const QNOperatorEntry* entry = parameters_ != nullptr && !name.empty() ? parameters_->GetOperator(name) : nullptr;
  if (entry == nullptr) {
    error_ = kQNGenMissingOperator;
    return 0;
  }
  out = entry->sql;
  return 1;
}

int _QNSqlGenerator::GenerateOperand(int32_t dataType, int32_t operandType, const QNString& value, QNString& out) {
  switch (operandType) {
    case kQNOperandConstant: {
      if (dataType == kQNDataNumber) {
        QNString number = value;
        number.Trim();
        if (!IsNumber(number.view())) {
          error_ = kQNGenMissingPart;
          return 0;
        }
        out += number;
        return 1;
      }
      if (dataType == kQNDataCharacter || dataType == kQNDataLongText || dataType == kQNDataDate) {
        out += Quoted(value);
        return 1;
      }
      error_ = kQNGenMissingPart;
      return 0;
    }
    case kQNOperandPrompt:
    case kQNOperandHostValue:
    case kQNOperandHostList: {  // written like prompts
      QNString prompt = value;
      prompt.Replace("'", "''");
      out += "@variable('" + prompt + "')";
      return 1;
    }
    case kQNOperandObject: {  // the value is the object's id
      int32_t id = 0;
      QNUniverseDictionary* dictionary = universe_ != nullptr ? universe_->GetDictionary() : nullptr;
      const QNUniverseItem* item = value.ToInt(id) && dictionary != nullptr ? dictionary->GetObject(id) : nullptr;
      QNString sql;
      if (item == nullptr || !item->GetSelectSql(sql, tableTexts_, kQNSqlRender) || sql.IsEmpty()) {
        error_ = kQNGenMissingObject;
        return 0;
      }
      out += sql;
      return 1;
    }
    case kQNOperandSubQueryAll:
      out += "ALL ";
      return 1;
    case kQNOperandSubQueryAny:
      out += "ANY ";
      return 1;
    default:
      return 1;
  }
}

void _QNSqlGenerator::WriteConditionLines(const std::vector<QNGenConditionLine>& lines, std::string_view keyword,
                                          QNString& clause) const {
  if (lines.empty()) return;
  const QNString& lb = lineBreak_;
  clause += clause.IsEmpty() ? QNString(keyword) + lb + "  " + "( " : QNString("  AND  (");
  clause += lb + "  ";
  auto restrictionLine = [&](const QNGenConditionLine& line) {
    return "  AND  (" + line.restriction + ")";
  };
  if (lines.size() == 1) {
    clause += lines[0].text + lb;
    if (!lines[0].restriction.IsEmpty()) clause += restrictionLine(lines[0]) + lb;
  } else {
    // Depth of the brackets opened so far; a level drop closes at most
    // what is open, and the last condition closes the rest.
    int depth = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
      const QNGenConditionLine& line = lines[i];
      const bool last = i + 1 == lines.size();
      int closers = 0;
      if (!last) {
        const int step = lines[i + 1].level - line.level;
        if (step > 0) {
          clause += QNString(static_cast<size_t>(step), '(');
          depth += step;
        } else if (step < 0) {
          closers = std::min(-step, depth);
        }
      } else {
        closers = depth;
      }
      depth -= closers;
      const QNString close(static_cast<size_t>(closers), ')');
      if (line.restriction.IsEmpty()) {
        clause += line.text + close + lb;
      } else {
        clause += line.text + lb + restrictionLine(line) + close + lb;
      }
      if (!last) clause += lines[i + 1].link == 3 ? "  OR   " : "  AND  ";
    }
  }
  clause += "  )" + lb;
}
