// Formatting, reporting and tracing of RDBMS messages.
#include "errors.h"

#include "dataaccess/dataaccess.h"
#include "groundlib/trace.h"
#include "utilkit/batchmode.h"
#include "utilkit/restext.h"
#include "viewkit/ui.h"

namespace rdblink {
namespace {

template <typename Source>
bool TakeMessage(Source* source, QNString& message, int32_t& native) {
  if (!source) return false;
  QNString state;
  if (source->GetError(message, state, native).IsFailure()) return false;
  // Older messages of the same failure would otherwise pass for the next one's.
  QNString more, moreState;
  int32_t moreNative = 0;
  for (int guard = 0; guard < 64 && source->GetError(more, moreState, moreNative).IsSuccess(); ++guard) {
  }
  return true;
}

// Layers whose native code 17 means the connection is gone, so the statement
// may be run once more on a new one.
bool ReportsLostConnection(std::string_view networkLayer) {
  const QNString layer(networkLayer);
  return layer.EqualsNoCase("ODBC") || layer.EqualsNoCase("PostgreSQL");
}

}  // namespace

QNSuccess FormatError(QNSuccess status, const ErrorSources& sources, std::string_view networkLayer,
                      QNString& errorText) {
  errorText.Empty();
  const uint16_t code = status.Code();
  int32_t native = 0;
  if (code == kQNSqnError || code == kQNSqnInfo) {
    QNString message;
    const bool found = TakeMessage(sources.cursor, message, native) ||
                       TakeMessage(sources.connection, message, native) ||
                       TakeMessage(sources.service, message, native);
    if (found) {
      message.Replace("\r\n", "\n");
      message.Replace("\n", " :");
      errorText = message + " " + QNString::FromLong(native);
    }
  }
  if (code == kQNSqnInfo) status = QNSuccess::Ok();
  if (native == kQNSqnLostConnection && ReportsLostConnection(networkLayer))
    status = QNSuccess(status.IsSuccess(), kQNDALostConnection);
  return status;
}

void Inform(std::string_view text, std::string_view title) { (void)QNUI::Message(text, title); }

QNSuccess ReportError(QNSuccess status, bool confirm, QNString& errorText, const QNString& connectionName) {
  if (QNBatchMode::IsOn() || status.Code() == kQNDAPromptsRefused || status.Code() == kQNDAStatementFailed)
    return QNSuccess::Ok();
  if (confirm && status.IsSuccess()) {
    Inform(QNResourceFormat(kQNRdbTextChecked).view());
    return QNSuccess::Ok();
  }
  if (status.IsFailure()) {
    if (!errorText.IsEmpty())
      Inform(QNResourceFormat(kQNRdbTextRdbmsError, errorText).view());
    else if (status.Code() != kQNDAAlreadyReported)
      Inform(QNResourceFormat(kQNRdbTextNoAnswer, connectionName).view());
    errorText.Empty();
  }
  return QNSuccess::Ok();
}

QNSuccess TraceInfo(QNSuccess status, const ErrorSources& sources, std::string_view networkLayer,
                    QNString& errorText) {
  if (status.Code() != kQNSqnInfo) return status;
  // Only the message is wanted: a success that came with one stays a success.
  (void)FormatError(status, sources, networkLayer, errorText);
  if (QNTrace::IsOn()) QNTrace::Write(("From RDBMS:\n" + errorText + "\n").view());
  return QNSuccess::Ok();
}

}  // namespace rdblink
