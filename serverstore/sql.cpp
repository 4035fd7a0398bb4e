/*
 * Supplies the SQL fragments that differ between servers, carries binary values as hex text in
 * both directions, and runs statements for the store. A Query is prepared first, then run with its
 * values, then read with next until NoRecord. The prepared statement and its message prefix stay
 * in the object, so run can be repeated with new values without preparing again.
 */
#include "serverstore/sql.h"

#include "database/utf16.h"

namespace burs::serverstore::sql {

std::string table(std::string_view schema, std::string_view name) {
  std::string t(schema);
  t += '.';
  t += name;
  return t;
}

std::string_view number(Dialect d) {
  // PostgreSQL's driver sends a bound text as a text, which a number column
  // takes only when it is cast.
  switch (d) {
    case Dialect::PostgreSql:
      return "CAST(? AS BIGINT)";
    case Dialect::MariaDb:
      return "CAST(? AS SIGNED)";
    case Dialect::Oracle:
      return "TO_NUMBER(?)";
  }
  // Reached for a dialect without a case above: the marker goes in bare, with no cast.
  return "?";
}

std::string_view binary(Dialect d) {
  switch (d) {
    case Dialect::PostgreSql:
      return "decode(?, 'hex')";
    case Dialect::MariaDb:
      return "UNHEX(?)";
    case Dialect::Oracle:
      return "HEXTORAW(?)";
  }
  return "?";
}

// The case of the digits depends on the server: PostgreSQL's encode gives lower case, HEX and
// RAWTOHEX upper case. Decode with from_hex before comparing with to_hex output.
std::string binary_as_hex(Dialect d, std::string_view column) {
  const std::string c(column);
  switch (d) {
    case Dialect::PostgreSql:
      return "encode(" + c + ", 'hex')";
    case Dialect::MariaDb:
      return "HEX(" + c + ")";
    case Dialect::Oracle:
      return "RAWTOHEX(" + c + ")";
  }
  return c;
}

// The count is written into the text, not bound, so another n needs another prepare.
std::string limit(Dialect d, long long n) {
  if (d == Dialect::Oracle) return " FETCH FIRST " + std::to_string(n) + " ROWS ONLY";
  return " LIMIT " + std::to_string(n);
}

std::string to_hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    // Where char is signed, a byte such as 0xE7 would be negative and index outside kDigits; as
    // unsigned it gives 14 and 7, "e7".
    const auto b = static_cast<unsigned char>(c);
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

namespace {
int digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

// Empty input succeeds with empty bytes. After a bad digit the pairs already decoded remain:
// "41zz" returns false with "A" in bytes.
bool from_hex(std::string_view hex, std::string& bytes) {
  bytes.clear();
  if (hex.size() % 2 != 0) return false;
  bytes.reserve(hex.size() / 2);
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int hi = digit(hex[i]), lo = digit(hex[i + 1]);
    if (hi < 0 || lo < 0) return false;
    bytes += static_cast<char>(hi * 16 + lo);
  }
  return true;
}

Status failure(std::string_view what, std::string_view detail) {
  std::string text(what);
  if (!detail.empty()) {
    text += ": ";
    text += detail;
  }
  return Status::error(Code::Io, std::move(text));
}

Status Query::prepare(std::string_view text, std::string_view what) {
  what_ = what;
  if (!st_.is_allocated()) {
    if (auto s = st_.allocate(); !s) return s;
  }
  return st_.prepare(text, std::string(what) + ": ");
}

Status Query::run(const std::vector<std::optional<std::string>>& values) {
  // ODBC refuses to execute a statement whose earlier cursor is still open.
  st_.close_cursor();
  std::vector<std::optional<std::u16string>> wide;
  wide.reserve(values.size());
  for (const auto& v : values) {
    if (v) {
      wide.emplace_back(database::utf8_to_utf16(*v));
    } else {
      // A NULL keeps its place, so later values still meet their own markers.
      wide.emplace_back();
    }
  }
  if (auto s = st_.bind_texts(wide, true, what_ + ": "); !s) return s;
  return st_.execute(what_ + ": ");
}

Status Query::run(std::string_view text, const std::vector<std::optional<std::string>>& values, std::string_view what) {
  if (auto s = prepare(text, what); !s) return s;
  return run(values);
}

Status Query::rows_changed(long long& n) const {
  n = st_.rows_changed();
  // Zero is a valid answer, no row matched; only a negative count is a failure.
  if (n < 0) return failure(what_, "değişen satır sayısı alınamadı");
  return Status::ok();
}

Status Query::next(Row& row) {
  switch (st_.fetch_texts(row)) {
    case database::Fetched::Row:
      return Status::ok();
    case database::Fetched::End:
      return Status::error(Code::NoRecord, "Kayıt yok");
    case database::Fetched::Failed:
      break;
  }
  return Status::error(Code::Io, what_ + ": " + st_.diagnostics());
}

}  // namespace burs::serverstore::sql
