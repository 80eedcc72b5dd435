// Prompt syntax of user-edited SQL: every "[text]" group becomes an
// "@variable('prompt')" call that the middleware layer answers by asking the
// user. Brackets that do not pair up are left as they stand.
#include "stmtforge/sql_generator.h"

QNString _QNSqlGenerator::MakeVariablePrompt(std::string_view group) {
  size_t semicolons = 0;
  for (char c : group) semicolons += c == ';' ? 1 : 0;
  QNString prompt;
  if (semicolons == 0) {
    prompt = QNString(group);
  } else if (semicolons == 1) {
    prompt = QNString(group.substr(group.find(';') + 1));
  } else if (semicolons == 2) {
    const size_t second = group.find(';', group.find(';') + 1);
    prompt = QNString(group.substr(second + 1));
    prompt.TrimLeft();
  }
  prompt.Replace("'", "''");
  return "@variable('" + prompt + "')";
}

void _QNSqlGenerator::ConvertPromptSyntax(QNString& sql) {
  sql.Replace("([", "[");
  sql.Replace("])", "]");
  // Each round removes one "]" and writes none, so the loop ends; a "["
  // without a "]" after it ends the conversion there.
  for (;;) {
    const size_t open = sql.Find('[');
    if (open == QNString::npos) break;
    const size_t close = sql.Find(']', open + 1);
    if (close == QNString::npos) break;
    const QNString prompt = MakeVariablePrompt(sql.view().substr(open + 1, close - open - 1));
    sql = sql.Left(open) + prompt + sql.Mid(close + 1);
  }
  sql.Replace(",'\xB3'", "");
  sql.Replace("\r\n;", "");
}
