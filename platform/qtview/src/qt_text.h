// Text between the system's 8-bit strings (UTF-8 on this platform) and Qt's.
#pragma once

#include <QString>
#include <string_view>

#include "groundlib/qnstring.h"

inline QString ToQt(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline QNString FromQt(const QString& text) {
  const QByteArray bytes = text.toUtf8();
  return QNString(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}
