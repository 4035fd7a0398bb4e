#include "listings/full_listing.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

#include "listings/spreadsheet_steps.h"
#include "lookup/result_load.h"
#include "records/calendar.h"
#include "records/cp1254.h"
#include "records/scratch_file.h"
#include "records/utf8.h"
#include "store/indexed_file.h"

namespace burs::listings {

namespace {

// One column: its caption and what a data row holds in it.
struct Column {
  enum class Content {
    Sequence,  // the row's sequence number, as a whole number
    Text,      // the field as the row holds it, with its trailing spaces
    Joined,    // two fields without their trailing spaces, one space between
    Spaced,    // two fields as they are, one space between
    Date,      // the day number as dd/mm/yyyy; empty for 0
    Whole,     // the number as a whole number
  };
  std::string_view caption;  // UTF-8
  Content content;
  const Field* first = nullptr;
  const Field* second = nullptr;
};

// The columns that join two fields, by their first field; that field's title
// is the column's caption and the second one has none.
struct Join {
  std::string_view first;
  std::string_view second;
  Column::Content content;
};
constexpr std::array kJoins = {
    Join{"OGRADI", "OGRSOY", Column::Content::Joined},
    Join{"DENE", "DENENED", Column::Content::Spaced},
    Join{"BIRADI", "BOLADI", Column::Content::Joined},
};

// The sequence number, then one column per titled field of the decoded row,
// in the row's order.
std::vector<Column> make_columns() {
  const Layout& rpt = RPT::layout();
  std::vector<Column> columns{{kSiraNo, Column::Content::Sequence}};
  for (std::size_t i = 0; i < rpt.fields.size(); ++i) {
    const Field& f = rpt.fields[i];
    const Join* join = nullptr;
    for (const Join& j : kJoins) {
      if (f.name == j.first) join = &j;
    }
    if (join) {
      const Field* second = i + 1 < rpt.fields.size() ? &rpt.fields[i + 1] : nullptr;
      if (!second || second->name != join->second) throw std::logic_error("RPT: a joined field out of place");
      columns.push_back({f.title, join->content, &f, second});
      ++i;
    } else if (*f.title == '\0') {
      throw std::logic_error(std::string("RPT: no column for ") + f.name);
    } else if (f.kind == Kind::Date) {
      columns.push_back({f.title, Column::Content::Date, &f});
    } else if (is_text(f.kind)) {
      columns.push_back({f.title, Column::Content::Text, &f});
    } else {
      columns.push_back({f.title, Column::Content::Whole, &f});
    }
  }
  return columns;
}

const std::vector<Column>& columns() {
  static const std::vector<Column> c = make_columns();
  return c;
}

// The field's bytes as the row holds them: all of a fixed-width text, up to
// the NUL of a NUL-terminated one.
std::string_view bytes_of(const RPT& row, const Field& f) {
  const char* p = reinterpret_cast<const char*>(&row) + f.offset;
  if (f.kind == Kind::CStr) return {p, ::strnlen(p, f.size - 1)};
  return {p, f.size};
}

// Runs of plain ASCII (most of a row: fixed-width fields end in spaces) go
// over as they are.
void append_as_utf8(std::string& out, std::string_view cp1254) {
  const char* p = cp1254.data();
  const char* const end = p + cp1254.size();
  while (p < end) {
    const char* q = p;
    for (std::uint64_t w; end - q >= 8; q += 8) {
      std::memcpy(&w, q, 8);
      if (w & 0x8080808080808080ull) break;
    }
    while (q < end && static_cast<unsigned char>(*q) < 0x80) ++q;
    out.append(p, static_cast<std::size_t>(q - p));
    if (q == end) return;
    append_utf8(out, cp1254_to_unicode(static_cast<unsigned char>(*q)));
    p = q + 1;
  }
}

// What a row is decoded from: the result's fields of the row's names and the
// parents' codes its text is made of; the rest of each result is not read.
#define BURS_NAME_OF(name, ...) #name,
const store::FieldSet& row_fields() {
  static const store::FieldSet fields(SON::layout(), {BURS_RPT_FIELDS(BURS_NAME_OF) "ANNEDUR", "BABADUR"});
  return fields;
}
#undef BURS_NAME_OF

constexpr std::pair<std::string_view, int> kWidths[] = {
    {"A1", 5},  {"B1", 11}, {"C1", 12}, {"d1", 29},    {"E1", 5},
    {"g1", 10}, {"l1", 50}, {"p1", 11}, {"s1:t1", 11}, {"u1", 18},
};

}  // namespace

namespace {

// Rows go to the scratch file this many at a time, and are read back so.
constexpr std::size_t kRowChunk = 128;

}  // namespace

FullListing::RowStore::~RowStore() { clear(); }

void FullListing::RowStore::clear() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  file_failed_ = false;
  in_file_ = 0;
  file_bytes_ = 0;
  held_ = {};
}

