// One document of qnhost's document commands: its container (an OLE2
// compound file through vaultlib), its local database (the "LDB" storage,
// through the "LDB" service) and its data providers (the "#DP#"+n
// storages, each a plain data provider through "DPC"). The document is the
// bus owner of its data providers and the sender of its requests; it gives
// every object back through the bus when it goes.
//
// Saving writes the whole container to a temporary file and renames it over
// the target (vaultlib), so a document whose work failed and that is not
// saved stays on disk exactly as it was.
//
// Error channel: false with a message naming the object that failed.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "groundlib/qnstring.h"
#include "groundlib/success.h"
#include "switchboard/busclient.h"

class QNDataProviderImpl;
class QNLDBOwner;
class QNStorage;
class QNVaultDocument;
class QNObject;
class QNQpanDataProvider;

struct QNHostDataProvider {
  QNString name;                     // its storage's, "#DP#"+n
  std::shared_ptr<QNStorage> storage;
  QNDataProviderImpl* provider = nullptr;  // given back by the document ("DPC" code 2)
  // Set for a query-technique provider (the same object as provider). The
  // document makes it but does not open it: the command opens it (Open for
  // show, Create for a refresh), as each opening loads the resource anew.
  QNQpanDataProvider* qpan = nullptr;
};

// A provider's storage holds a query-technique provider when it has the
// resource's own stream (named after the storage) whose header names the
// "QPAN Format".
[[nodiscard]] bool QNHostIsQpanStorage(QNStorage& storage);

// Opens a stored query-technique provider for reading (not new): its
// resource, its universe (found by reference in the repository's folder),
// its query and select tree. False with the reason, naming the universe
// when that is what failed.
bool QNHostOpenQpan(QNHostDataProvider& entry, std::string& error);

class QNHostDocument : public QNBusClient {
 public:
  // The prefix of a data provider's storage name, followed by its number.
  static constexpr const char* kDataProviderPrefix = "#DP#";
  static constexpr const char* kLocalDatabaseStorage = "LDB";

  ~QNHostDocument() override;
  QNHostDocument(const QNHostDocument&) = delete;
  QNHostDocument& operator=(const QNHostDocument&) = delete;

  // A new document in memory with an empty local database ("LDB" code 1).
  static bool CreateNew(std::unique_ptr<QNHostDocument>& out, std::string& error);
  // Reads the file, its local database ("LDB" code 5) and every data
  // provider ("DPC" code 5), in the order of their numbers. forUpdate holds
  // the file so that Save can write it back.
  static bool Open(const std::string& path, bool forUpdate, std::unique_ptr<QNHostDocument>& out,
                   std::string& error);

  [[nodiscard]] QNLDBOwner* Database() const;
  [[nodiscard]] std::vector<QNHostDataProvider>& DataProviders() { return providers_; }

  // A new "#DP#"+n storage (n after the highest in use) with a plain data
  // provider ("DPC" code 1) and its new resource ("DP" code 1), named after
  // the storage.
  bool AddDataProvider(QNHostDataProvider*& out, std::string& error);
  // A new "#DP#"+n storage with a query-technique provider ("DPC" code 5
  // to "DOZUV"), not yet prepared: its resource comes with PrepareCreate.
  bool AddQpanDataProvider(QNHostDataProvider*& out, std::string& error);

  // Saves every data access into its "DAC"+n ("DA" code 11) and the local
  // database into its storage ("LDB" code 11), then writes the container:
  // to path (SaveAs), or back to the file it was opened from.
  bool SaveAs(const std::string& path, std::string& error);
  bool Save(std::string& error);

 private:
  QNHostDocument();
  bool SaveContents(std::string& error);
  // The next free "#DP#"+n storage.
  bool CreateProviderStorage(QNHostDataProvider& entry, std::string& error);

  std::unique_ptr<QNVaultDocument> container_;
  std::shared_ptr<QNStorage> databaseStorage_;
  QNObject* database_ = nullptr;  // the "LDB" service's, given back with code 2
  std::vector<QNHostDataProvider> providers_;
};

// "code 0x0C05" and, when vaultlib kept one, its message: for failures that
// carry no message of their own.
[[nodiscard]] std::string QNHostDescribeStatus(QNSuccess status);
