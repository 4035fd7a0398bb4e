#pragma once

// Keys as byte strings whose byte order is the key's order: text components
// by the Turkish collation or byte for byte (trailing spaces ignored),
// numbers big-endian with the sign bit flipped, descending components
// inverted. Every component is self-delimiting, so a key of several
// components compares component by component. Collated texts compare
// without case first: a grouped text's own bytes follow its weights at
// once, so that case settles it before the next component; the other
// collated texts' bytes follow all components, so that case settles only a
// full tie.

#include <string>
#include <vector>

#include "records/layout.h"

namespace burs::store {

// A key definition resolved against its layout once.
struct ResolvedKeyPart {
  const Field* field;
  Order order;
  bool descending;
};
std::vector<ResolvedKeyPart> resolve_key(const Layout& layout, const KeyDef& key);

// The forms keys have had: files keep the form they were written in until
// a writer rebuilds their keys.
enum class KeyForm {
  CaseInEachText = 0,  // every collated text's bytes right after its weights
  CaseLast = 1,        // every collated text's bytes after every component
  ByPart = 2,          // a grouped text's right after its weights, the others' after every component
};
inline constexpr KeyForm kKeyForm = KeyForm::ByPart;

std::string encode_key(const std::vector<ResolvedKeyPart>& parts, const void* rec, KeyForm form = kKeyForm);
// The same into `out` (its content replaced), reusing its storage.
void encode_key(const std::vector<ResolvedKeyPart>& parts, const void* rec, std::string& out, KeyForm form = kKeyForm);

// Whether keys of the two forms put records in the same order (their bytes
// may differ all the same).
bool same_order(const std::vector<ResolvedKeyPart>& parts, KeyForm a, KeyForm b);

}  // namespace burs::store
