// Helpers shared by the container's tests: a temporary folder, whole-file
// reads and writes, a flattened view of a tree for comparisons, and a sample
// tree shaped like the documents the system writes.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "vaultlib/vault.h"

namespace vault_test {

using Bytes = std::vector<uint8_t>;

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  [[nodiscard]] const std::string& Path() const { return path_; }
  [[nodiscard]] std::string File(const std::string& name) const { return path_ + "/" + name; }
  // Names of the files in the folder, sorted.
  [[nodiscard]] std::vector<std::string> Names() const;

 private:
  std::string path_;
};

Bytes ReadFile(const std::string& path);
void WriteFile(const std::string& path, const Bytes& bytes);
std::string FixturePath(const std::string& name);
uint32_t Crc32(const Bytes& bytes);
Bytes Pattern(size_t n, unsigned mul, unsigned add, unsigned mod);

// Every element below the storage by path ("DM/DPList"): a storage maps to
// "<storage>", a stream to its bytes as a string.
std::map<std::string, std::string> Flatten(QNStorage& storage);

// Storages "#DP#1" (streams "DPG", "Query", "SQL_Tree", sub-storage "DAC1"
// with "RDBLINK"), "DM" ("DPList", "DMDict"), an empty "LDB" and a root
// stream of 70000 bytes that spans many sectors.
void BuildSampleTree(QNStorage& root);

// Writes bytes into a new or existing stream of the storage through its
// output side.
void PutStream(QNStorage& storage, const std::string& name, const Bytes& bytes);

}  // namespace vault_test
