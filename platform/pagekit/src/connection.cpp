// Connection definitions: display with secrets masked, stored form, and the
// in-process store by connection id.
#include "pagekit/connection.h"

#include <array>
#include <cctype>
#include <vector>

#include "groundlib/cipher.h"

namespace {

constexpr std::string_view kMask = "***";
constexpr std::string_view kStoreFormat = "pagekit Connections V1.0";
constexpr double kStoreVersion = 1.0;
// Smallest stored definition: five empty strings or blocks and a long.
constexpr size_t kMinDefinitionBytes = 5 * 4 + 4;

bool IsPasswordKey(std::string_view key) {
  static constexpr std::array<std::string_view, 6> kKeys = {"PWD", "PASSWORD", "PASSWD",
                                                             "PASS", "DBPASSWORD", "AUTHPASSWORD"};
  QNString k(key);
  k.Trim();
  for (std::string_view candidate : kKeys) {
    if (k.EqualsNoCase(candidate)) return true;
  }
  return false;
}

// The end of a value starting at `from`: braced and quoted values end after
// their closing mark; plain ones at the separator.
size_t ValueEnd(std::string_view s, size_t from, bool semicolonSeparated) {
  if (from >= s.size()) return s.size();
  const char open = s[from];
  if (open == '{') {
    // ODBC braces: "}}" inside stands for one '}'.
    for (size_t i = from + 1; i < s.size(); ++i) {
      if (s[i] != '}') continue;
      if (i + 1 < s.size() && s[i + 1] == '}') {
        ++i;
        continue;
      }
      return i + 1;
    }
    return s.size();
  }
  if (open == '\'' || open == '"') {
    for (size_t i = from + 1; i < s.size(); ++i) {
      if (s[i] == '\\') {
        ++i;
      } else if (s[i] == open) {
        return i + 1;
      }
    }
    return s.size();
  }
  size_t i = from;
  while (i < s.size()) {
    const char c = s[i];
    if (semicolonSeparated ? c == ';' : std::isspace(static_cast<unsigned char>(c)) != 0) break;
    ++i;
  }
  return i;
}

// key=value lists (ODBC "UID=u;PWD=p", libpq "user=u password=p").
QNString RedactPairs(std::string_view s) {
  const bool semicolons = s.find(';') != std::string_view::npos;
  QNString out;
  size_t i = 0;
  while (i < s.size()) {
    size_t eq = s.find('=', i);
    if (eq == std::string_view::npos) {
      out += s.substr(i);
      break;
    }
    // The key runs back from '=' to the previous separator.
    size_t keyStart = eq;
    while (keyStart > i) {
      const char c = s[keyStart - 1];
      if (c == ';' || c == ',' || (!semicolons && std::isspace(static_cast<unsigned char>(c)) != 0)) break;
      --keyStart;
    }
    size_t valueStart = eq + 1;
    while (valueStart < s.size() && s[valueStart] == ' ') ++valueStart;
    const size_t valueEnd = ValueEnd(s, valueStart, semicolons);
    out += s.substr(i, valueStart - i);
    if (IsPasswordKey(s.substr(keyStart, eq - keyStart))) {
      if (valueEnd > valueStart) out += kMask;
    } else {
      out += s.substr(valueStart, valueEnd - valueStart);
    }
    i = valueEnd;
  }
  return out;
}

}  // namespace

QNString QNConnectionDefinition::RedactConnectString(std::string_view s) {
  // URL form: scheme://user:password@host/...
  if (size_t scheme = s.find("://"); scheme != std::string_view::npos) {
    const size_t userStart = scheme + 3;
    const size_t at = s.find('@', userStart);
    const size_t slash = s.find('/', userStart);
    if (at != std::string_view::npos && (slash == std::string_view::npos || at < slash)) {
      const size_t colon = s.find(':', userStart);
      if (colon != std::string_view::npos && colon < at) {
        return QNString(s.substr(0, colon + 1)) + kMask + s.substr(at);
      }
    }
    return RedactPairs(s);
  }
  if (s.find('=') != std::string_view::npos) return RedactPairs(s);
  // "user/password@service" and "user/password".
  if (size_t slash = s.find('/'); slash != std::string_view::npos) {
    const size_t at = s.rfind('@');
    const size_t end = at != std::string_view::npos && at > slash ? at : s.size();
    if (end > slash + 1) return QNString(s.substr(0, slash + 1)) + kMask + s.substr(end);
  }
  return QNString(s);
}

QNString QNConnectionDefinition::DisplayText() const {
  return name_ + " (" + networkLayer_ + ", " + rdbmsName_ + "): " +
         RedactConnectString(connectString_.view());
}

QNSuccess QNConnectionDefinition::Write(QNArchive& ar) const {
  ar.WriteString(name_.view());
  ar.WriteString(networkLayer_.view());
  const std::vector<uint8_t> coded = QNCipher::Encode(connectString_.view());
  ar.WriteBlock(coded);
  ar.WriteString(rdbmsName_.view());
  ar.WriteString(extraText_.view());
  ar.WriteLong(value_);
  return ar.Status();
}

QNSuccess QNConnectionDefinition::Read(QNArchive& ar) {
  QNConnectionDefinition read;
  std::vector<uint8_t> coded;
  if (!ar.ReadString(read.name_) || !ar.ReadString(read.networkLayer_) || !ar.ReadBlock(coded) ||
      !ar.ReadString(read.rdbmsName_) || !ar.ReadString(read.extraText_) || !ar.ReadLong(read.value_)) {
    return ar.Status();
  }
  if (QNSuccess s = QNCipher::Decode(coded, read.connectString_); s.IsFailure()) {
    ar.SetError(kQNArchiveBadValue);
    return ar.Status();
  }
  *this = std::move(read);
  return QNSuccess::Ok();
}

QNConnectionStore& QNConnectionStore::Process() {
  static QNConnectionStore store;
  return store;
}

void QNConnectionStore::Store(uint16_t id, const QNConnectionDefinition& definition) {
  byId_[id] = definition;
}

QNSuccess QNConnectionStore::Load(uint16_t id, QNConnectionDefinition& out) const {
  auto it = byId_.find(id);
  if (it == byId_.end()) return QNSuccess::Fail(kQNPageNoConnection);
  out = it->second;
  return QNSuccess::Ok();
}

QNSuccess QNConnectionStore::Save(QNArchive& ar) const {
  ar.WriteHeader(QNFormatHeader{"V1.0", QNString(kStoreFormat), kStoreVersion});
  ar.WriteLong(static_cast<int32_t>(byId_.size()));
  for (const auto& [id, definition] : byId_) {
    ar.WriteShort(static_cast<int16_t>(id));
    (void)definition.Write(ar);  // a failed write sets the archive's sticky error, answered below
  }
  return ar.Status();
}

QNSuccess QNConnectionStore::Restore(QNArchive& ar) {
  QNFormatHeader header;
  if (QNSuccess s = ar.ReadHeader(kStoreFormat, kStoreVersion, header); s.IsFailure()) return s;
  uint32_t count = 0;
  if (!ar.ReadCount(count, 2 + kMinDefinitionBytes)) return ar.Status();
  std::map<uint16_t, QNConnectionDefinition> read;
  for (uint32_t i = 0; i < count; ++i) {
    int16_t id = 0;
    QNConnectionDefinition definition;
    if (!ar.ReadShort(id)) return ar.Status();
    if (QNSuccess s = definition.Read(ar); s.IsFailure()) return s;
    read[static_cast<uint16_t>(id)] = std::move(definition);
  }
  byId_ = std::move(read);
  return QNSuccess::Ok();
}
