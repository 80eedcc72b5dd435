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
constexpr size_t kMinPromptBytes = 2 * kMinStringBytes + 2 * kMinLongBytes;

bool HasZeroByte(const QNString& text) { return text.Find('\0') != QNString::npos; }

bool ReadPrompt(QNArchive& ar, QNVKPrompt& prompt) {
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
  int32_t answered = 0;
  if (!ar.ReadLong(answered)) return false;
  if (answered != 0 && answered != 1) {
    ar.SetError(kQNArchiveBadValue);
    return false;
  }
  prompt.answered = answered == 1;
  return ar.ReadString(prompt.objectName);
}

}  // namespace

QNSuccess QNVKVariables::Write(QNArchive& ar) const {
  const std::vector<QNVKPrompt> own = OwnPrompts();
  ar.WriteULong(static_cast<uint32_t>(own.size()));
  for (const QNVKPrompt& prompt : own) {
    ar.WriteString(prompt.name.view());
    ar.WriteULong(static_cast<uint32_t>(prompt.values.size()));
    for (const QNString& value : prompt.values) ar.WriteString(value.view());
    ar.WriteLong(prompt.answered ? 1 : 0);
    ar.WriteString(prompt.objectName.view());
  }
  return ar.Status();
}

QNSuccess QNVKVariables::Read(QNArchive& ar) {
  uint32_t count = 0;
  if (!ar.ReadCount(count, kMinPromptBytes)) return ar.Status();
  if (count > kQNVKMaxStoredPrompts) {
    ar.SetError(kQNArchiveBadCount);
    return ar.Status();
  }
  std::vector<QNVKPrompt> stored(count);
  for (uint32_t i = 0; i < count; ++i) {
    if (!ReadPrompt(ar, stored[i])) return ar.Status();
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
    } else if (!known->answered && prompt.answered) {
      known->values = std::move(prompt.values);
      known->answered = true;
    }
  }
  return QNSuccess::Ok();
}
