// QNScan: the pattern scanner used to read declared prototypes.
//
// The pattern holds literal characters and "%b" fields. A field takes text up
// to the literal that follows it in the pattern (blanks around a field are
// trimmed); the last field takes the rest of the input. A blank in the pattern
// matches any run of blanks. A field that takes no text ends the scan
// (except the last field). Answers the number of fields filled; the
// outputs of fields that were not reached are left empty.
#pragma once

#include <initializer_list>

#include "groundlib/qnstring.h"

int QNScan(std::string_view input, std::string_view pattern, std::initializer_list<QNString*> fields);
