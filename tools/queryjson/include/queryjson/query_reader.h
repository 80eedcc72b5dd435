// Reading a query description: the JSON form of docs/query-format.md (a
// query's requests with their result objects, conditions, operands, sorts
// and sub-queries, and the query's filters), turned into the query model's
// objects over one universe. Objects and predefined conditions are named by
// class and name and looked up in the universe's dictionary.
//
// Error channel: QNSuccess with the codes below; the message names the
// JSON path of the value at fault ("requests[0].conditions[1]: unknown
// operator \"EQUALS\""). Nothing of the JSON library escapes.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "groundlib/success.h"
#include "query/query.h"

class QNUniverse;

enum : uint16_t {
  kQNQueryJsonUnreadable = 0x0D01,  // the file cannot be read
  kQNQueryJsonSyntax = 0x0D02,      // not JSON, or not a query description at all
  kQNQueryJsonInvalid = 0x0D03,     // a value of the wrong type, or naming nothing in the universe
};

// Builds the query described by text over universe. On failure out is left
// as it was and error says what is wrong. The query keeps a pointer to
// universe, which must outlive it.
QNSuccess QNReadQueryJson(std::string_view text, QNUniverse& universe, std::unique_ptr<_QNQuery>& out,
                          std::string& error);

// The same, reading the text from the file at path.
QNSuccess QNReadQueryJsonFile(const std::string& path, QNUniverse& universe, std::unique_ptr<_QNQuery>& out,
                              std::string& error);
