// The connection value: decoding any value is safe and bounded, and decoding
// the encoded form of a text gives the text back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "database/connection_setting.h"
#include "records/cp1254.h"

using namespace burs;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string raw(reinterpret_cast<const char*>(data) + 1, size - 1);

  // Any stored value decodes to a text within the limit.
  const std::string decoded = database::decode_connection(raw);
  if (from_utf8(decoded).size() > database::kConnectionTextLimit) std::abort();

  // The first byte chooses how the rest is read: as Windows-1254 bytes, or
  // as UTF-8 as it stands (so that characters outside the code page come in).
  const std::string text = (data[0] & 1) ? to_utf8(raw) : raw;
  std::string value;
  if (database::encode_connection(text, value)) {
    if (database::decode_connection(value) != text) std::abort();
    if (value.size() > database::kConnectionValueLimit) std::abort();
  } else if (!value.empty()) {
    std::abort();  // a refused text leaves no value
  }
  return 0;
}
