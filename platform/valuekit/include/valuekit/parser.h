// Parser of the engine texts: function calls, paths to columns, strings,
// numbers and "$...$" placeholders.
//
// Grammar:
//   expr        := call | path | string | number | placeholder | name
//   call        := name "(" [ expr { "," expr } ] ")"
//   path        := name "/" name [ "[" [ expr ] "]" ]
//   string      := '"' { char | '""' } '"' | "'" { char | "''" } "'"
//   number      := [ "-" ] digits [ "." digits ] [ ("e"|"E") [sign] digits ]
//   placeholder := "$" { char except "$" } "$"
//   name        := a run of characters other than , ( ) / [ ] ' " (blanks
//                  around it are not part of it)
// A name that reads entirely as a number is a number.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "groundlib/qnstring.h"
#include "groundlib/success.h"

inline constexpr uint16_t kQNVKSyntaxError = 302;

struct QNVKNode {
  enum class Kind { Call, Path, String, Number, Placeholder, Name };
  enum class Index { None, Current, Expression };

  Kind kind = Kind::Name;
  QNString text;      // call and name: the name; string: its value; placeholder: inside the "$"
  double number = 0;
  QNString table;     // path: the table part
  QNString column;    // path: the column part
  Index index = Index::None;
  std::vector<std::unique_ptr<QNVKNode>> args;  // call arguments; path: the index expression
  size_t position = 0;  // offset in the text, for messages
};

// On failure `out` is null and `error` (when given) says where and why.
QNSuccess QNVKParse(std::string_view text, std::unique_ptr<QNVKNode>& out, QNString* error = nullptr);

// The names of every table the expression refers to (table arguments and the
// table part of paths), each once, in order of appearance.
void QNVKCollectTableNames(const QNVKNode& node, std::vector<QNString>& out);
