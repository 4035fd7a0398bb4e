// The keys' byte strings: for two records made from the input, the byte order
// of each encoded key is the key's own order, component by component (texts
// by the Turkish collation or by their bytes, numbers by value, descending
// components reversed); a grouped text equal but for case is settled by its
// bytes before the next component, the other collated texts last.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "records/collation.h"
#include "records/list_records.h"
#include "records/result_records.h"
#include "store/key_codec.h"

using namespace burs;

namespace {

struct Input {
  const std::uint8_t* p;
  std::size_t n;
  std::uint8_t byte() {
    if (n == 0) return 0;
    --n;
    return *p++;
  }
};

int sign(long long v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// Fills the key fields of a record from the input: texts of a length and
// bytes it gives, numbers of four bytes.
void fill(const Layout& layout, void* rec, Input& in) {
  for (const KeyDef& key : layout.keys) {
    for (const KeyPart& part : key.parts) {
      const Field& f = layout.field(part.field);
      if (is_text(f.kind)) {
        std::string s(in.byte() % (f.width + 2), ' ');
        for (char& c : s) c = static_cast<char>(in.byte());
        set_field_text(rec, f, s);
      } else {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v = v << 8 | in.byte();
        set_field_int(rec, f, static_cast<std::int32_t>(v));
      }
    }
  }
}

int key_order(const std::vector<store::ResolvedKeyPart>& parts, const void* a, const void* b) {
  for (const store::ResolvedKeyPart& part : parts) {
    const Field& f = *part.field;
    int c = 0;
    if (part.order == Order::Number) {
      c = sign(field_int(a, f) - field_int(b, f));
    } else if (part.order == Order::Collated) {
      c = collate(field_text(a, f), field_text(b, f));
    } else if (part.order == Order::Grouped) {
      c = collate_exact(field_text(a, f), field_text(b, f));
    } else {
      c = sign(field_text(a, f).compare(field_text(b, f)));
    }
    if (part.descending) c = -c;
    if (c != 0) return c;
  }
  // Texts equal but for case: the full tie is settled by the other collated
  // texts' own bytes, in the key's order.
  for (const store::ResolvedKeyPart& part : parts) {
    if (part.order != Order::Collated) continue;
    const int c = sign(collate_ties(rtrim(field_text(a, *part.field)), rtrim(field_text(b, *part.field))));
    if (c != 0) return c;
  }
  return 0;
}

int byte_order(const std::string& a, const std::string& b) {
  const int c = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
  if (c != 0) return sign(c);
  return sign(static_cast<long long>(a.size()) - static_cast<long long>(b.size()));
}

template <class R>
void check(Input in) {
  R a, b;
  fill(R::layout(), &a, in);
  // The second record starts as a copy, so that equal leading components,
  // the interesting case, are common.
  b = a;
  const std::uint8_t keep = in.byte();
  Input rest = in;
  if (keep & 1)
    fill(R::layout(), &b, rest);
  else {
    // Change one text field a little.
    for (const KeyDef& key : R::layout().keys) {
      for (const KeyPart& part : key.parts) {
        const Field& f = R::layout().field(part.field);
        if (!is_text(f.kind) || (rest.byte() & 3) != 0) continue;
        std::string s(field_text(&a, f));
        const std::size_t at = rest.byte() % (s.size() + 1);
        if (at < s.size())
          s[at] = static_cast<char>(rest.byte());
        else
          s += static_cast<char>(rest.byte());
        set_field_text(&b, f, s);
      }
    }
  }
  for (const KeyDef& key : R::layout().keys) {
    const auto parts = store::resolve_key(R::layout(), key);
    const std::string ka = store::encode_key(parts, &a), kb = store::encode_key(parts, &b);
    if (byte_order(ka, kb) != key_order(parts, &a, &b)) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  Input in{data + 1, size - 1};
  if (data[0] & 1)
    check<SON>(in);
  else
    check<RAP>(in);
  return 0;
}
