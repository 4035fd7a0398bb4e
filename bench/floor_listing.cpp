// The spreadsheet listings' floor: exactly the cells a listing writes,
// written by libxlsxwriter alone.
//
//   floor_listing capture LISTING DUMP [--dir DIR] [--registry FILE] [--out FILE]
//   floor_listing write DUMP FILE
//
// "capture" runs the listing (general, department, surname, parttime or full)
// as `burs-batch listing` runs it, on the result file of DIR (the current
// directory by default): the load (reading the result file, sorting), the
// build into the workbook and its writing as an .xlsx file (FILE, else a
// scratch file beside DUMP that is removed), each phase timed. Then, untimed,
// it walks the built sheet and writes what the writer was handed into DUMP:
// the document's settings, the formats, column spans, rows, merges, page
// breaks and every cell (row, column, text or number, format).
//
// "write" reads DUMP and hands the same calls, in the same order, to
// libxlsxwriter in its constant-memory mode, into a file under a temporary
// name that is synced and moved into place, as the listings' files are: the
// least the same file can cost through the library. It prints its own time
// without the reading of DUMP.
//
// peer_listing.py writes the same DUMP with Python's xlsxwriter.

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/listing_command.h"
#include "cli/terminal_frontend.h"
#include "listings/build_target.h"
#include "sheets/workbook.h"
#include "sheets/xlsx_file.h"
#include "state/program.h"

namespace {

namespace sheets = burs::sheets;
namespace listings = burs::listings;
using Clock = std::chrono::steady_clock;

[[noreturn]] void die(const std::string& what) {
  std::fprintf(stderr, "floor_listing: %s\n", what.c_str());
  std::exit(1);
}

double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

double peak_mb() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

// ---- The dump. Native byte order; every section starts on 8 bytes.
//
//   "BURSCELL" Header caption fonts Format[n_formats] Span[n_spans] Row[n_rows]
//   Merge[n_merges] u32 row_breaks[] u32 column_breaks[]
//   u32 cell_row[n] u32 cell_column[n] u32 cell_kind[n] u32 cell_format[n]
//   f64 cell_number[n] (text cells: the text's byte offset, as u64) texts
//
// Rows and columns count from 0, as the library counts them; the values are
// what the writer hands the library (a row's height, a column's width),
// formats by the workbook's ids (0: the default format, no format handed).
// The texts are NUL-terminated, in the order of their cells.

constexpr char kMagic[8] = {'B', 'U', 'R', 'S', 'C', 'E', 'L', 'L'};

struct Header {
  std::uint64_t n_formats, n_spans, n_rows, n_merges, n_row_breaks, n_column_breaks, n_cells, text_bytes;
  std::uint64_t caption_bytes, font_bytes;
  double default_row_height;                                    // negative: none set
  double margin_left, margin_right, margin_top, margin_bottom;  // inches; negative: the default
  std::uint32_t gridlines, centre_h, centre_v, zip64;
  std::uint32_t title_first, title_last;  // the rows printed atop every page (1-based); 0: none
};

// The library's own values of a format's attributes (0: not set).
struct Format {
  double font_size;
  std::uint32_t font_offset, font_length;  // in the fonts section; length 0: the default font
  std::uint8_t align, valign, wrap, border;
  std::uint32_t used;  // 1 when a cell, row or column uses it
};

struct Span {
  std::uint32_t first, last, format, pad;
  double width;
};

struct Row {
  std::uint32_t row, format;
  double height;
};

struct Merge {
  std::uint32_t top, left, bottom, right;
};

enum CellKind : std::uint32_t { kBlank = 0, kText = 1, kNumber = 2 };

// ---- Capture: the listing run, then its sheet walked into plain arrays.

// Where the listing's one build goes: a workbook kept after it is saved.
class TimedTarget : public listings::BuildTarget {
 public:
  explicit TimedTarget(std::string file) : file_(std::move(file)) {}

  sheets::Automation& begin() override {
    begun = Clock::now();
    book_.reset();
    book_ = std::make_unique<sheets::Workbook>();
    return *book_;
  }

  listings::BuildResult finish(std::string_view) override {
    built = Clock::now();
    listings::BuildResult r;
    r.errors = book_->error_count();
    if (r.errors > 0) r.first_error = book_->first_error();
    r.saved = book_->save(file_);
    if (r.saved) r.file = file_;
    saved = Clock::now();
    return r;
  }

