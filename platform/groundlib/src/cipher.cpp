// The reversible scrambling of stored text. Obfuscation only: a key stream
// from a small generator seeded by the key, XORed over padded blocks, with a
// block chain so that equal blocks do not show as equal bytes.
#include "groundlib/cipher.h"

#include <mutex>

namespace {
constexpr const char* kDefaultKey = "qn-stored-text-1";

std::mutex& KeyMutex() {
  static std::mutex m;
  return m;
}
std::string& Key() {
  static std::string k = kDefaultKey;
  return k;
}

uint64_t Seed(std::string_view key) {
  uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (unsigned char c : key) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h ? h : 0x9E3779B97F4A7C15ull;
}

// xorshift64*: a deterministic key stream, not a cryptographic one.
struct KeyStream {
  uint64_t state;
  uint8_t Next() {
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return static_cast<uint8_t>((state * 2685821657736338717ull) >> 56);
  }
};

std::vector<uint8_t> Transform(std::span<const uint8_t> in, bool encode) {
  std::string key;
  {
    std::lock_guard lock(KeyMutex());
    key = Key();
  }
  KeyStream ks{Seed(key)};
  std::vector<uint8_t> out(in.size());
  uint8_t chain = 0x5A;
  for (size_t i = 0; i < in.size(); ++i) {
    uint8_t k = static_cast<uint8_t>(ks.Next() ^ chain);
    out[i] = static_cast<uint8_t>(in[i] ^ k);
    chain = encode ? out[i] : in[i];  // chain on the coded byte both ways
  }
  return out;
}
}  // namespace

std::vector<uint8_t> QNCipher::Encode(std::string_view plain) {
  size_t n = EncodedLength(plain.size());
  auto pad = static_cast<uint8_t>(n - plain.size());  // 1..8
  std::vector<uint8_t> block(plain.begin(), plain.end());
  block.resize(n, pad);
  return Transform(block, true);
}

QNSuccess QNCipher::Decode(std::span<const uint8_t> coded, QNString& plain) {
  plain.Empty();
  if (coded.empty() || coded.size() % 8 != 0) return QNSuccess::Fail(1);
  std::vector<uint8_t> block = Transform(coded, false);
  uint8_t pad = block.back();
  if (pad < 1 || pad > 8) return QNSuccess::Fail(1);
  for (size_t i = block.size() - pad; i < block.size(); ++i)
    if (block[i] != pad) return QNSuccess::Fail(1);
  plain = QNString(reinterpret_cast<const char*>(block.data()), block.size() - pad);
  return QNSuccess::Ok();
}

void QNCipher::SetKey(std::string_view key) {
  std::lock_guard lock(KeyMutex());
  Key() = key.empty() ? kDefaultKey : std::string(key);
}

void QNCipher::ResetKey() { SetKey({}); }

const char* QNCipher::DefaultKey() { return kDefaultKey; }
