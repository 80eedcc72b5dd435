// The regional settings: the environment's locale, read through a locale
// object of its own (newlocale) so that the process's C locale never changes,
// or the settings a test set.
#include "utilkit/regional_settings.h"

#include <langinfo.h>
#include <locale.h>

#include <mutex>
#include <optional>

namespace {

std::mutex g_localeMutex;
std::optional<QNLocaleInfo> g_testLocale;

// A strftime date or time format in the pattern letters of dateformat.h.
QNString FromStrftime(std::string_view f) {
  QNString out;
  for (size_t i = 0; i < f.size(); ++i) {
    if (f[i] != '%' || i + 1 == f.size()) {
      // Letters outside quotes would read as fields.
      if ((f[i] >= 'a' && f[i] <= 'z') || (f[i] >= 'A' && f[i] <= 'Z')) {
        out += '\'';
        out += f[i];
        out += '\'';
      } else if (f[i] == '\'') {
        out += "''";
      } else {
        out += f[i];
      }
      continue;
    }
    char c = f[++i];
    while ((c == 'E' || c == 'O' || c == '-' || c == '_' || c == '0') && i + 1 < f.size()) c = f[++i];
    switch (c) {
      case 'd': out += "dd"; break;
      case 'e': out += "d"; break;
      case 'm': out += "MM"; break;
      case 'y': out += "yy"; break;
      case 'Y': out += "yyyy"; break;
      case 'F': out += "yyyy-MM-dd"; break;
      case 'D': out += "MM/dd/yy"; break;
      case 'H': out += "HH"; break;
      case 'I': out += "hh"; break;
      case 'M': out += "mm"; break;
      case 'S': out += "ss"; break;
      case 'p': out += "tt"; break;
      case 'T': out += "HH:mm:ss"; break;
      case 'R': out += "HH:mm"; break;
      case 'r': out += "hh:mm:ss tt"; break;
      default: break;  // names of days and months are not used
    }
  }
  return out;
}

QNDateOrder OrderOf(std::string_view pattern) {
  size_t d = pattern.find_first_of("dD");
  size_t m = pattern.find_first_of("M");
  size_t y = pattern.find_first_of("yY");
  if (y < d && y < m) return QNDateOrder::YearMonthDay;
  if (d < m) return QNDateOrder::DayMonthYear;
  return QNDateOrder::MonthDayYear;
}

}  // namespace

QNLocaleInfo QNLocale::FromEnvironment() {
  QNLocaleInfo info;
  locale_t loc = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(0));
  if (loc == static_cast<locale_t>(0)) loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  if (loc == static_cast<locale_t>(0)) return info;
  const char* radix = nl_langinfo_l(RADIXCHAR, loc);
  if (radix && *radix) info.decimalSeparator = radix;
  info.listSeparator = info.decimalSeparator == "," ? ";" : ",";
  const char* dfmt = nl_langinfo_l(D_FMT, loc);
  if (dfmt && *dfmt) {
    QNString pattern = FromStrftime(dfmt);
    if (pattern.Find('d') != QNString::npos && pattern.Find('M') != QNString::npos &&
        pattern.Find('y') != QNString::npos) {
      info.shortDateFormat = pattern;
      info.longDateFormat = pattern;
      size_t yy = pattern.Find("yyyy");
      if (yy == QNString::npos) {
        yy = pattern.Find("yy");
        info.longDateFormat = pattern.Left(yy) + "yyyy" + pattern.Mid(yy + 2);
      }
    }
  }
  const char* tfmt = nl_langinfo_l(T_FMT, loc);
  if (tfmt && *tfmt) {
    QNString pattern = FromStrftime(tfmt);
    if (!pattern.IsEmpty()) info.timeFormat = pattern;
  }
  info.dateOrder = OrderOf(info.shortDateFormat.view());
  freelocale(loc);
  return info;
}

QNLocaleInfo QNLocale::Current() {
  {
    std::lock_guard lock(g_localeMutex);
    if (g_testLocale) return *g_testLocale;
  }
  // Read once: the environment's locale does not change while the process runs.
  static const QNLocaleInfo environment = FromEnvironment();
  return environment;
}

void QNLocale::SetForTest(const QNLocaleInfo& info) {
  std::lock_guard lock(g_localeMutex);
  g_testLocale = info;
}

void QNLocale::Reset() {
  std::lock_guard lock(g_localeMutex);
  g_testLocale.reset();
}
