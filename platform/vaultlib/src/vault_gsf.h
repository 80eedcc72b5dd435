// The edge to libgsf: a compound file's bytes read into the working tree, and
// the working tree written out as a compound file's bytes. GLib errors are
// turned into QNSuccess failures here, with their message kept.
#pragma once

#include <span>

#include "groundlib/success.h"
#include "vault_tree.h"

namespace qn_vault_detail {

// Fills the (empty) tree from a compound file whose header was checked
// already; sizes, depth and entries are held to the tree's limits.
QNSuccess LoadTree(std::span<const uint8_t> file, Tree& tree);
// The compound-file bytes of the tree.
QNSuccess StoreTree(const Tree& tree, Bytes& out);

}  // namespace qn_vault_detail
