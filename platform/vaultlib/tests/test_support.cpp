// Helpers shared by the container's tests.
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace vault_test {

// Gives the tests a folder that lives as long as its object, plain file access, and repeatable
// contents to compare. BuildSampleTree fills a tree by way of PutStream with bytes computed by
// Pattern, so a test can compute the same bytes again instead of storing them. Flatten turns a
// tree into a sorted map, which makes two trees comparable with one equality test.
TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "vaultlib-XXXXXX").string();
  // mkdtemp writes the chosen name over the X characters, so it needs a writable string, and the
  // path is valid only afterwards.
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code form reports a failed removal without throwing, which a destructor must not do.
  std::filesystem::remove_all(path_, ec);
}

std::vector<std::string> TempDir::Names() const {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(path_))
    names.push_back(e.path().filename().string());
  // The directory iterator promises no order, and callers compare these lists directly.
  std::sort(names.begin(), names.end());
  return names;
}

Bytes ReadFile(const std::string& path) {
  // A file that cannot be opened reads as empty, so comparing with non-empty bytes also catches a
  // missing file.
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string FixturePath(const std::string& name) {
  const char* dir = std::getenv("QN_TEST_SOURCE_DIR");
  return std::string(dir ? dir : ".") + "/fixtures/" + name;
}

uint32_t Crc32(const Bytes& bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (uint8_t b : bytes) {
    crc ^= b;
    // The subtraction gives all ones when the low bit is set and zero otherwise, so the polynomial
    // is applied without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

Bytes Pattern(size_t n, unsigned mul, unsigned add, unsigned mod) {
  Bytes b(n);
  // With mul 3, add 1 and mod 256 the bytes run 1, 4, 7 and reach 0 at i = 85. mod must not be
  // zero, and above 256 the cast would cut values off.
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>((i * mul + add) % mod);
  return b;
}

namespace {
void FlattenInto(QNStorage& storage, const std::string& prefix,
                 std::map<std::string, std::string>& out) {
  std::vector<QNVaultEntry> entries;
  EXPECT_TRUE(storage.Enumerate(entries).IsSuccess());
  for (const auto& e : entries) {
    const std::string path = prefix + e.name.str();
    if (e.kind == QNVaultKind::kStorage) {
      out[path] = "<storage>";
      std::shared_ptr<QNStorage> sub;
      // ASSERT leaves only the current function, and only one that returns void; that is why the
      // map is an out parameter, and why it can be incomplete after a failure.
      ASSERT_TRUE(storage.OpenStorage(e.name.view(), sub).IsSuccess()) << path;
      FlattenInto(*sub, path + "/", out);
    } else {
      std::shared_ptr<QNStream> s;
      ASSERT_TRUE(storage.OpenStream(e.name.view(), s).IsSuccess()) << path;
      Bytes b;
      ASSERT_TRUE(s->ReadAll(b).IsSuccess());
      // Checks the length told by Enumerate against the bytes really read.
      EXPECT_EQ(b.size(), e.length) << path;
      out[path] = std::string(b.begin(), b.end());
    }
  }
}
}  // namespace

std::map<std::string, std::string> Flatten(QNStorage& storage) {
  std::map<std::string, std::string> out;
  FlattenInto(storage, "", out);
  return out;
}

void PutStream(QNStorage& storage, const std::string& name, const Bytes& bytes) {
  std::shared_ptr<QNStream> stream;
  ASSERT_TRUE(storage.OpenOrCreateStream(name, stream).IsSuccess()) << name;
  QNByteStream* out = nullptr;
  ASSERT_TRUE(stream->TakeOutput(out).IsSuccess());
  ASSERT_TRUE(out->Write(bytes.data(), bytes.size()));
  ASSERT_TRUE(storage.CloseStream(stream).IsSuccess());
}

void BuildSampleTree(QNStorage& root) {
  std::shared_ptr<QNStorage> dp, dac, dm, ldb;
  ASSERT_TRUE(root.CreateStorage("#DP#1", dp).IsSuccess());
  PutStream(*dp, "DPG", Pattern(300, 3, 1, 256));
  PutStream(*dp, "Query", Pattern(4095, 5, 2, 251));      // just under the mini-stream cutoff
  PutStream(*dp, "SQL_Tree", Pattern(4096, 7, 3, 241));   // exactly at it
  ASSERT_TRUE(dp->CreateStorage("DAC1", dac).IsSuccess());
  PutStream(*dac, "RDBLINK", Pattern(1, 1, 42, 256));
  ASSERT_TRUE(root.CreateStorage("DM", dm).IsSuccess());
  PutStream(*dm, "DPList", Pattern(513, 11, 5, 256));
  PutStream(*dm, "DMDict", {});
  ASSERT_TRUE(root.CreateStorage("LDB", ldb).IsSuccess());
  // In 512-byte sectors this takes 137, more than the 128 ids one FAT sector of that size holds.
  PutStream(root, "Big", Pattern(70000, 13, 9, 253));
}

}  // namespace vault_test