  const sheets::Workbook* book() const { return book_.get(); }
  Clock::time_point begun, built, saved;

 private:
  std::string file_;
  std::unique_ptr<sheets::Workbook> book_;
};

class Flattener : public sheets::SheetVisitor {
 public:
  explicit Flattener(double default_height)
      : default_height_(default_height >= 0 ? default_height : LXW_DEF_ROW_HEIGHT) {}

  void column(const sheets::ColumnSpan& s, const sheets::CellFormat& look) override {
    spans.push_back({s.first - 1, s.last - 1, use(s.format, look), 0, s.width >= 0 ? s.width : LXW_DEF_COL_WIDTH});
  }
  void row(std::uint32_t row, double height, std::uint32_t id, const sheets::CellFormat& look) override {
    rows.push_back({row - 1, use(id, look), height >= 0 ? height : default_height_});
  }
  void cell(std::uint32_t row, std::uint32_t column, const sheets::CellContent& c, std::uint32_t id,
            const sheets::CellFormat& look) override {
    cell_row.push_back(row - 1);
    cell_column.push_back(column - 1);
    cell_format.push_back(use(id, look));
    double value = 0;
    if (c.blank) {
      cell_kind.push_back(kBlank);
    } else if (c.kind == sheets::ValueKind::Text) {
      cell_kind.push_back(kText);
      const std::uint64_t offset = texts.size();
      std::memcpy(&value, &offset, 8);
      // The text as the writer hands it (a wrapped cell's without its
      // trailing spaces).
      const std::string_view t = sheets::written_text(c.text, look);
      texts.append(t.data(), t.size());
      texts.push_back('\0');
      text_bytes += t.size();
    } else {
      cell_kind.push_back(kNumber);
      value = c.kind == sheets::ValueKind::Whole ? static_cast<double>(c.whole) : c.real;
    }
    cell_number.push_back(value);
  }

  std::vector<Format> formats;
  std::string fonts;
  std::vector<Span> spans;
  std::vector<Row> rows;
  std::vector<std::uint32_t> cell_row, cell_column, cell_kind, cell_format;
  std::vector<double> cell_number;
  std::string texts;
  std::uint64_t text_bytes = 0;

 private:
  std::uint32_t use(std::uint32_t id, const sheets::CellFormat& look) {
    if (id >= formats.size()) formats.resize(id + 1, Format{});
    Format& f = formats[id];
    if (!f.used) {
      f.used = 1;
      f.font_size = look.font_size > 0 ? look.font_size : 0;
      f.font_offset = static_cast<std::uint32_t>(fonts.size());
      f.font_length = static_cast<std::uint32_t>(look.font_name.size());
      fonts += look.font_name;
      fonts.push_back('\0');
      // 0: not set, as the writer leaves the defaults.
      f.align = sheets::xlsx_horizontal(look.horizontal);
      f.valign = look.vertical == sheets::VAlign::Bottom ? 0 : sheets::xlsx_vertical(look.vertical);
      f.wrap = look.wrap ? 1 : 0;
      f.border = sheets::xlsx_border(look.border);
    }
    return id;
  }

