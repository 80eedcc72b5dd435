// Statement texts of the RDBMS data access: cleaning a statement for the
// middleware, finding the words that make an SQL text run as one statement,
// and splitting an SQL text into its statements.
//
// All three read the text with one scanner that knows quoted literals
// ('...', with '' inside), quoted identifiers ("..."), line comments
// (-- to the end of the line) and block comments (/* ... */); only what lies
// outside them is treated as SQL.
#pragma once

#include <string_view>
#include <vector>

#include "groundlib/qnstring.h"

namespace rdblink {

// ";" and line breaks become blanks, except inside literals, quoted
// identifiers and comments; the line break that ends a "--" comment is kept,
// since blanking it would comment out the rest of the statement.
[[nodiscard]] QNString CleanStatement(std::string_view sql);

// Whether the word (ASCII case ignored) stands in the SQL as a word of its
// own, outside literals and comments: CREATE_DATE or CREATED_ON are not CREATE.
[[nodiscard]] bool ContainsKeyword(std::string_view sql, std::string_view word);

// How an SQL text runs in split mode.
struct StatementPlan {
  enum class Kind {
    Procedure,  // CREATE or PROCEDURE: one statement, the procedure-text flag set
    Exec,       // EXEC: one statement
    Split,      // the pieces below (a single piece runs the text unchanged)
  };
  Kind kind = Kind::Split;
  std::vector<QNString> pieces;
};

// Splits before each SELECT that begins a line, unless that SELECT lies in
// a literal, a comment or parentheses, or follows a set operator (UNION,
// INTERSECT, MINUS, EXCEPT, ALL, DISTINCT), where it continues the statement
// before it. Pieces that hold no SQL (blanks and comments only) are dropped.
[[nodiscard]] StatementPlan AnalyseStatements(std::string_view sql);

}  // namespace rdblink
