// The time bounds of the network layers, from the settings.
#include "network_settings.h"

#include "layer.h"
#include "settingslib/settings.h"

QNString QNSqnSettingName(std::string_view key) {
  QNString name(kQNSqnNetworkSection);
  name += '\\';
  name += key;
  return name;
}

namespace {

QNSuccess ReadSeconds(const QNRegisterySection& section, std::string_view key, int32_t& seconds,
                      QNSqnDiagnostics& d) {
  int32_t value = 0;
  const QNSuccess s = section.GetNumber(key, value);
  if (s.IsSuccess() && value >= 1 && value <= kQNSqnMaxTimeoutSeconds) {
    seconds = value;
    return QNSuccess::Ok();
  }
  if (s.IsFailure() && s.Code() != kQNSettingsNotANumber) return QNSuccess::Ok();  // not set: the default
  QNString text;
  // Only a value that exists reaches here, so the text is there to be shown.
  (void)section.GetString(key, text);
  return d.Error(QNString::Format("the setting %b must be a whole number of seconds from 1 to %d, not \"%b\"",
                                  QNSqnSettingName(key), kQNSqnMaxTimeoutSeconds, text)
                     .view(),
                 "HY024");
}

}  // namespace

QNSuccess QNSqnReadTimeouts(QNSqnTimeouts& out, QNSqnDiagnostics& d) {
  out = QNSqnTimeouts{};
  const QNRegisterySection section = QNPrf_GetRootSection().SubSection(kQNSqnNetworkSection);
  const QNSuccess login = ReadSeconds(section, kQNSqnLoginTimeoutKey, out.loginSeconds, d);
  const QNSuccess connect = ReadSeconds(section, kQNSqnConnectTimeoutKey, out.connectSeconds, d);
  return login.IsFailure() ? login : connect;
}