RPT& FullListing::RowStore::add() {
  if (held_.size() >= kRowChunk && !file_failed_) spill();
  if (held_.capacity() < kRowChunk) held_.reserve(kRowChunk);
  return held_.emplace_back();
}

namespace {

// A row as the scratch file holds it: its length in four bytes, then its
// bytes with each run of three spaces or more (fixed-width fields are mostly
// spaces) as a NUL and the run's length, and a NUL of its own as two NULs.
void pack_row(const RPT& row, std::string& out) {
  const auto* p = reinterpret_cast<const unsigned char*>(&row);
  const std::size_t start = out.size();
  out.append(4, '\0');
  for (std::size_t i = 0; i < sizeof(RPT);) {
    if (p[i] == ' ') {
      std::size_t run = 1;
      while (run < 255 && i + run < sizeof(RPT) && p[i + run] == ' ') ++run;
      if (run >= 3) {
        out += '\0';
        out += static_cast<char>(run);
      } else {
        out.append(run, ' ');
      }
      i += run;
      continue;
    }
    if (p[i] == 0) out += '\0';
    out += static_cast<char>(p[i]);
    ++i;
  }
  const auto length = static_cast<std::uint32_t>(out.size() - start - 4);
  std::memcpy(out.data() + start, &length, 4);
}

// False when the bytes are not a row's.
bool unpack_row(const char* p, std::size_t n, RPT& row) {
  auto* d = reinterpret_cast<unsigned char*>(&row);
  std::size_t at = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (p[i] != '\0') {
      if (at >= sizeof(RPT)) return false;
      d[at++] = static_cast<unsigned char>(p[i]);
      continue;
    }
    if (++i == n) return false;
    const auto run = static_cast<unsigned char>(p[i]);
    const std::size_t k = run == 0 ? 1 : run;
    if (at + k > sizeof(RPT)) return false;
    std::memset(d + at, run == 0 ? 0 : ' ', k);
    at += k;
  }
  return at == sizeof(RPT);
}

[[noreturn]] void unreadable_rows() { throw std::runtime_error("Geçici satır dosyası okunamadı"); }

}  // namespace

void FullListing::RowStore::spill() {
  // Only the rows after the file's are ever held while it serves: a failed
  // write keeps them, and every later one, in memory.
  if (fd_ < 0) fd_ = open_scratch_file("rows");
  std::string bytes;
  for (const RPT& row : held_) pack_row(row, bytes);
  const auto at = static_cast<off_t>(file_bytes_);
  if (fd_ < 0 || !write_all_at(fd_, bytes.data(), bytes.size(), at)) {
    file_failed_ = true;
    return;
  }
  in_file_ += static_cast<std::int64_t>(held_.size());
  file_bytes_ += static_cast<std::int64_t>(bytes.size());
  held_.clear();
}

bool FullListing::RowStore::for_each(const std::function<bool(const RPT&)>& each) const {
  // The file is read a stretch at a time; a row cut at a stretch's end is
  // completed from the next.
  constexpr std::size_t kStretch = std::size_t(1) << 20;
  std::vector<char> buffer(kStretch + sizeof(RPT) * 3);
  std::size_t begin = 0, end = 0;
  std::int64_t read_to = 0;
  RPT row;
  for (std::int64_t done = 0; done < in_file_; ++done) {
    for (;;) {
      std::uint32_t length = 0;
      if (end - begin >= 4) std::memcpy(&length, buffer.data() + begin, 4);
      if (end - begin >= 4 && end - begin - 4 >= length) break;
      if (read_to >= file_bytes_ || length > sizeof(RPT) * 2) unreadable_rows();
      std::memmove(buffer.data(), buffer.data() + begin, end - begin);
      end -= begin;
      begin = 0;
      const std::size_t want = static_cast<std::size_t>(
          std::min<std::int64_t>(static_cast<std::int64_t>(buffer.size() - end), file_bytes_ - read_to));
      const ssize_t r = ::pread(fd_, buffer.data() + end, want, static_cast<off_t>(read_to));
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) unreadable_rows();
      end += static_cast<std::size_t>(r);
      read_to += r;
    }
    std::uint32_t length = 0;
    std::memcpy(&length, buffer.data() + begin, 4);
    if (!unpack_row(buffer.data() + begin + 4, length, row)) unreadable_rows();
    begin += 4 + length;
    if (!each(row)) return false;
  }
  for (const RPT& held : held_)
    if (!each(held)) return false;
  return true;
}

