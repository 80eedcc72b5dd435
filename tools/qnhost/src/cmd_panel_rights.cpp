// The rights of `qnhost panel` (cmd_panel_rights.h).
#include "cmd_panel_rights.h"

#include <algorithm>
#include <array>

namespace {

// The right codes the query panel asks about.
constexpr std::array<int32_t, 5> kRightCodes = {18, 19, 20, 23, 35};

}  // namespace

bool QNHostPanelRights::Load(const QNRegisterySection& section, std::string& error) {
  // Lets a second Load start afresh. After a failed one, the values read before the bad key
  // remain.
  values_.clear();
  for (const int32_t code : kRightCodes) {
    const std::string key = std::to_string(code);
    int32_t value = 0;
    const QNSuccess read = section.GetNumber(key, value);
    if (read.IsSuccess()) {
      values_[code] = value;
      continue;
    }
    // No entry is stored for a missing key, and IsRightGranted takes that absence as granted.
    if (read.Code() == kQNSettingsMissing) continue;
    QNString text;
    (void)section.GetString(key, text);
    error = read.Code() == kQNSettingsNotANumber
                ? "the setting " + std::string(kQNHostPermissionsSection) + "/" + key + " is \"" + text.str() +
                      "\", not a number (0 refuses the right, 1 grants it)"
                : "the setting " + std::string(kQNHostPermissionsSection) + "/" + key + " cannot be read";
    return false;
  }
  return true;
}

// With "20" set to 0, "19" set to 5 and no key "23", the codes 20, 19 and 23 give 0, 1 and 1. Code
// 21 gives 0 because it is not in the list.
int QNHostPanelRights::IsRightGranted(int32_t code) {
  if (std::find(kRightCodes.begin(), kRightCodes.end(), code) == kRightCodes.end()) return 0;
  const auto found = values_.find(code);
  return found == values_.end() || found->second != 0 ? 1 : 0;
}
