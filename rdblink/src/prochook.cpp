// Building the command of the logging procedure.
#include "prochook.h"

#include "rdblink/sqldataaccessimpl.h"
#include "settingslib/settings.h"

namespace rdblink {
namespace {

// The procedure name enters the command unquoted, so it must first pass a character check, while
// the five arguments enter as quoted literals. The configured name is checked when it is read from
// the settings, and a name is checked again when the command is built. Both steps answer an empty
// text when the name does not pass, so empty means there is nothing to run.
bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
         c == '#' || c == '@';
}

}  // namespace

bool IsProcedureName(std::string_view name) {
  if (name.empty() || name.front() == '.' || name.back() == '.') return false;
  char previous = 0;
  for (char c : name) {
    if (c == '.') {
      if (previous == '.') return false;
    } else if (!IsNameChar(c)) {
      return false;
    }
    previous = c;
  }
  return true;
}

QNString QuoteLiteral(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    out += c;
    if (c == '\'') out += '\'';
  }
  out += '\'';
  return QNString(std::move(out));
}

QNString ProcedureHookCommand(std::string_view name, const HookArguments& args) {
  if (!IsProcedureName(name)) return {};
  const QNString second = args.secondDescriptor == "." ? QNString() : args.secondDescriptor;
  QNString command = "exec " + QNString(name) + " ";
  // Texts are cut before quoting, since a later cut could drop the closing quote or half of a
  // doubled one. A text of 35 quotes thus becomes 72 characters.
  command += QuoteLiteral(args.owner.CutUtf8(kHookTextChars).view());
  command += "," + QuoteLiteral(args.firstDescriptor.CutUtf8(kHookTextChars).view());
  command += "," + QuoteLiteral(second.CutUtf8(kHookTextChars).view());
  command += "," + QuoteLiteral(args.dateTime.view());
  command += "," + QuoteLiteral(args.sql.CutUtf8(kHookSqlChars).view());
  return command;
}

QNString ConfiguredHookProcedure() {
  QNString name;
  const QNRegisterySection section = QNPrf_GetRootSection().SubSection(lpSupervApplSection);
  if (section.GetString(kQNRdbLinkProcedureKey, name).IsFailure()) return {};
  name.Trim();
  return IsProcedureName(name.view()) ? name : QNString();
}

}  // namespace rdblink
