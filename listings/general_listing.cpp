#include "listings/general_listing.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <utility>

#include "listings/spreadsheet_steps.h"
#include "lookup/result_loader.h"
#include "lookup/result_sort.h"
#include "records/collation.h"
#include "records/cp1254.h"
#include "records/fields.h"
#include "records/scratch_file.h"

namespace burs::listings {

namespace {

constexpr std::array<std::pair<std::string_view, int>, 5> kWidths = {
    {{"A1", 4}, {"B1", 11}, {"C1", 28}, {"d1", 5}, {"E1", 50}}};
constexpr std::array<std::string_view, 5> kCaptions = {kSiraNo, kOgrNo, kAdiSoyadi, kPuani, kBirimiBolumu};

static_assert(std::is_trivially_copyable_v<SONUCQUE_ENTRY>, "entries go to the scratch file as their bytes");

// Entries go to the scratch file this many at a time, and are read back so.
constexpr std::size_t kEntryChunk = 1024;

}  // namespace

bool general_order_less(const SONUCQUE_ENTRY& a, const SONUCQUE_ENTRY& b) {
  // The total is held as four digits with leading zeros: its text order is
  // its numeric order.
  int c = -compare_fixed(a.TOPLAM.view(), b.TOPLAM.view());
  if (c == 0) c = collate(a.OGRSOY.view(), b.OGRSOY.view());
  if (c == 0) c = collate(a.OGRADI.view(), b.OGRADI.view());
  if (c == 0) c = compare_fixed(a.OGRNO.view(), b.OGRNO.view());
  return c < 0;
}

GeneralListing::GeneralListing(Program& p, ui::Window& window, ui::Frontend& frontend, BuildTarget& target)
    : SpreadsheetListing(p, window, frontend, target, kGeneralListing.file_stem) {}

GeneralListing::EntryStore::~EntryStore() { clear(); }

void GeneralListing::EntryStore::clear() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  file_failed_ = false;
  in_file_ = 0;
  held_ = {};
}

void GeneralListing::EntryStore::add(const SONUCQUE_ENTRY& e) {
  if (held_.size() >= kEntryChunk && !file_failed_) spill();
  if (held_.capacity() < kEntryChunk) held_.reserve(kEntryChunk);
  held_.push_back(e);
}

void GeneralListing::EntryStore::spill() {
  // Only the entries after the file's are ever held while it serves: a
  // failed write keeps them, and every later one, in memory.
  if (fd_ < 0) fd_ = open_scratch_file("entries");
  const auto at = static_cast<off_t>(in_file_ * static_cast<std::int64_t>(sizeof(SONUCQUE_ENTRY)));
  if (fd_ < 0 ||
      !write_all_at(fd_, reinterpret_cast<const char*>(held_.data()), held_.size() * sizeof(SONUCQUE_ENTRY), at)) {
    file_failed_ = true;
    return;
  }
  in_file_ += static_cast<std::int64_t>(held_.size());
  held_.clear();
}

bool GeneralListing::EntryStore::for_each(const std::function<bool(const SONUCQUE_ENTRY&)>& each) const {
  std::vector<SONUCQUE_ENTRY> chunk(kEntryChunk);
  for (std::int64_t done = 0; done < in_file_;) {
    const auto n = static_cast<std::size_t>(std::min<std::int64_t>(kEntryChunk, in_file_ - done));
    auto* p = reinterpret_cast<char*>(chunk.data());
    std::size_t want = n * sizeof(SONUCQUE_ENTRY), got = 0;
    while (got < want) {
      const ssize_t r = ::pread(fd_, p + got, want - got, static_cast<off_t>(done * sizeof(SONUCQUE_ENTRY) + got));
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) throw std::runtime_error("Geçici kayıt dosyası okunamadı");
      got += static_cast<std::size_t>(r);
    }
    for (std::size_t k = 0; k < n; ++k)
      if (!each(chunk[k])) return false;
    done += static_cast<std::int64_t>(n);
  }
  for (const SONUCQUE_ENTRY& e : held_)
    if (!each(e)) return false;
  return true;
}

