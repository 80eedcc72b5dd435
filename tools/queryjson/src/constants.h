// The constants of a query description checked against the data type of
// the object they are compared with, before any SQL is written: a number
// for a number object (a JSON number or a text that reads as one), a date
// text for a date object, a text for a character object.
#pragma once

#include <cstdint>
#include <string>

#include "json_fields.h"

namespace queryjson_internal {

// The constant's text as the query model keeps it; false with why set when
// the value does not fit an object of dataType.
bool ConstantText(int32_t dataType, const json& value, std::string& text, std::string& why);

// "YYYY-MM-DD" or "YYYY-MM-DD HH:MM:SS", a day of the calendar.
bool IsDateText(std::string_view text);
// Sign, digits, one decimal point, an exponent: the numbers SQL reads.
bool IsNumberText(std::string_view text);

}  // namespace queryjson_internal
