// Credential lookup over the environment and the settings file.
#include "credentials.h"

#include <cstdlib>

#include "settingslib/settings.h"

namespace qn_universe {

std::string LookUpCredential(const CredentialSource& source) {
  if (!source.env.empty()) {
    const char* v = std::getenv(source.env.c_str());
    if (v && *v) return v;
  }
  if (!source.settingKey.empty()) {
    QNString value;
    if (QNRegisterySection(source.settingSection).GetString(source.settingKey, value).IsSuccess() &&
        !value.IsEmpty())
      return value.str();
  }
  return source.literal;
}

}  // namespace qn_universe