FullListing::FullListing(Program& p, ui::Window& window, ui::Frontend& frontend, BuildTarget& target)
    : SpreadsheetListing(p, window, frontend, target, kFullListing.file_stem) {}

void FullListing::load() {
  rows_.clear();
  count_ = 0;
  // Memory that runs out for a row ends the job; a read that fails goes to
  // the stop prompt and ends the load whatever the answer: the rows read so
  // far are listed.
  lookup::ResultLoad load;
  load.key = store::NOTKEY;
  load.from.OGRNO.clear();
  load.from.TOPLAM = kFullListingHighestTotal;
  load.fields = &row_fields();
  load.take = [&](const SON& son) { decode_row(son, rows_.add()); };
  load.step = [&] { progress_step(); };
  load.after_pass = [&](bool) { count_ = p_.GLO.I; };
  load.when_full = lookup::ResultLoad::WhenFull::Unhandled;
  load.when_read_fails = lookup::ResultLoad::WhenReadFails::StopPrompt;
  lookup::run_result_load(p_.SONUC, p_.GLO.I, p_.end_requested, frontend_, load, read_);
}

void FullListing::clean_up() {
  rows_.clear();
  count_ = 0;
}

void FullListing::build_into(sheets::Automation& a) const {
  const std::int64_t last = rows_.count() + 3;

  open_sheet_with_fixed_heading(a, kWidths, 2);
  const std::vector<Column>& cols = columns();
  for (std::size_t c = 0; c < cols.size(); ++c)
    a.set_text(cell_path(3, static_cast<std::int64_t>(c) + 1), cols[c].caption);
  a.set_whole(range_path(rect("B", 6, "E", last), "HorizontalAlignment"), 1);
  a.set_text(range_path(rect("A", 1, "E", last), "Font.Name"), "Tahoma");
  a.set_whole(range_path(rect("A", 1, "E", last), "Font.Size"), 10);
  a.set_whole(range_path(rect("A", 4, "E", last), "Borders().LineStyle"), 1);

  // One value for every text cell: its text reuses one buffer, as the path
  // does.
  sheets::Value text{std::string()};
  std::string& t = std::get<std::string>(text);
  CellPathBuffer cell;
  std::int64_t r = 3;
  rows_.for_each([&](const RPT& row) {
    ++r;
    for (std::size_t c = 0; c < cols.size(); ++c) {
      const Column& col = cols[c];
      const std::string_view path = cell.value(r, static_cast<std::int64_t>(c) + 1);
      t.clear();
      switch (col.content) {
        case Column::Content::Sequence:
          a.set_whole(path, r - 3);
          continue;
        case Column::Content::Whole:
          a.set_whole(path, field_int(&row, *col.first));
          continue;
        case Column::Content::Text:
          append_as_utf8(t, bytes_of(row, *col.first));
          break;
        case Column::Content::Joined:
          append_as_utf8(t, rtrim(bytes_of(row, *col.first)));
          t += ' ';
          append_as_utf8(t, rtrim(bytes_of(row, *col.second)));
          break;
        case Column::Content::Spaced:
          append_as_utf8(t, bytes_of(row, *col.first));
          t += ' ';
          append_as_utf8(t, bytes_of(row, *col.second));
          break;
        case Column::Content::Date:
          if (const auto day = static_cast<DayNumber>(field_int(&row, *col.first)); day != 0) t = format_date(day);
          break;
      }
      a.set(path, text);
    }
    return true;
  });

  finish_sheet(a);
}

}  // namespace burs::listings
