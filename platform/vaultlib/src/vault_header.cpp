// Compound-file header check (layout table in vault_header.h).
#include "vault_header.h"

#include <string>

#include "vault_tree.h"

namespace qn_vault_detail {

namespace {

constexpr uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kFreeSector = 0xFFFFFFFF;
// The header has room for this many FAT sector ids: 109 ids of 4 bytes from offset 0x4C (76) end
// exactly at byte 512.
constexpr uint32_t kHeaderFatIds = 109;

// Reads little-endian, so the bytes FE FF give 0xFFFE. There is no bounds check here: callers must
// make sure that the field lies inside the span.
uint16_t U16(std::span<const uint8_t> b, size_t at) {
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}
// Each byte is widened before the shift, since a top byte of 0x80 or more would otherwise move
// into the sign bit of an int.
uint32_t U32(std::span<const uint8_t> b, size_t at) {
  return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
         (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

QNSuccess Corrupt(const char* what) {
  return Fail(kQNVaultCorrupt, std::string("compound file header: ") + what);
}

}  // namespace

// Three outcomes are kept apart: kQNVaultNotCompound for another format or variant,
// kQNVaultCorrupt for counts and ids that do not fit the file, and kQNVaultLimit for size. Sector
// chains are not followed here.
QNSuccess CheckCompoundHeader(std::span<const uint8_t> file, const QNVaultLimits& limits) {
  // Every header field read below ends within these 512 bytes, so this one test covers all the U16
  // and U32 calls.
  if (file.size() < 512) return Fail(kQNVaultNotCompound, "not a compound file: too short");
  for (size_t i = 0; i < sizeof kSignature; ++i)
    if (file[i] != kSignature[i]) return Fail(kQNVaultNotCompound, "not a compound file: no signature");
  if (U16(file, 0x1C) != 0xFFFE)
    return Fail(kQNVaultNotCompound, "not a compound file: unknown byte order");
  const uint16_t major = U16(file, 0x1A);
  const uint16_t shift = U16(file, 0x1E);
  if (major != 3 && major != 4) return Fail(kQNVaultNotCompound, "compound file of an unknown version");
  if (shift != 9 && shift != 12) return Fail(kQNVaultNotCompound, "compound file with an unknown sector size");
  if (U16(file, 0x20) != 6) return Fail(kQNVaultNotCompound, "compound file with an unknown mini sector size");
  if (U32(file, 0x38) != 4096) return Fail(kQNVaultNotCompound, "compound file with an unknown mini stream cutoff");
  if (file.size() > limits.maxFileBytes) return Fail(kQNVaultLimit, "compound file larger than the size limit");

  const uint64_t sectorSize = uint64_t{1} << shift;
  // A header, one FAT sector and one directory sector at the least.
  if (file.size() < 2 * sectorSize + 1) return Corrupt("file shorter than its first sectors");
  // Sectors after the header, rounded up so that a cut-off last one counts. A file of 1025 bytes
  // with 512-byte sectors gives (513 + 511) / 512 = 2. Ids start at 0, so an id must be below this
  // number while a count may equal it.
  const uint64_t sectors = (file.size() - sectorSize + sectorSize - 1) / sectorSize;
  const uint64_t idsPerSector = sectorSize / 4;

  const uint32_t dirSectors = U32(file, 0x28);
  const uint32_t fatSectors = U32(file, 0x2C);
  const uint32_t firstDir = U32(file, 0x30);
  const uint32_t firstMiniFat = U32(file, 0x3C);
  const uint32_t miniFatSectors = U32(file, 0x40);
  const uint32_t firstDifat = U32(file, 0x44);
  const uint32_t difatSectors = U32(file, 0x48);

  if (shift == 9 && dirSectors != 0) return Corrupt("directory sector count set for 512-byte sectors");
  if (dirSectors > sectors) return Corrupt("more directory sectors than the file holds");
  if (fatSectors == 0 || fatSectors > sectors) return Corrupt("FAT sector count does not fit the file");
  if (firstDir >= sectors) return Corrupt("first directory sector beyond the file");
  if (miniFatSectors > sectors) return Corrupt("more mini FAT sectors than the file holds");
  if (miniFatSectors != 0 && firstMiniFat >= sectors) return Corrupt("first mini FAT sector beyond the file");
  // Without a mini FAT the start id should be the end marker, but an id inside the file is
  // tolerated.
  if (miniFatSectors == 0 && firstMiniFat != kEndOfChain && firstMiniFat >= sectors)
    return Corrupt("first mini FAT sector beyond the file");
  if (difatSectors > sectors) return Corrupt("more DIFAT sectors than the file holds");
  if (fatSectors > kHeaderFatIds) {
    // Each DIFAT sector carries idsPerSector - 1 FAT ids, as its last slot links to the next one.
    // With 128 ids per sector, 236 FAT sectors need 253 / 127 = 1 and 237 need 254 / 127 = 2.
    const uint64_t needed = (fatSectors - kHeaderFatIds + idsPerSector - 2) / (idsPerSector - 1);
    if (difatSectors < needed) return Corrupt("DIFAT too short for the FAT");
    if (firstDifat >= sectors) return Corrupt("first DIFAT sector beyond the file");
  } else if (difatSectors != 0 && firstDifat >= sectors) {
    return Corrupt("first DIFAT sector beyond the file");
  } else if (difatSectors == 0 && firstDifat != kEndOfChain && firstDifat != kFreeSector &&
             firstDifat >= sectors) {
    return Corrupt("first DIFAT sector beyond the file");
  }
  // Only slots in use are checked. With 3 FAT sectors these are the ids at 0x4C, 0x50 and 0x54;
  // the remaining slots are ignored.
  const uint32_t headerIds = fatSectors < kHeaderFatIds ? fatSectors : kHeaderFatIds;
  for (uint32_t i = 0; i < headerIds; ++i)
    if (U32(file, 0x4C + 4 * i) >= sectors) return Corrupt("FAT sector beyond the file");
  return QNSuccess::Ok();
}

}  // namespace qn_vault_detail
