// Our own check of a compound file's header, made before libgsf reads any
// byte of the file, so that hostile files are refused by code we control.
//
// Header layout (little-endian; the header fills the first sector, of which
// the first 512 bytes are used):
//   | offset | size | field                      | accepted                        |
//   |--------|------|----------------------------|---------------------------------|
//   | 0x00   | 8    | signature                  | D0 CF 11 E0 A1 B1 1A E1         |
//   | 0x08   | 16   | class id                   | any                             |
//   | 0x18   | 2    | minor version              | any                             |
//   | 0x1A   | 2    | major version              | 3 or 4                          |
//   | 0x1C   | 2    | byte order                 | FFFE                            |
//   | 0x1E   | 2    | sector shift               | 9 (512 bytes) or 12 (4096)      |
//   | 0x20   | 2    | mini sector shift          | 6 (64 bytes)                    |
//   | 0x22   | 6    | reserved                   | any                             |
//   | 0x28   | 4    | directory sector count     | 0 for shift 9; <= sectors       |
//   | 0x2C   | 4    | FAT sector count           | 1 .. sectors                    |
//   | 0x30   | 4    | first directory sector     | < sectors                       |
//   | 0x34   | 4    | transaction signature      | any                             |
//   | 0x38   | 4    | mini stream cutoff         | 4096                            |
//   | 0x3C   | 4    | first mini FAT sector      | < sectors, or end of chain      |
//   | 0x40   | 4    | mini FAT sector count      | <= sectors                      |
//   | 0x44   | 4    | first DIFAT sector         | < sectors, or end of chain/free |
//   | 0x48   | 4    | DIFAT sector count         | <= sectors; enough for the FAT  |
//   | 0x4C   | 436  | first 109 FAT sector ids   | the used ones < sectors         |
// "sectors" is the number of whole or partial sectors after the header sector.
#pragma once

#include <cstdint>
#include <span>

#include "groundlib/success.h"
#include "vaultlib/vaultoptions.h"

namespace qn_vault_detail {

// Success when the bytes start like a sane compound file of this size;
// kQNVaultNotCompound for anything else, kQNVaultCorrupt for impossible counts,
// kQNVaultLimit for a file beyond limits.maxFileBytes.
QNSuccess CheckCompoundHeader(std::span<const uint8_t> file, const QNVaultLimits& limits);

}  // namespace qn_vault_detail
