// Date and time texts by pattern, and in the user's locale.
//
// Date pattern letters (case-insensitive, so "DD/MM/YYYY" and "dd/MM/yyyy"
// agree): d one or two digits of the day, dd two digits; M and MM the month
// the same way; yy two digits of the year, yyyy four. Time pattern letters:
// H and HH the hour of 24, h and hh the hour of 12, m and mm minutes, s and ss
// seconds, tt "AM" or "PM". Text between single quotes is literal ('' is a
// quote); any other character stands for itself.
//
// Parsing reads one or two digits for every day, month, hour, minute and
// second field, four for yyyy and two for yy (00-29 are 2000-2029, 30-99 are
// 1930-1999); literals must match; blanks around the text are ignored; the
// whole text must be used and the date or time must exist.
#pragma once

#include "groundlib/qnstring.h"
#include "utilkit/datetime.h"

[[nodiscard]] QNString QNFormatDate(QNDate date, std::string_view pattern);
[[nodiscard]] QNString QNFormatTime(QNTime time, std::string_view pattern);
[[nodiscard]] bool QNParseDate(std::string_view text, std::string_view pattern, QNDate& out);
[[nodiscard]] bool QNParseTime(std::string_view text, std::string_view pattern, QNTime& out);

// The same in the locale's short date format and time format. An invalid
// value formats as an empty text.
[[nodiscard]] QNString QNFormatLocaleDate(QNDate date);
[[nodiscard]] QNString QNFormatLocaleTime(QNTime time);
[[nodiscard]] bool QNParseLocaleDate(std::string_view text, QNDate& out);
