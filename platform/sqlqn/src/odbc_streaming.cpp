// Adds psqlODBC's cursor-based fetch to connect strings (odbc_streaming.h).
#include "odbc_streaming.h"

#include <odbcinst.h>

#include <algorithm>
#include <array>
#include <cctype>

namespace {

// The two settings, under psqlODBC's full and abbreviated keywords.
struct StreamingKeyword {
  const char* name;
  const char* abbreviation;
};
constexpr StreamingKeyword kUseDeclareFetch{"UseDeclareFetch", "B6"};
constexpr StreamingKeyword kFetch{"Fetch", "A7"};

constexpr std::string_view kPsqlOdbcLibraryPrefix = "psqlodbc";
// The size counts the terminator, so a profile value holds at most 1023 characters.
constexpr size_t kProfileValueSize = 1024;

// Compares without regard to case. The casts matter because tolower is undefined for a negative
// char, which a byte above 127 can be.
bool SameKey(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// Only the key's presence counts, not its value: "B6=0" counts as set, so a caller can keep
// streaming off.
bool SetIn(const std::vector<QNOdbcAttribute>& attributes, const StreamingKeyword& k) {
  return std::any_of(attributes.begin(), attributes.end(), [&](const QNOdbcAttribute& a) {
    return SameKey(a.key, k.name) || SameKey(a.key, k.abbreviation);
  });
}

// Where the connect string says the driver comes from.
struct DriverSource {
  std::string driverName;  // a section of odbcinst.ini, or a library path
  std::string dataSource;  // the DSN, when the driver comes from one
  bool known = false;
};

// The first DRIVER, DSN or FILEDSN in the string decides and later ones are not looked at:
// "DSN=a;DRIVER=b" follows a.
DriverSource FindDriver(const std::vector<QNOdbcAttribute>& attributes, const QNOdbcProfileReader& profile) {
  DriverSource source;
  for (const QNOdbcAttribute& a : attributes) {
    if (SameKey(a.key, "DRIVER")) {
      source.driverName = a.value;
      source.known = !a.value.empty();
      return source;
    }
    if (SameKey(a.key, "DSN")) {
      source.dataSource = a.value;
      // The entry may be a registered name or a library path; QNOdbcAddStreaming tells them apart
      // later.
      source.driverName = profile(a.value, "Driver", "odbc.ini");
      source.known = !source.driverName.empty();
      return source;
    }
    if (SameKey(a.key, "FILEDSN")) return source;
  }
  return source;
}

// The attributes of a connect string that may hold a password, wiped when done.
struct ParsedConnectString {
  std::vector<QNOdbcAttribute> attributes;
  ~ParsedConnectString() {
    for (QNOdbcAttribute& a : attributes) std::fill(a.value.begin(), a.value.end(), '\0');
  }
};

}  // namespace

// Scans left to right, with p at the start of the next pair. "A=1;B={x;y}}z}" gives A as "1" and B
// as "x;y}z", since a semicolon inside braces does not end the value.
std::vector<QNOdbcAttribute> QNOdbcParseConnectString(std::string_view connect) {
  std::vector<QNOdbcAttribute> attributes;
  size_t p = 0;
  while (p < connect.size()) {
    const size_t eq = connect.find_first_of("=;", p);
    if (eq == std::string_view::npos) break;
    // A semicolon before any equals sign means the text from p has no value, so the scan goes on
    // behind it.
    if (connect[eq] == ';') {
      p = eq + 1;
      continue;
    }
    QNOdbcAttribute a;
    a.key = std::string(Trim(connect.substr(p, eq - p)));
    size_t v = eq + 1;
    while (v < connect.size() && connect[v] == ' ') ++v;
    if (v < connect.size() && connect[v] == '{') {
      // A braced value runs to the closing brace; "}}" stands for one.
      for (++v; v < connect.size(); ++v) {
        if (connect[v] == '}') {
          if (v + 1 < connect.size() && connect[v + 1] == '}') {
            a.value.push_back('}');
            ++v;
            continue;
          }
          ++v;
          break;
        }
        a.value.push_back(connect[v]);
      }
      // Text between the closing brace and the next semicolon is ignored. Without a closing brace
      // the value has run to the end of the string, and the scan stops.
      const size_t end = connect.find(';', v);
      p = end == std::string_view::npos ? connect.size() : end + 1;
    } else {
      // Only a semicolon ends a plain value, so a further equals sign stays part of it.
      const size_t end = connect.find(';', v);
      a.value = std::string(Trim(connect.substr(v, end == std::string_view::npos ? std::string_view::npos : end - v)));
      p = end == std::string_view::npos ? connect.size() : end + 1;
    }
    // A pair without a key is dropped, but an empty value is kept, so "Fetch=" still counts as
    // set.
    if (!a.key.empty()) attributes.push_back(std::move(a));
  }
  return attributes;
}

std::string QNOdbcReadProfile(const std::string& section, const std::string& key, const char* file) {
  std::array<char, kProfileValueSize> value{};
  const int n = SQLGetPrivateProfileString(section.c_str(), key.c_str(), "", value.data(),
                                           static_cast<int>(value.size()), file);
  if (n <= 0) return {};
  // The count is capped at 1023 so that the view stays inside the array, whatever length the call
  // reports.
  return std::string(Trim(std::string_view(value.data(), std::min<size_t>(static_cast<size_t>(n), value.size() - 1))));
}

bool QNOdbcIsPsqlOdbcLibrary(std::string_view path) {
  const size_t slash = path.find_last_of('/');
  const std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
  // The size test comes first so that a name shorter than the prefix fails at once; "psqlodbcw.so"
  // matches on its first eight characters.
  return file.size() >= kPsqlOdbcLibraryPrefix.size() && SameKey(file.substr(0, kPsqlOdbcLibraryPrefix.size()),
                                                                kPsqlOdbcLibraryPrefix);
}

void QNOdbcAddStreaming(std::string& connect, int32_t packetRows, const QNOdbcProfileReader& profile) {
  const ParsedConnectString parsed{QNOdbcParseConnectString(connect)};
  const std::vector<QNOdbcAttribute>& attributes = parsed.attributes;
  const DriverSource source = FindDriver(attributes, profile);
  if (!source.known) return;
  // A registered driver's name leads to its library; anything else is taken as the library's path.
  const std::string library = profile(source.driverName, "Driver", "odbcinst.ini");
  if (!QNOdbcIsPsqlOdbcLibrary(library.empty() ? source.driverName : library)) return;

  // The ini files are searched by the full keyword only. The driver's section is read only if it
  // gave a library; otherwise driverName is taken as a path, not a section.
  auto setElsewhere = [&](const StreamingKeyword& k) {
    return SetIn(attributes, k) || (!source.dataSource.empty() && !profile(source.dataSource, k.name, "odbc.ini").empty()) ||
           (!library.empty() && !profile(source.driverName, k.name, "odbcinst.ini").empty());
  };
  // Each keyword is decided separately: a caller's own Fetch stays while UseDeclareFetch is still
  // added.
  const bool addUseDeclareFetch = !setElsewhere(kUseDeclareFetch);
  const bool addFetch = !setElsewhere(kFetch);
  // Reserved first: growing the string must not leave a copy of a password behind.
  connect.reserve(connect.size() + 64);
  auto add = [&](const StreamingKeyword& k, const std::string& value) {
    // "DSN=a" and "DSN=a;" both become "DSN=a;UseDeclareFetch=1", without an empty pair.
    if (!connect.empty() && connect.back() != ';') connect.push_back(';');
    connect.append(k.name).append("=").append(value);
  };
  if (addUseDeclareFetch) add(kUseDeclareFetch, "1");
  // A packet size of zero or less is written as Fetch=1.
  if (addFetch) add(kFetch, std::to_string(std::max<int32_t>(packetRows, 1)));
}
