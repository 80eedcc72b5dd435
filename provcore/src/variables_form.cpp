// Field 13 of "DPG": the variables object's stored form.
//   | field                    | form                       |
//   |--------------------------|----------------------------|
//   | prompt count             | long                       |
//   | per prompt: question     | string                     |
//   |   value count, values    | long, strings              |
//   |   answered               | long (0 or 1)              |
//   |   universe object name   | string                     |
#include "variables_form.h"

#include <utility>
#include <vector>

#include "valuekit/variables.h"

namespace {

// The smallest stored size of one string, passed to ReadCount along with the value count.
constexpr size_t kMinStringBytes = 4;
// Two strings (question and object name) and two longs (value count and answered): 2 * 4 + 2 * 4 =
// 16 bytes for a prompt without values.
constexpr size_t kMinPromptBytes = 2 * kMinStringBytes + 2 * 4;

}  // namespace

void QNDPWriteVariables(QNArchive& ar, QNVKVariables& variables) {
  const size_t count = variables.PromptCount();
  ar.WriteLong(static_cast<int32_t>(count));
  for (size_t i = 0; i < count; ++i) {
    const QNVKPrompt& prompt = *variables.Prompt(i);
    ar.WriteString(prompt.name.view());
    ar.WriteLong(static_cast<int32_t>(prompt.values.size()));
    for (const QNString& value : prompt.values) ar.WriteString(value.view());
    ar.WriteLong(prompt.answered ? 1 : 0);
    ar.WriteString(prompt.objectName.view());
  }
}

QNSuccess QNDPReadVariables(QNArchive& ar, QNVKVariables& variables) {
  uint32_t count = 0;
  if (!ar.ReadCount(count, kMinPromptBytes)) return ar.Status();
  // Prompts are gathered here first, so an early return leaves the caller's object as it was.
  std::vector<QNVKPrompt> prompts;
  prompts.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    QNVKPrompt prompt;
    uint32_t values = 0;
    ar.ReadString(prompt.name);
    if (!ar.ReadCount(values, kMinStringBytes)) return ar.Status();
    prompt.values.resize(values);
    // These reads are not checked one by one: the archive's error is sticky, and the HasError test
    // below ends the loop.
    for (QNString& value : prompt.values) ar.ReadString(value);
    int32_t answered = 0;
    ar.ReadLong(answered);
    // A long other than 0 or 1 fails the whole form instead of passing as true.
    if (answered != 0 && answered != 1) ar.SetError(kQNArchiveBadValue);
    prompt.answered = answered != 0;
    ar.ReadString(prompt.objectName);
    if (ar.HasError()) return ar.Status();
    prompts.push_back(std::move(prompt));
  }
  // Reached only when each prompt was read; a count of 0 restores an empty list.
  variables.Restore(std::move(prompts));
  return QNSuccess::Ok();
}
