#pragma once

// Keys as byte strings whose byte order is the key's order: text components
// by the Turkish collation or byte for byte (trailing spaces ignored),
// numbers big-endian with the sign bit flipped, descending components
// inverted. Every component is self-delimiting, so a key of several
// components compares component by component.

#include <string>

#include "store/indexed_file.h"

namespace burs::store {

// A key definition resolved against its layout once.
struct ResolvedKeyPart {
  const Field* field;
  Order order;
  bool descending;
};
std::vector<ResolvedKeyPart> resolve_key(const Layout& layout, const KeyDef& key);

std::string encode_key(const std::vector<ResolvedKeyPart>& parts, const void* rec);
// The same into `out` (its content replaced), reusing its storage.
void encode_key(const std::vector<ResolvedKeyPart>& parts, const void* rec, std::string& out);

}  // namespace burs::store