  double default_height_;
};

void put(std::FILE* f, const void* p, std::size_t n) {
  if (n && std::fwrite(p, 1, n, f) != n) die("the dump could not be written");
  static const char zeros[8] = {};
  if (n % 8) std::fwrite(zeros, 1, 8 - n % 8, f);
}

template <class T>
void put(std::FILE* f, const std::vector<T>& v) {
  put(f, v.data(), v.size() * sizeof(T));
}

void write_dump(const sheets::Workbook& book, const std::string& path) {
  Flattener flat(book.default_row_height());
  book.visit(flat);
  std::vector<Merge> merges;
  for (const sheets::CellRange& m : book.merges())
    merges.push_back(
        {static_cast<std::uint32_t>(m.top - 1), m.left - 1, static_cast<std::uint32_t>(m.bottom - 1), m.right - 1});
  // As the writer hands them over: the row above a break, the column left
  // of one, from 0.
  std::vector<std::uint32_t> row_breaks, column_breaks;
  for (std::uint32_t r : book.row_breaks()) row_breaks.push_back(r - 1);
  for (std::uint32_t c : book.column_breaks()) column_breaks.push_back(c - 1);
  const auto inches = [](double points) { return points >= 0 ? points / 72.0 : -1.0; };
  const sheets::Margins& m = book.margins();
  const std::string& caption = book.caption();

  Header h{};
  h.n_formats = flat.formats.size();
  h.n_spans = flat.spans.size();
  h.n_rows = flat.rows.size();
  h.n_merges = merges.size();
  h.n_row_breaks = row_breaks.size();
  h.n_column_breaks = column_breaks.size();
  h.n_cells = flat.cell_row.size();
  h.text_bytes = flat.texts.size();
  h.caption_bytes = caption.size();
  h.font_bytes = flat.fonts.size();
  h.default_row_height = book.default_row_height();
  h.margin_left = inches(m.left);
  h.margin_right = inches(m.right);
  h.margin_top = inches(m.top);
  h.margin_bottom = inches(m.bottom);
  h.gridlines = book.gridlines() ? 1 : 0;
  h.centre_h = book.centred_horizontally() ? 1 : 0;
  h.centre_v = book.centred_vertically() ? 1 : 0;
  // The writer's own rule for the ZIP64 extensions.
  h.zip64 = book.bytes_held() > (std::size_t(200) << 20) ? 1 : 0;
  h.title_first = static_cast<std::uint32_t>(book.print_title_rows().first);
  h.title_last = static_cast<std::uint32_t>(book.print_title_rows().last);

  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) die("cannot create " + path);
  put(f, kMagic, sizeof kMagic);
  put(f, &h, sizeof h);
  put(f, caption.data(), caption.size());
  put(f, flat.fonts.data(), flat.fonts.size());
  put(f, flat.formats);
  put(f, flat.spans);
  put(f, flat.rows);
  put(f, merges);
  put(f, row_breaks);
  put(f, column_breaks);
  put(f, flat.cell_row);
  put(f, flat.cell_column);
  put(f, flat.cell_kind);
  put(f, flat.cell_format);
  put(f, flat.cell_number);
  put(f, flat.texts.data(), flat.texts.size());
  if (std::fclose(f) != 0) die("the dump could not be written");
  std::printf("cells=%llu text_MB=%.2f formats=%llu rows=%llu merges=%llu breaks=%llu held_MB=%.1f ",
              static_cast<unsigned long long>(h.n_cells), static_cast<double>(flat.text_bytes) / 1e6,
              static_cast<unsigned long long>(h.n_formats), static_cast<unsigned long long>(h.n_rows),
              static_cast<unsigned long long>(h.n_merges), static_cast<unsigned long long>(h.n_row_breaks),
              static_cast<double>(book.bytes_held()) / 1e6);
}

int capture(int argc, char** argv) {
  if (argc < 4) die("usage: floor_listing capture LISTING DUMP [--dir DIR] [--registry FILE] [--out FILE]");
  const std::string name = argv[2], dump = std::filesystem::absolute(argv[3]).string();
  std::string dir = ".", registry, out;
  for (int i = 4; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--dir") {
      dir = argv[i + 1];
    } else if (a == "--registry") {
      registry = std::filesystem::absolute(argv[i + 1]).string();
    } else if (a == "--out") {
      out = std::filesystem::absolute(argv[i + 1]).string();
    } else {
      die("unknown option " + a);
    }
  }
  const bool scratch = out.empty();
  if (scratch) out = dump + ".xlsx";
  const burs::cli::ListingCommand* listing = nullptr;
  for (const auto& l : burs::cli::listing_commands())
    if (name == l.name) listing = &l;
  if (!listing) die("unknown listing " + name);
  const burs::cli::Command* command = nullptr;
  for (const auto& c : burs::cli::commands())
    if (std::string_view(c.name) == "listing") command = &c;

  // As the batch tool sets itself up for a command (cli/batch.cpp).
  std::error_code ec;
  const std::string started = std::filesystem::current_path(ec).string();
  std::filesystem::current_path(dir, ec);
  if (ec) die("cannot enter " + dir);
  std::string cwd = std::filesystem::current_path(ec).string();
  if (cwd.back() != '/') cwd += '/';
  std::FILE* devnull = std::fopen("/dev/null", "w");
  burs::Program program;
  program.workdir = cwd;
  program.registry_file = registry;
  burs::cli::TerminalFrontend ui(stderr, false, false);
  burs::cli::Context ctx{program, ui, devnull, stderr, stdin, cwd, command, started};
  TimedTarget target(out);

  const auto start = Clock::now();
  const int rc = burs::cli::run_listing(ctx, *listing, target);
  const auto end = Clock::now();
  program.close_files();
  if (!target.book()) die("the listing built nothing");
  const auto secs = [](Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
  };
  const double peak = peak_mb();
  write_dump(*target.book(), dump);
  std::printf("load=%.4f build=%.4f write=%.4f total=%.4f peak_MB=%.1f exit=%d\n", secs(start, target.begun),
              secs(target.begun, target.built), secs(target.built, target.saved), secs(start, end), peak, rc);
  if (scratch) std::filesystem::remove(out, ec);
  return rc;
}

