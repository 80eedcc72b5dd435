// What the document commands of qnhost need on the bus, registered for the
// length of a command: batch mode (nobody is asked anything), the SQL
// middleware ("SQN"), the local database ("LDB"), the universe repository
// ("UNIVERS") over one folder of universe files, whose universes get
// checking connections of the middleware, the lists of values ("LOV", their
// statements written by the SQL generator), and the agent libraries
// (loaded once per process; the bus then routes "DP", "DPC" and "DA" to the
// component libraries plugprov, plugprovctl and plugaccess). A service
// registered already serves as it is.
#pragma once

#include <memory>
#include <string>

#include "utilkit/batchmode.h"

class QNFileUniverseRepository;

class QNHostServices {
 public:
  // universeFolder empty: no repository, so a universe reference cannot be
  // opened. profile empty: QN_UNIVERSE_PROFILE, else each file's default.
  QNHostServices(const std::string& universeFolder, const std::string& profile);
  ~QNHostServices();
  QNHostServices(const QNHostServices&) = delete;
  QNHostServices& operator=(const QNHostServices&) = delete;

  // Null without a folder.
  [[nodiscard]] QNFileUniverseRepository* Universes() const { return universes_.get(); }

 private:
  QNBatchModeScope batch_{true};
  bool middleware_ = false;
  bool localDatabase_ = false;
  bool universeService_ = false;
  bool listsOfValues_ = false;
  std::unique_ptr<QNFileUniverseRepository> universes_;
};

// The repository folder and the reference (the file's stem) of a universe
// file "FOLDER/NAME.json"; false with the reason for a file that the
// repository could not find by reference (another extension, a stem that is
// not a plain universe name).
bool QNHostUniverseReference(const std::string& universeFile, std::string& folder, std::string& reference,
                             std::string& error);
