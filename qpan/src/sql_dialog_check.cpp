// The SQL dialog's check of hand-written SQL on the universe's checking
// connection, and the saving of the SQL to a file.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "groundlib/bytestream.h"
#include "qpan/sql_dialog.h"
#include "qpan/sql_dialog_texts.h"
#include "qpan/texts.h"
#include "settingslib/settings.h"
#include "sqlqn/check_connection.h"
#include "stmtforge/gen_select.h"
#include "stmtforge/sql_generator.h"
#include "universe/universe.h"
#include "utilkit/restext.h"
#include "viewkit/ui.h"

namespace {

constexpr char kSqlExtension[] = "sql";
// Where the save chooser starts, in order of preference.
constexpr char kFoldersSection[] = "Folders";
constexpr const char* kStartFolderKeys[] = {"SqlFiles", "Documents"};
// Tries at a free temporary name before giving up.
constexpr int kTemporaryNameTries = 16;

// Takes the first key that can be read and is not empty: with an empty SqlFiles and a set
// Documents, the result is Documents. If neither serves, the chooser gets an empty path.
QNString StartFolder() {
  const QNRegisterySection folders = QNPrf_GetRootSection().SubSection(kFoldersSection);
  for (const char* key : kStartFolderKeys) {
    QNString folder;
    if (folders.GetString(key, folder).IsSuccess() && !folder.IsEmpty()) return folder;
  }
  return QNString();
}

QNString Reason(int error) { return QNString(std::strerror(error)); }

// One write may take fewer bytes than asked: if 60 of 100 go out, the next call starts at byte 60
// with 40 left. An interrupted call is repeated. Empty input succeeds without writing.
bool WriteAll(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

// The bytes go to a temporary file that is renamed over the target only when complete, so a
// failure at any step leaves an existing target as it was. `reason` is set only on failure.
QNSuccess QNQpanWriteFileReplacing(std::string_view path, std::string_view bytes, QNString& reason) {
  if (path.empty()) {
    reason = Reason(ENOENT);
    return QNSuccess::Fail(1);
  }
  // A name of this process's own in the target's folder, so the rename
  // stays on one file system and never meets another writer's file.
  std::string temporary;
  int fd = -1;
  // For q.sql and process 42 the names tried are q.sql.tmp-42-0, q.sql.tmp-42-1 and so on. O_EXCL
  // makes open fail on a name that exists instead of overwriting that file.
  for (int attempt = 0; attempt < kTemporaryNameTries && fd < 0; ++attempt) {
    temporary = std::string(path) + ".tmp-" + std::to_string(static_cast<long>(::getpid())) + "-" +
                std::to_string(attempt);
    // Mode 0666 less the umask, as any file the user saves.
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // Only a taken name is worth another try; an error such as a missing folder would come back
    // each time.
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    reason = Reason(errno);
    return QNSuccess::Fail(1);
  }
  // Synced before the rename, so the target's name is not given to data that has yet to reach the
  // disk. A failed write skips the sync.
  const bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
  // Saved now because close may overwrite errno.
  const int writeError = errno;
  // Closed even after a failed write, to free the descriptor. Its result counts because close can
  // still report a write error.
  const bool closed = ::close(fd) == 0;
  if (!written || !closed) {
    // If the writing succeeded, it was close that failed and errno is its own.
    reason = Reason(written ? errno : writeError);
    (void)::unlink(temporary.c_str());
    return QNSuccess::Fail(1);
  }
  // Replaces an existing target in one step. The copy of the path supplies the terminating null
  // that a string_view does not promise.
  if (std::rename(temporary.c_str(), std::string(path).c_str()) != 0) {
    reason = Reason(errno);
    (void)::unlink(temporary.c_str());
    return QNSuccess::Fail(1);
  }
  return QNSuccess::Ok();
}

// Returns whether the text passed. A failure always shows its message; showSuccess adds one for a
// pass, which the Check button wants and OK does not.
bool CQPSqlDialog::CheckSql(QNDialogState& state, bool showSuccess) {
  bool passed = false;
  QNString message;
  {
    // Limited to this block, so the wait cursor is gone before the message appears.
    QNWaitCursor wait;
    const _QNSqlGenerator* generator = Current();
    const QNUniverse* universe = generator != nullptr ? generator->GetUniverse() : nullptr;
    if (universe == nullptr || root_ == nullptr || universe->GetCheckConnection() == nullptr) {
      message = QNResourceString(kQNTextSqlCheckNoConnection);
    } else {
      const QNString sql = state.Text(kControlSql);
      // The select's column count goes along because edited SQL must still deliver as many columns
      // as the query expects.
      const QNEditedSqlCheck result = QNCheckEditedSql(*universe, sql.view(), root_->GetColumnCount());
      switch (result.verdict) {
        case QNEditedSqlVerdict::Valid:
          passed = true;
          message = QNResourceString(kQNTextSqlCheckValid);
          break;
        case QNEditedSqlVerdict::NoConnection:
          message = QNResourceString(kQNTextSqlCheckNoConnection);
          break;
        case QNEditedSqlVerdict::Refused:
          message = QNResourceString(kQNTextSqlCheckRefused);
          break;
        case QNEditedSqlVerdict::DatabaseError:
          // The database's own text is shown, unlike the fixed texts of the other verdicts.
          message = result.databaseError;
          break;
        case QNEditedSqlVerdict::ColumnCountDiffers:
          message = QNResourceString(kQNTextSqlCheckColumns);
          break;
      }
    }
  }
  if (passed) valid_ = 1;
  if (!passed || showSuccess) (void)QNUI::Message(message.view(), QNResourceString(kQNTextSqlCheckTitle).view());
  return passed;
}

void CQPSqlDialog::Save(QNDialogState& state) {
  _QNSqlGenerator* generator = Current();
  if (generator == nullptr || root_ == nullptr) return;
  QNFileRequest request;
  request.open = false;
  request.title = QNResourceString(kQNTextSqlSaveTitle);
  request.filter = QNResourceString(kQNTextSqlSaveFilter);
  request.defaultExtension = QNString(kSqlExtension);
  request.initialPath = StartFolder();
  const QNFileAnswer answer = QNUI::ChooseFile(request);
  // Backing out of the chooser ends the save without a message.
  if (!answer.confirmed || answer.path.IsEmpty()) return;

  std::string bytes;
  QNString reason;
  bool ready = true;
  if (root_->GetChildCount() == 0) {
    // Saves the text as it stands in the edit, including changes not yet checked or accepted.
    bytes = state.Text(kControlSql).str();
  } else {
    // A combination: every select's SQL, as the generation trace lays it out.
    QNMemoryStream trace;
    ready = generator->DumpTrace(trace).IsSuccess();
    if (ready) bytes.assign(trace.Bytes().begin(), trace.Bytes().end());
    else reason = QNResourceString(kQNTextGenFailed);
  }
  // Success is silent. A failed trace and a failed write share the message below, and `reason`
  // tells them apart.
  if (ready && QNQpanWriteFileReplacing(answer.path.view(), bytes, reason).IsSuccess()) return;
  (void)QNUI::Message(QNResourceFormat(kQNTextSqlSaveFailed, answer.path, reason).view(),
                      QNResourceString(kQNTextSqlSaveTitle).view());
}