// ---- Write: the dump through libxlsxwriter.

struct Dump {
  const char* base = nullptr;
  std::size_t size = 0, at = 0;

  explicit Dump(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) die("cannot read " + path);
    size = static_cast<std::size_t>(st.st_size);
    void* p = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    ::close(fd);
    if (p == MAP_FAILED) die("cannot map " + path);
    base = static_cast<const char*>(p);
    if (size < 8 || std::memcmp(base, kMagic, 8) != 0) die(path + " is not a dump");
    at = 8;
  }

  template <class T>
  const T* take(std::uint64_t n) {
    const std::size_t bytes = n * sizeof(T);
    if (at + bytes > size) die("the dump is cut short");
    const T* p = reinterpret_cast<const T*>(base + at);
    at += (bytes + 7) / 8 * 8;
    return p;
  }
};

void check(lxw_error e) {
  if (e != LXW_NO_ERROR) die(std::string("libxlsxwriter: ") + lxw_strerror(e));
}

int write(int argc, char** argv) {
  if (argc != 4) die("usage: floor_listing write DUMP FILE");
  const std::string file = argv[3];
  Dump d(argv[2]);
  const Header& h = *d.take<Header>(1);
  const char* caption = d.take<char>(h.caption_bytes);
  const char* fonts = d.take<char>(h.font_bytes);
  const Format* formats = d.take<Format>(h.n_formats);
  const Span* spans = d.take<Span>(h.n_spans);
  const Row* rows = d.take<Row>(h.n_rows);
  const Merge* merges = d.take<Merge>(h.n_merges);
  const std::uint32_t* row_breaks = d.take<std::uint32_t>(h.n_row_breaks);
  const std::uint32_t* column_breaks = d.take<std::uint32_t>(h.n_column_breaks);
  const std::uint32_t* cell_row = d.take<std::uint32_t>(h.n_cells);
  const std::uint32_t* cell_column = d.take<std::uint32_t>(h.n_cells);
  const std::uint32_t* cell_kind = d.take<std::uint32_t>(h.n_cells);
  const std::uint32_t* cell_format = d.take<std::uint32_t>(h.n_cells);
  const double* cell_number = d.take<double>(h.n_cells);
  const char* texts = d.take<char>(h.text_bytes);

  const auto start = Clock::now();
  const std::filesystem::path final_path(file);
  const std::string temp = (final_path.parent_path() / ('.' + final_path.filename().string() + ".tmp")).string();
  std::string dir = final_path.parent_path().string();
  if (dir.empty()) dir = '.';
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  options.tmpdir = dir.data();
  options.use_zip64 = h.zip64 ? LXW_TRUE : LXW_FALSE;
  lxw_workbook* wb = workbook_new_opt(temp.c_str(), &options);
  if (!wb) die("cannot create " + temp);
  // The standard style in the workbook's standard font, as the writer sets
  // it; so is every format that names no font of its own.
  const std::string standard_font(burs::sheets::kStandardFontName);
  if (lxw_format* standard = STAILQ_FIRST(wb->formats)) {
    format_set_font_name(standard, standard_font.c_str());
    format_set_font_size(standard, burs::sheets::kStandardFontSize);
  }
  lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
  std::string title(caption, h.caption_bytes);
  lxw_doc_properties properties{};
  if (!title.empty()) {
    properties.title = title.data();
    workbook_set_properties(wb, &properties);
  }
  // Each format made when first used, its index in the file taken at once,
  // as the writer makes it; cells get one even when it is the default (id
  // 0), rows and columns none.
  std::vector<lxw_format*> made(h.n_formats, nullptr);
  const auto format = [&](std::uint32_t id) -> lxw_format* {
    if (made[id]) return made[id];
    const Format& f = formats[id];
    lxw_format* x = workbook_add_format(wb);
    format_set_font_name(x, f.font_length ? fonts + f.font_offset : standard_font.c_str());
    format_set_font_size(x, f.font_size > 0 ? f.font_size : burs::sheets::kStandardFontSize);
    if (f.align) format_set_align(x, f.align);
    if (f.valign) format_set_align(x, f.valign);
    if (f.wrap) format_set_text_wrap(x);
    if (f.border) format_set_border(x, f.border);
    x->xf_index = lxw_format_get_xf_index(x);
    made[id] = x;
    return x;
  };

  for (std::uint64_t i = 0; i < h.n_merges; ++i)
    check(worksheet_merge_range(ws, merges[i].top, static_cast<lxw_col_t>(merges[i].left), merges[i].bottom,
                                static_cast<lxw_col_t>(merges[i].right), "", nullptr));
  if (h.default_row_height >= 0) worksheet_set_default_row(ws, h.default_row_height, LXW_FALSE);
  worksheet_set_margins(ws, h.margin_left, h.margin_right, h.margin_top, h.margin_bottom);
  if (h.centre_h) worksheet_center_horizontally(ws);
  if (h.centre_v) worksheet_center_vertically(ws);
  if (!h.gridlines) worksheet_gridlines(ws, LXW_HIDE_ALL_GRIDLINES);
  if (h.title_first > 0)
    check(
        worksheet_repeat_rows(ws, static_cast<lxw_row_t>(h.title_first - 1), static_cast<lxw_row_t>(h.title_last - 1)));
  std::vector<lxw_row_t> breaks(row_breaks, row_breaks + h.n_row_breaks);
  if (!breaks.empty()) {
    breaks.push_back(0);
    check(worksheet_set_h_pagebreaks(ws, breaks.data()));
  }
  std::vector<lxw_col_t> vbreaks(column_breaks, column_breaks + h.n_column_breaks);
  if (!vbreaks.empty()) {
    vbreaks.push_back(0);
    check(worksheet_set_v_pagebreaks(ws, vbreaks.data()));
  }
  for (std::uint64_t i = 0; i < h.n_spans; ++i)
    check(worksheet_set_column(ws, static_cast<lxw_col_t>(spans[i].first), static_cast<lxw_col_t>(spans[i].last),
                               spans[i].width, spans[i].format ? format(spans[i].format) : nullptr));
  const auto set_row = [&](std::uint64_t k) {
    check(worksheet_set_row(ws, rows[k].row, rows[k].height, rows[k].format ? format(rows[k].format) : nullptr));
  };
  std::uint64_t next_row = 0;
  for (std::uint64_t i = 0; i < h.n_cells; ++i) {
    const lxw_row_t r = cell_row[i];
    for (; next_row < h.n_rows && rows[next_row].row <= r; ++next_row) set_row(next_row);
    const auto c = static_cast<lxw_col_t>(cell_column[i]);
    switch (cell_kind[i]) {
      case kBlank:
        check(worksheet_write_blank(ws, r, c, format(cell_format[i])));
        break;
      case kText: {
        std::uint64_t offset;
        std::memcpy(&offset, &cell_number[i], 8);
        check(worksheet_write_string(ws, r, c, texts + offset, format(cell_format[i])));
        break;
      }
      default:
        check(worksheet_write_number(ws, r, c, cell_number[i], format(cell_format[i])));
        break;
    }
  }
  for (; next_row < h.n_rows; ++next_row) set_row(next_row);
  check(workbook_close(wb));
  // Synced whole, then moved into place, as the listings' files are.
  const int fd = ::open(temp.c_str(), O_RDONLY);
  if (fd < 0 || ::fsync(fd) != 0) die("cannot sync " + temp);
  ::close(fd);
  if (std::rename(temp.c_str(), file.c_str()) != 0) die("cannot rename " + temp);
  const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  std::printf("write=%.4f cells=%llu peak_MB=%.1f\n", since(start), static_cast<unsigned long long>(h.n_cells),
              peak_mb());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "capture") return capture(argc, argv);
  if (mode == "write") return write(argc, argv);
  std::fprintf(stderr,
               "usage: floor_listing capture LISTING DUMP [--dir DIR] [--registry FILE] [--out FILE]\n"
               "       floor_listing write DUMP FILE\n");
  return 2;
}
