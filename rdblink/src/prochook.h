// The logging procedure that Sybase connections may run before each
// statement: its name comes from the registry value "CustomizedSP", and it
// receives the owner text, two universe descriptor texts, the current date
// and time, and the statement's SQL.
//
// Every argument travels as an SQL string literal (single quotes, quotes
// inside doubled); the procedure name must be a plain identifier. Nothing
// of the user's SQL is ever spliced into the command as SQL.
#pragma once

#include <string_view>

#include "groundlib/qnstring.h"

namespace rdblink {

inline constexpr size_t kHookTextChars = 35;
inline constexpr size_t kHookSqlChars = 255;

struct HookArguments {
  QNString owner;
  QNString firstDescriptor;
  QNString secondDescriptor;  // "." counts as empty
  QNString dateTime;
  QNString sql;
};

// A name of letters, digits and "_", "$", "#", "@", in parts joined by ".".
[[nodiscard]] bool IsProcedureName(std::string_view name);
// 'text' with every quote doubled.
[[nodiscard]] QNString QuoteLiteral(std::string_view text);
// "exec <name> 'owner','first','second','date time','sql'", texts cut
// (on character boundaries) before they are quoted. Empty when the name is
// not a procedure name.
[[nodiscard]] QNString ProcedureHookCommand(std::string_view name, const HookArguments& args);
// The procedure named in the settings (empty when none or not a name).
[[nodiscard]] QNString ConfiguredHookProcedure();

}  // namespace rdblink