void GeneralListing::load() {
  rows_ = 0;
  entries_.clear();
  p_.SONUCQUE.clear();
  // The score key gives the results best total first; those of one total,
  // as the list holds it (cut to 0..9999), come together and are put in
  // the listing's order when the next total comes. Should a total come
  // after a lower one, the order cannot be kept this way and the whole
  // list is loaded and sorted instead.
  std::vector<SONUCQUE_ENTRY> group;
  bool in_order = true;
  const auto flush = [&] {
    std::sort(group.begin(), group.end(), general_order_less);
    for (const SONUCQUE_ENTRY& e : group) entries_.add(e);
    group.clear();
  };
  const bool went_on = lookup::walk_results_in_order(
      p_, frontend_, lookup::SortColumn::Score,
      [&](const SONUCQUE_ENTRY& e) {
        if (!in_order) return;
        if (!group.empty() && group.back().TOPLAM.view() != e.TOPLAM.view()) {
          if (compare_fixed(e.TOPLAM.view(), group.back().TOPLAM.view()) > 0) {
            in_order = false;
            return;
          }
          flush();
        }
        group.push_back(e);
      },
      &read_);
  if (!went_on) {
    entries_.clear();
    return;
  }
  if (in_order) {
    flush();
  } else {
    group = {};
    entries_.clear();
    if (!load_whole_list()) return;
  }
  group = {};
  p_.GLO.I = 0;
  rows_ = entries_.count();
  window_.set_zone(1, std::to_string(rows_));
  window_.redraw();
}

bool GeneralListing::load_whole_list() {
  if (!lookup::load_result_queue(p_, frontend_, &read_)) return false;
  p_.SONUCQUE.sort(general_order_less);
  for (const SONUCQUE_ENTRY& e : p_.SONUCQUE.items()) entries_.add(e);
  p_.SONUCQUE.clear();
  return true;
}

void GeneralListing::clean_up() {
  p_.SONUCQUE.clear();
  entries_.clear();
  rows_ = 0;
}

void GeneralListing::build_sheet(sheets::Automation& a) {
  const std::int64_t n = rows_;
  const std::int64_t last = n + 3;

  open_sheet_with_fixed_heading(a, kWidths, 3);

  a.set_whole(range_path(rect("E", 4, "E", last), "WrapText"), 1);
  a.set_whole(range_path(rect("A", 4, "E", last), "VerticalAlignment"), 2);
  for (std::size_t c = 0; c < kCaptions.size(); ++c)
    a.set_text(cell_path(3, static_cast<std::int64_t>(c) + 1), kCaptions[c]);
  // Rows 4 and 5 keep the default horizontal alignment.
  a.set_whole(range_path(rect("B", 6, "E", last), "HorizontalAlignment"), 1);
  a.set_text(range_path(rect("A", 1, "E", last), "Font.Name"), "Tahoma");
  a.set_whole(range_path(rect("A", 1, "D", last), "Font.Size"), 10);
  a.set_whole(range_path("E1:E3", "Font.Size"), 10);
  a.set_whole(range_path(rect("E", 4, "E", last), "Font.Size"), 8);
  a.set_whole(range_path(rect("A", 4, "E", last), "Borders().LineStyle"), 1);

  CellPathBuffer path;
  std::int64_t i = 0;
  entries_.for_each([&](const SONUCQUE_ENTRY& e) {
    const std::int64_t r = i + 4;
    a.set_whole(path.value(r, 1), i + 1);
    a.set_text(path.value(r, 2), to_utf8(e.OGRNO.view()));
    a.set_text(path.value(r, 3), display_name(e));
    a.set_text(path.value(r, 4), to_utf8(e.TOPLAM.view()));
    // The unit text as the queue holds it, trailing spaces and all.
    a.set_text(path.value(r, 5), to_utf8(e.RPTKOD.view()));
    ++i;
    return i < n;
  });

  finish_sheet(a);
}

}  // namespace burs::listings
