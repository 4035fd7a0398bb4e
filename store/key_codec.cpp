#include "store/key_codec.h"

#include "records/collation.h"
#include "records/fields.h"

namespace burs::store {

std::vector<ResolvedKeyPart> resolve_key(const Layout& layout, const KeyDef& key) {
  std::vector<ResolvedKeyPart> out;
  for (const KeyPart& p : key.parts) out.push_back({&layout.field(p.field), p.order, p.descending});
  return out;
}

namespace {

// Bytes with 0x00 escaped as 00 FF, ended by 00 00: a prefix sorts first.
void append_bytes(std::string& out, std::string_view s) {
  for (char c : s) {
    out += c;
    if (c == '\0') out += '\xFF';
  }
  out += '\0';
  out += '\0';
}

void append_number(std::string& out, std::int64_t v) {
  const std::uint64_t u = static_cast<std::uint64_t>(v) ^ (std::uint64_t{1} << 63);
  for (int shift = 56; shift >= 0; shift -= 8) out += static_cast<char>((u >> shift) & 0xFF);
}

// Whether a collated text's own bytes follow its weights at once in `form`
// (or come after every component).
bool case_in_text(KeyForm form, Order order) {
  return form == KeyForm::CaseInEachText || (form == KeyForm::ByPart && order == Order::Grouped);
}

bool collated(Order order) { return order == Order::Collated || order == Order::Grouped; }

}  // namespace

std::string encode_key(const std::vector<ResolvedKeyPart>& parts, const void* rec, KeyForm form) {
  std::string key;
  encode_key(parts, rec, key, form);
  return key;
}

void encode_key(const std::vector<ResolvedKeyPart>& parts, const void* rec, std::string& key, KeyForm form) {
  key.clear();
  bool case_last = false;
  for (const ResolvedKeyPart& p : parts) {
    const std::size_t start = key.size();
    if (p.order == Order::Number) {
      std::int64_t v = 0;
      if (is_text(p.field->kind)) {
        for (char c : field_text(rec, *p.field)) {
          if (c >= '0' && c <= '9') v = v * 10 + (c - '0');
        }
      } else {
        v = field_int(rec, *p.field);
      }
      append_number(key, v);
    } else if (collated(p.order)) {
      std::string k;
      if (case_in_text(form, p.order)) {
        append_collation_key_with_ties(k, field_text(rec, *p.field));
      } else {
        append_collation_key(k, field_text(rec, *p.field));
        case_last = true;
      }
      append_bytes(key, k);
    } else {
      append_bytes(key, field_text(rec, *p.field));
    }
    if (p.descending) {
      for (std::size_t i = start; i < key.size(); ++i) key[i] = static_cast<char>(~static_cast<unsigned char>(key[i]));
    }
  }
  if (!case_last) return;
  // The full tie: the collated texts whose case waits for it, as they are,
  // in the key's order.
  for (const ResolvedKeyPart& p : parts) {
    if (collated(p.order) && !case_in_text(form, p.order)) append_bytes(key, rtrim(field_text(rec, *p.field)));
  }
}

bool same_order(const std::vector<ResolvedKeyPart>& parts, KeyForm a, KeyForm b) {
  for (const ResolvedKeyPart& p : parts) {
    if (collated(p.order) && case_in_text(a, p.order) != case_in_text(b, p.order)) return false;
  }
  return true;
}

}  // namespace burs::store
