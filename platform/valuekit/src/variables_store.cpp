// The stored form of a variables object: its own prompts with their
// answers, written into and read from the caller's archive (the layout is
// in valuekit/variables.h). Every count is bounded and checked against the
// bytes left before anything is allocated for it.
#include <algorithm>

#include "groundlib/archive.h"
#include "valuekit/variables.h"

namespace {

// Smallest stored sizes, which bound the counts read.
constexpr size_t kMinStringBytes = 4;
constexpr size_t kMinLongBytes = 4;
constexpr size_t kMinFirstFormPromptBytes = 2 * kMinStringBytes + 2 * kMinLongBytes;
// Version 2 adds three strings and four longs.
constexpr size_t kMinPromptBytes = kMinFirstFormPromptBytes + 3 * kMinStringBytes + 4 * kMinLongBytes;
constexpr int32_t kFirstFormVersion = 1;

bool HasZeroByte(const QNString& text) { return text.Find('\0') != QNString::npos; }

bool ReadFlag(QNArchive& ar, bool& flag) {
  int32_t value = 0;
  if (!ar.ReadLong(value)) return false;
  if (value != 0 && value != 1) {
    ar.SetError(kQNArchiveBadValue);
    return false;
  }
  flag = value == 1;
  return true;
}

// The fields version 2 adds after the object name.
bool ReadBinding(QNArchive& ar, QNVKPrompt& prompt) {
  int32_t valueType = 0;
  if (!ar.ReadString(prompt.valueSource) || !ar.ReadString(prompt.universeRef) ||
      !ReadFlag(ar, prompt.options.severalValues) || !ar.ReadLong(valueType))
    return false;
  if (valueType < 0 || valueType >= kQNVKPromptValueTypeCount) {
    ar.SetError(kQNArchiveBadValue);
    return false;
  }
  prompt.options.valueType = static_cast<QNVKPromptValueType>(valueType);
  return ReadFlag(ar, prompt.listOfValues.offered) && ar.ReadString(prompt.listOfValues.description) &&
         ar.ReadLong(prompt.listOfValues.valueCode);
}

bool ReadPrompt(QNArchive& ar, int32_t version, QNVKPrompt& prompt) {
  uint32_t values = 0;
  if (!ar.ReadString(prompt.name) || !ar.ReadCount(values, kMinStringBytes)) return false;
  if (values > kQNVKMaxStoredValues) {
    ar.SetError(kQNArchiveBadCount);
    return false;
  }
  prompt.values.resize(values);
  for (QNString& value : prompt.values) {
    if (!ar.ReadString(value)) return false;
    if (HasZeroByte(value)) {
      // SetAnswer refuses such a value; a stream cannot bring one in either.
      ar.SetError(kQNArchiveBadValue);
      return false;
    }
  }
  if (!ReadFlag(ar, prompt.answered) || !ar.ReadString(prompt.objectName)) return false;
  return version == kFirstFormVersion || ReadBinding(ar, prompt);
}

// The form's version from its first long: the tag and a version, or the
// first form's prompt count (then left in `count`).
bool ReadVersion(QNArchive& ar, int32_t& version, uint32_t& count) {
  int32_t first = 0;
  if (!ar.ReadLong(first)) return false;
  if (first != kQNVKStoredFormTag) {
    version = kFirstFormVersion;
    count = static_cast<uint32_t>(first);  // a negative one is beyond any bytes left
    return true;
  }
  if (!ar.ReadLong(version)) return false;
  if (version > kQNVKStoredFormVersion) {
    ar.SetError(kQNArchiveNewerVersion);
    return false;
  }
  if (version < kQNVKStoredFormVersion) {
    // The first form has no tag: a tagged one below 2 was never written.
    ar.SetError(kQNArchiveBadValue);
    return false;
  }
  return ar.ReadULong(count);
}

}  // namespace

QNSuccess QNVKVariables::Write(QNArchive& ar) const {
  const std::vector<QNVKPrompt> own = OwnPrompts();
  ar.WriteLong(kQNVKStoredFormTag);
  ar.WriteLong(kQNVKStoredFormVersion);
  ar.WriteULong(static_cast<uint32_t>(own.size()));
  for (const QNVKPrompt& prompt : own) {
    ar.WriteString(prompt.name.view());
    ar.WriteULong(static_cast<uint32_t>(prompt.values.size()));
    for (const QNString& value : prompt.values) ar.WriteString(value.view());
    ar.WriteLong(prompt.answered ? 1 : 0);
    ar.WriteString(prompt.objectName.view());
    ar.WriteString(prompt.valueSource.view());
    ar.WriteString(prompt.universeRef.view());
    ar.WriteLong(prompt.options.severalValues ? 1 : 0);
    ar.WriteLong(static_cast<int32_t>(prompt.options.valueType));
    ar.WriteLong(prompt.listOfValues.offered ? 1 : 0);
    ar.WriteString(prompt.listOfValues.description.view());
    ar.WriteLong(prompt.listOfValues.valueCode);
  }
  return ar.Status();
}

QNSuccess QNVKVariables::Read(QNArchive& ar) {
  int32_t version = 0;
  uint32_t count = 0;
  if (!ReadVersion(ar, version, count)) return ar.Status();
  const size_t minPromptBytes = version == kFirstFormVersion ? kMinFirstFormPromptBytes : kMinPromptBytes;
  if (!ar.CheckCount(count, minPromptBytes)) return ar.Status();
  if (count > kQNVKMaxStoredPrompts) {
    ar.SetError(kQNArchiveBadCount);
    return ar.Status();
  }
  std::vector<QNVKPrompt> stored(count);
  for (uint32_t i = 0; i < count; ++i) {
    if (!ReadPrompt(ar, version, stored[i])) return ar.Status();
    // Find answers the first of two equal names: a second one could never be answered.
    const auto end = stored.begin() + i;
    if (std::any_of(stored.begin(), end, [&](const QNVKPrompt& p) { return p.name == stored[i].name; })) {
      ar.SetError(kQNArchiveBadValue);
      return ar.Status();
    }
  }

  if (!parent_) {
    prompts_ = std::move(stored);
    return QNSuccess::Ok();
  }
  // Attached (or under a parent given at construction): the holder keeps the
  // answers it has and learns the prompts it does not know.
  QNVKVariables& holder = Holder();
  ownNames_.clear();
  for (QNVKPrompt& prompt : stored) {
    ownNames_.push_back(prompt.name);
    QNVKPrompt* known = holder.Find(prompt.name);
    if (!known) {
      holder.prompts_.push_back(std::move(prompt));
      continue;
    }
    if (!known->answered && prompt.answered) {
      known->values = std::move(prompt.values);
      known->answered = true;
    }
    TakeBindingIfUnbound(*known, prompt);
  }
  return QNSuccess::Ok();
}
