// QNQpanResource: the persistent part of a query-technique data provider,
// the "QPAN" component its resource handler creates, loads, saves and
// deletes. Over the kernel's resource ("DPG") it keeps the connection
// copied from the universe, the SQL text with its statement list and the
// universe reference; the last two are stored in a stream of its own, named
// after the resource (the data provider's storage, "#DP#"+number):
//   | # | content                                                      |
//   |---|--------------------------------------------------------------|
//   | 1 | format header "V1.0" / "QPAN Format V1.0" / 1.0 (8-byte real) |
//   | 2 | SQL text (archive string)                                    |
//   | 3 | universe reference (pagekit's stored form)                   |
// The connection is never stored: it comes from the universe each time the
// provider opens it. A stream of another header, foreign or newer, is
// refused.
//
// Beside the resource, the provider writes two streams into its storage
// (QNQpanDataProvider::SaveQuery): "Query" (the query's stored form,
// version 5) and "SQL_Tree" (a byte, 1 when the SQL was entered by hand,
// then the generator's saved form).
#pragma once

#include <cstdint>

#include "dataprovider/dpmessage.h"
#include "groundlib/collections.h"
#include "groundlib/qnstring.h"
#include "groundlib/success.h"
#include "pagekit/universeref.h"
#include "provcore/resource_impl.h"
#include "rdblink/sqldataaccess.h"

class QNMessage;
class QNStorage;

// The resource key of the type ("QPAN" type messages).
inline constexpr const char kQNQpanResourceKey[] = "QPAN";
// The two query streams of the provider's storage.
inline constexpr const char kQNQpanQueryStreamName[] = "Query";
inline constexpr const char kQNQpanTreeStreamName[] = "SQL_Tree";
// The own stream's header.
inline constexpr const char kQNQpanStreamVersionText[] = "V1.0";
inline constexpr const char kQNQpanStreamFormatName[] = "QPAN Format V1.0";
inline constexpr double kQNQpanStreamVersion = 1.0;

class QNQpanResource : public QNDPResourceImpl {
  QN_DECLARE_CLASS(QNQpanResource)

 public:
  QNQpanResource();
  QNQpanResource(void* context, void* storage);
  QNQpanResource(const QNQpanResource&) = delete;
  QNQpanResource& operator=(const QNQpanResource&) = delete;
  // Wipes the connect string.
  ~QNQpanResource() override;

  // "DPG" and then the own stream; each fails when its stream was not
  // written (or read) whole.
  QNSuccess Save(QNStorage* storage) override;
  QNSuccess Load(QNStorage* storage) override;

  // The connection handed to the data access; the connect string is also
  // the base's (GetConnectString), and may hold a password: never shown
  // nor logged.
  [[nodiscard]] const QNSQLConnection& GetConnection() const { return connection_; }
  void SetConnection(const QNSQLConnection& connection);
  // The parts of the connection the provider copies one by one.
  void SetConnectionName(const QNString& name) { connection_.name = name; }
  void SetRDBMSName(const QNString& name) { connection_.rdbmsName = name; }
  void SetNetworkLayer(const QNString& layer) { connection_.networkLayer = layer; }
  void SetConnectionString(const QNString& text);
  void SetExtraText(const QNString& text) { connection_.extraText = text; }
  void SetConnectionId(int16_t id) { connection_.id = id; }
  void SetConnectionValueA(int32_t value) { connection_.valueA = value; }
  void SetConnectionValueB(int32_t value) { connection_.valueB = value; }

  // Every statement of the last generation, each after "\r\n".
  [[nodiscard]] const QNString& GetQpanSQLText() const { return sqlText_; }
  void SetQpanSQLText(const QNString& sql) { sqlText_ = sql; }
  // One statement per leaf select, in select-tree order.
  [[nodiscard]] QNStringList& Statements() { return statements_; }
  [[nodiscard]] const QNStringList& Statements() const { return statements_; }

  [[nodiscard]] QNUniverseRef& UniverseRef() { return universeRef_; }
  [[nodiscard]] const QNUniverseRef& UniverseRef() const { return universeRef_; }

 private:
  QNSQLConnection connection_;
  QNString sqlText_;
  QNUniverseRef universeRef_;
  QNStringList statements_;
};

// The "QPAN" resource handler (component handler kind 1):
//   | code | action                                                        | answer |
//   |------|---------------------------------------------------------------|--------|
//   | 1    | a new resource for the sender, named after its storage         | 1 / 0  |
//   | 2    | deletes the message's resource                                 | 1      |
//   | 5    | a new resource named after its storage, loaded from it         | 1 / 0  |
//   | 11   | saves the message's resource into the storage                 | status / 0 |
//   | other| nothing                                                       | 0      |
void QNHandleQpanResourceMessage(QNSuccess& result, QNMessage& message);
