// The connection on which a universe checks edited SQL, and the check
// itself.
//
// QNSqnCheckConnection implements the universe's checking connection over a
// middleware connection opened from the universe's parameters when it is
// first used. QNMakeSqnCheckConnection is the maker a universe repository
// takes (universe_json/file_repository.h), so that every universe it opens
// gets one.
//
// QNCheckEditedSql never returns or fetches a row of the user's statement:
// the text, once the universe accepts it as a single SELECT (or WITH), loses
// its trailing ";" and blanks and is wrapped as
//   SELECT * FROM ( CR LF <text> CR LF ) QN_CHECK WHERE 1 = 0
// (the line breaks keep a trailing "--" comment from swallowing the ")"),
// then prepared and executed, and its column count compared; nothing is
// fetched.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "groundlib/qnstring.h"
#include "sqlqn/universe_connection.h"
#include "universe/universe.h"

class QNSqnCheckConnection final : public QNUniverseCheckConnection {
 public:
  // The universe must outlive the connection.
  explicit QNSqnCheckConnection(const QNUniverse& universe);
  ~QNSqnCheckConnection() override;

  // Connects on first use; a connection that failed to open, or was lost,
  // is opened again at the next Reset or Prepare.
  QNSuccess Reset() override;
  QNSuccess Prepare(std::string_view sql) override;
  QNSuccess Execute() override;
  // -1 when nothing was prepared.
  [[nodiscard]] int32_t GetColumnCount() const override;
  [[nodiscard]] QNString GetErrorText() const override;

 private:
  QNSuccess EnsureOpen();
  const QNUniverse& universe_;
  QNSqnUniverseConnection connection_;
  bool prepared_ = false;
};

// The maker of a universe repository.
[[nodiscard]] std::unique_ptr<QNUniverseCheckConnection> QNMakeSqnCheckConnection(const QNUniverse& universe);

enum class QNEditedSqlVerdict {
  Valid,
  NoConnection,        // the universe has no checking connection
  Refused,             // the universe accepts no such statement
  DatabaseError,       // the database refused the statement (see databaseError)
  ColumnCountDiffers,  // it gives another number of columns
};

struct QNEditedSqlCheck {
  QNEditedSqlVerdict verdict = QNEditedSqlVerdict::NoConnection;
  QNString databaseError;  // DatabaseError: the connection's error text
  int32_t columns = -1;    // the statement's columns, when it was executed
};

// The statement the check prepares for `sql`.
[[nodiscard]] std::string QNWrapStatementForCheck(std::string_view sql);
// Checks `sql` on the universe's checking connection against the number of
// columns the generated statement has.
[[nodiscard]] QNEditedSqlCheck QNCheckEditedSql(const QNUniverse& universe, std::string_view sql,
                                               int32_t expectedColumns);
