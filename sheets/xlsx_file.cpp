// The one file that speaks to libxlsxwriter. The workbook is walked in row
// order, so the library's constant-memory mode serves: each row goes to its
// scratch file as soon as the next one starts.

#include "sheets/xlsx_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "store/replacement.h"

namespace burs::sheets {

namespace {

// A workbook larger than this in memory (its texts counted whole) may come to
// more than 4 GB of XML: the file then needs the ZIP64 extensions.
constexpr std::size_t kZip64Above = std::size_t(200) << 20;

// "1.048.576"
std::string grouped(std::uint64_t n) {
  std::string digits = std::to_string(n), out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += '.';
    out += digits[i];
  }
  return out;
}

std::string failure_text(lxw_error e, int err) {
  std::string what;
  switch (e) {
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
      what = "Bellek yetersiz";
      break;
    case LXW_ERROR_CREATING_XLSX_FILE:
      what = "Dosya yaratılamadı";
      break;
    case LXW_ERROR_CREATING_TMPFILE:
      what = "Geçici dosya yaratılamadı";
      break;
    case LXW_ERROR_READING_TMPFILE:
      what = "Geçici dosya okunamadı";
      break;
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_PARAMETER_ERROR:
    case LXW_ERROR_ZIP_BAD_ZIP_FILE:
    case LXW_ERROR_ZIP_INTERNAL_ERROR:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
      what = "Dosyaya yazılamadı";
      break;
    default:
      what = "Dosya yazılamadı";
      break;
  }
  // Out of memory, however it shows: said as such.
  if (e == LXW_ERROR_MEMORY_MALLOC_FAILED || err == ENOMEM) return "Bellek yetersiz: çizelge dosyası yazılamadı";
  if (err != 0) what += ": " + store::system_reason(err);
  return what;
}

// The library says what went wrong in English lines of its own on standard
// error ("[ERROR] workbook_close(): ...") before it returns its error code,
// which the program then says in Turkish. While this object lives, standard
// error goes to an anonymous file instead: the Turkish message stays the
// only line the user sees. What the library wrote there tells whether it
// saw an error it did not return.
class LibraryLines {
 public:
  // Takes one descriptor while it lives (the anonymous file is held as
  // standard error itself), and none when it cannot have two for a moment:
  // standard error then stays as it is.
  LibraryLines() {
    std::fflush(stderr);
    saved_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (saved_ < 0) return;
    const int sink = ::memfd_create("xlsx-lines", MFD_CLOEXEC);
    if (sink < 0 || ::dup2(sink, STDERR_FILENO) < 0) {
      if (sink >= 0) ::close(sink);
      ::close(saved_);
      saved_ = -1;
      return;
    }
    ::close(sink);
  }
  ~LibraryLines() { (void)restore_saw_error(); }
  LibraryLines(const LibraryLines&) = delete;
  LibraryLines& operator=(const LibraryLines&) = delete;

  // Puts standard error back; true when the library wrote an error there.
  bool restore_saw_error() {
    if (saved_ < 0) return false;
    std::fflush(stderr);
    std::string text(4096, '\0');
    const ssize_t n = ::pread(STDERR_FILENO, text.data(), text.size(), 0);
    text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
    saved_ = -1;
    return text.find("[ERROR]") != std::string::npos;
  }

 private:
  int saved_ = -1;
};

// The library does not check every allocation it makes while it writes (a
// failed one ends the program): it starts only with room to spare in the
// address space, and a program short of memory says so instead.
constexpr std::size_t kLibraryHeadroom = std::size_t(32) << 20;

bool room_in_memory() {
  void* p = ::mmap(nullptr, kLibraryHeadroom, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (p == MAP_FAILED) return false;
  ::munmap(p, kLibraryHeadroom);
  return true;
}

// Nor does it check every file it opens: it starts only with descriptors
// to spare for the workbook, a scratch file per sheet, the files it packs
// at the close, and standard error's stand-in.
bool room_for_files(std::size_t sheets) {
  const std::size_t wanted = 4 + sheets;
  std::vector<int> taken;
  for (std::size_t i = 0; i < wanted; ++i) {
    const int fd = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (fd < 0) break;
    taken.push_back(fd);
  }
  const bool room = taken.size() == wanted;
  for (const int fd : taken) ::close(fd);
  return room;
}

void set_font(lxw_format* f, const std::string& name, double size) {
  format_set_font_name(f, name.c_str());
  format_set_font_size(f, size);
}

// Hands the walked sheet to the library, one call a cell.
class SheetWriter : public SheetVisitor {
 public:
  SheetWriter(lxw_workbook* wb, lxw_worksheet* ws, double default_height)
      : wb_(wb), ws_(ws), default_height_(default_height >= 0 ? default_height : LXW_DEF_ROW_HEIGHT) {}

  lxw_error error() const { return error_; }

  void column(const ColumnSpan& s, const CellFormat& look) override {
    note(worksheet_set_column(ws_, static_cast<lxw_col_t>(s.first - 1), static_cast<lxw_col_t>(s.last - 1),
                              s.width >= 0 ? s.width : LXW_DEF_COL_WIDTH, s.format ? format(s.format, look) : nullptr));
  }

  void row(std::uint32_t row, double height, std::uint32_t id, const CellFormat& look) override {
    note(worksheet_set_row(ws_, row - 1, height >= 0 ? height : default_height_, id ? format(id, look) : nullptr));
  }

  // Every cell is given its format, the default one too, so that the library
  // never lends it its row's or column's.
  void cell(std::uint32_t row, std::uint32_t column, const CellContent& c, std::uint32_t id,
            const CellFormat& look) override {
    lxw_format* f = format(id, look);
    const lxw_row_t r = row - 1;
    const auto col = static_cast<lxw_col_t>(column - 1);
    if (c.blank) {
      note(worksheet_write_blank(ws_, r, col, f));
      return;
    }
    switch (c.kind) {
      case ValueKind::Text: {
        const std::string_view t = written_text(c.text, look);
        if (t.size() == c.text.size()) {
          note(worksheet_write_string(ws_, r, col, c.text.data(), f));
        } else {
          text_.assign(t);  // the library takes a NUL-terminated text
          note(worksheet_write_string(ws_, r, col, text_.c_str(), f));
        }
        break;
      }
      case ValueKind::Whole:
        note(worksheet_write_number(ws_, r, col, static_cast<double>(c.whole), f));
        break;
      case ValueKind::Real:
        note(worksheet_write_number(ws_, r, col, c.real, f));
        break;
    }
  }

 private:
  void note(lxw_error e) {
    if (e != LXW_NO_ERROR && error_ == LXW_NO_ERROR) error_ = e;
  }

  lxw_format* format(std::uint32_t id, const CellFormat& look) {
    if (id < formats_.size() && formats_[id]) return formats_[id];
    if (id >= formats_.size()) formats_.resize(id + 1, nullptr);
    lxw_format* f = workbook_add_format(wb_);
    if (!f) return nullptr;
    set_font(f, look.font_name.empty() ? std::string(kStandardFontName) : look.font_name,
             look.font_size > 0 ? look.font_size : kStandardFontSize);
    if (look.horizontal != HAlign::General) format_set_align(f, xlsx_horizontal(look.horizontal));
    if (look.vertical != VAlign::Bottom) format_set_align(f, xlsx_vertical(look.vertical));
    if (look.wrap) format_set_text_wrap(f);
    if (look.border != LineStyle::None) format_set_border(f, xlsx_border(look.border));
    // The library keeps the index of a format it has met before (the default
    // one among them) only in that first format, and looks it up again, at a
    // hash of the whole format, on every cell written with this one: keep it
    // here, where it would keep it itself.
    f->xf_index = lxw_format_get_xf_index(f);
    formats_[id] = f;
    return f;
  }

  lxw_workbook* wb_;
  lxw_worksheet* ws_;
  double default_height_;
  std::vector<lxw_format*> formats_;
  std::string text_;
  lxw_error error_ = LXW_NO_ERROR;
};

// The library's chart of `c`, its series referring to the cells of sheet
// `sheet_name`; inserted at its top left cell, scaled from the library's
// own size (480 by 288 pixels at 96 to the inch).
lxw_error write_chart(lxw_workbook* wb, lxw_worksheet* ws, const char* sheet_name, const Chart& c) {
  std::uint8_t type = LXW_CHART_COLUMN;
  if (c.kind == ChartKind::Bar) type = LXW_CHART_BAR;
  if (c.kind == ChartKind::Line) type = LXW_CHART_LINE;
  lxw_chart* chart = workbook_add_chart(wb, type);
  if (!chart) return LXW_ERROR_MEMORY_MALLOC_FAILED;
  for (const ChartSeries& s : c.series) {
    if (!s.values) continue;
    lxw_chart_series* series = chart_add_series(chart, nullptr, nullptr);
    if (!series) return LXW_ERROR_MEMORY_MALLOC_FAILED;
    const auto refer = [&](const CellRange& r, auto set) {
      set(series, sheet_name, static_cast<lxw_row_t>(r.top - 1), static_cast<lxw_col_t>(r.left - 1),
          static_cast<lxw_row_t>(r.bottom - 1), static_cast<lxw_col_t>(r.right - 1));
    };
    if (s.values) refer(*s.values, chart_series_set_values);
    if (s.categories) refer(*s.categories, chart_series_set_categories);
    if (!s.name.empty()) chart_series_set_name(series, s.name.c_str());
  }
  if (!c.title.empty()) chart_title_set_name(chart, c.title.c_str());
  if (!c.category_title.empty()) chart_axis_set_name(chart->x_axis, c.category_title.c_str());
  if (!c.value_title.empty()) chart_axis_set_name(chart->y_axis, c.value_title.c_str());
  if (!c.legend) chart_legend_set_position(chart, LXW_CHART_LEGEND_NONE);
  lxw_chart_options options{};
  options.x_scale = c.width * 96.0 / 72.0 / 480.0;
  options.y_scale = c.height * 96.0 / 72.0 / 288.0;
  return worksheet_insert_chart_opt(ws, c.row - 1, static_cast<lxw_col_t>(c.column - 1), chart, &options);
}

// Lays out sheet `n` of `book`: its page settings, merges, breaks and
// charts, then its rows.
lxw_error write_sheet(lxw_workbook* wb, lxw_worksheet* ws, const Workbook& book, std::uint32_t n) {
  SheetWriter sheet(wb, ws, book.default_row_height(n));
  // Merges are only noted here (an empty text and no format write no cell);
  // their cells are written with the rest.
  for (const CellRange& m : book.merges(n))
    worksheet_merge_range(ws, static_cast<lxw_row_t>(m.top - 1), static_cast<lxw_col_t>(m.left - 1),
                          static_cast<lxw_row_t>(m.bottom - 1), static_cast<lxw_col_t>(m.right - 1), "", nullptr);
  if (book.default_row_height(n) >= 0) worksheet_set_default_row(ws, book.default_row_height(n), LXW_FALSE);
  const Margins& m = book.margins(n);
  const auto inches = [](double points) { return points >= 0 ? points / 72.0 : -1.0; };
  worksheet_set_margins(ws, inches(m.left), inches(m.right), inches(m.top), inches(m.bottom));
  if (book.centred_horizontally(n)) worksheet_center_horizontally(ws);
  if (book.centred_vertically(n)) worksheet_center_vertically(ws);
  if (!book.gridlines(n)) worksheet_gridlines(ws, LXW_HIDE_ALL_GRIDLINES);
  const PageLayout& layout = book.page_layout(n);
  if (layout.landscape) worksheet_set_landscape(ws);
  if (layout.pages_wide > 0 || layout.pages_tall > 0)
    worksheet_fit_to_pages(ws, static_cast<std::uint16_t>(layout.pages_wide),
                           static_cast<std::uint16_t>(layout.pages_tall));
  if (const RowSpan& t = book.print_title_rows(n); t.first > 0)
    worksheet_repeat_rows(ws, static_cast<lxw_row_t>(t.first - 1), static_cast<lxw_row_t>(t.last - 1));
  // Page breaks go above a row (left of a column): the library counts the
  // row above, from 0, and ends the list with 0.
  std::vector<lxw_row_t> row_breaks;
  for (std::uint32_t r : book.row_breaks(n)) row_breaks.push_back(r - 1);
  if (!row_breaks.empty()) {
    row_breaks.push_back(0);
    worksheet_set_h_pagebreaks(ws, row_breaks.data());
  }
  std::vector<lxw_col_t> column_breaks;
  for (std::uint32_t c : book.column_breaks(n)) column_breaks.push_back(static_cast<lxw_col_t>(c - 1));
  if (!column_breaks.empty()) {
    column_breaks.push_back(0);
    worksheet_set_v_pagebreaks(ws, column_breaks.data());
  }
  lxw_error charted = LXW_NO_ERROR;
  for (const Chart& c : book.charts(n)) {
    // A chart without a series of values is no chart: the library refuses it.
    if (std::none_of(c.series.begin(), c.series.end(), [](const ChartSeries& s) { return s.values.has_value(); }))
      continue;
    const lxw_error e = write_chart(wb, ws, ws->name, c);
    if (charted == LXW_NO_ERROR) charted = e;
  }
  try {
    book.visit(sheet, n);
  } catch (const std::runtime_error&) {
    // The cells it wrote to its scratch file could not be read back.
    return LXW_ERROR_READING_TMPFILE;
  }
  return sheet.error() != LXW_NO_ERROR ? sheet.error() : charted;
}

// Writes the whole file at `path`; failures are told under `shown`. The
// library's scratch files go into a hidden folder beside the file (removed
// from it as soon as they are made, the folder with them), so that they fill
// the same disk: a disk that fills up fails the writing instead of cutting
// the sheet short unnoticed, and a run killed meanwhile leaves no visible
// file behind.
Status write_file(std::span<const NamedSheet> sheets, const std::string& path, const std::string& shown) {
  const store::ScratchDir scratch_dir(path);
  std::string scratch = scratch_dir.path();
  if (scratch.empty()) scratch = std::filesystem::path(path).parent_path().string();
  if (scratch.empty()) scratch = '.';
  std::size_t unpacked = 0;
  for (const NamedSheet& s : sheets) unpacked += s.book->bytes_unpacked();
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  options.tmpdir = scratch.data();
  options.use_zip64 = unpacked > kZip64Above ? LXW_TRUE : LXW_FALSE;
  lxw_workbook* wb = workbook_new_opt(path.c_str(), &options);
  if (!wb) return Status::error(Code::Io, failure_text(LXW_ERROR_MEMORY_MALLOC_FAILED, 0), shown);
  // The library's first format is the workbook's standard style, whose font
  // is the one that the widths in characters are counted in (and the font of
  // every cell written without a format): the standard font in place of the
  // library's own.
  if (lxw_format* standard = STAILQ_FIRST(wb->formats))
    set_font(standard, std::string(kStandardFontName), kStandardFontSize);

  std::string title = sheets.empty() ? std::string() : sheets.front().book->caption();
  lxw_doc_properties properties{};
  if (!title.empty()) {
    properties.title = title.data();
    workbook_set_properties(wb, &properties);
  }

  // Every sheet of every book, in order, each under its own name (the first
  // sheet of a book under the name it is given, when it is given one).
  struct OneSheet {
    std::string name;
    const Workbook* book;
    std::uint32_t number;
  };
  std::vector<OneSheet> all;
  for (const NamedSheet& s : sheets)
    for (std::uint32_t n = 1; n <= s.book->sheet_count(); ++n)
      all.push_back({n == 1 && !s.name.empty() ? s.name : s.book->sheet_name(n), s.book, n});

  lxw_error e = LXW_NO_ERROR;
  for (const OneSheet& s : all) {
    if (!s.name.empty() && workbook_validate_sheet_name(wb, s.name.c_str()) != LXW_NO_ERROR) {
      workbook_close(wb);
      return Status::error(Code::Io, "Sayfa adı kullanılamaz: \"" + s.name + "\". Dosya yazılmadı", shown);
    }
    lxw_worksheet* ws = workbook_add_worksheet(wb, s.name.empty() ? nullptr : s.name.c_str());
    if (!ws) {
      const int err = errno;
      workbook_close(wb);
      return Status::error(Code::Io, failure_text(LXW_ERROR_CREATING_TMPFILE, err), shown);
    }
    const lxw_error written = write_sheet(wb, ws, *s.book, s.number);
    if (e == LXW_NO_ERROR) e = written;
    // The library does not check its writes of the rows to the scratch file:
    // a failed one shows only there.
    if (FILE* rows = ws->optimize_tmpfile; rows && (std::fflush(rows) != 0 || std::ferror(rows))) {
      const int err = errno;
      workbook_close(wb);
      return Status::error(Code::Io, failure_text(LXW_ERROR_ZIP_FILE_OPERATION, err), shown);
    }
  }

  errno = 0;
  lxw_error closed = workbook_close(wb);
  const int err = errno;
  if (closed == LXW_NO_ERROR) closed = e;
  if (closed != LXW_NO_ERROR) return Status::error(Code::Io, failure_text(closed, err), shown);
  return Status::ok();
}

Status fits_the_sheet(std::span<const NamedSheet> sheets, const std::string& name) {
  std::uint64_t beyond = 0, refused = 0;
  for (const NamedSheet& s : sheets) {
    beyond = std::max(beyond, s.book->rows_beyond_limit());
    refused += s.book->refused_breaks();
  }
  if (refused > 0)
    return Status::error(Code::Io,
                         "Sayfa sonları yazılamadı: bir çalışma sayfası en çok " + grouped(kMaxPageBreaks) +
                             " sayfa sonu alır, " + grouped(refused) + " sayfa sonu alınamadı. Dosya yazılmadı",
                         name);
  if (beyond == 0) return Status::ok();
  return Status::error(Code::Io,
                       "Liste bir çalışma sayfasına sığmıyor: sayfa en çok " + grouped(kMaxRows) +
                           " satır alır, liste " + grouped(beyond) + ". satıra uzanıyor. Dosya yazılmadı",
                       name);
}

}  // namespace

std::string_view written_text(std::string_view text, const CellFormat& look) {
  if (!look.wrap) return text;
  const std::size_t end = text.find_last_not_of(' ');
  return text.substr(0, end == std::string_view::npos ? 0 : end + 1);
}

std::uint8_t xlsx_horizontal(HAlign h) {
  switch (h) {
    case HAlign::General:
      return LXW_ALIGN_NONE;
    case HAlign::Left:
      return LXW_ALIGN_LEFT;
    case HAlign::Centre:
      return LXW_ALIGN_CENTER;
    case HAlign::Right:
      return LXW_ALIGN_RIGHT;
    case HAlign::Fill:
      return LXW_ALIGN_FILL;
    case HAlign::Justify:
      return LXW_ALIGN_JUSTIFY;
    case HAlign::CentreAcross:
      return LXW_ALIGN_CENTER_ACROSS;
    case HAlign::Distributed:
      return LXW_ALIGN_DISTRIBUTED;
  }
  return LXW_ALIGN_NONE;
}

std::uint8_t xlsx_vertical(VAlign v) {
  switch (v) {
    case VAlign::Bottom:
      return LXW_ALIGN_VERTICAL_BOTTOM;
    case VAlign::Top:
      return LXW_ALIGN_VERTICAL_TOP;
    case VAlign::Centre:
      return LXW_ALIGN_VERTICAL_CENTER;
    case VAlign::Justify:
      return LXW_ALIGN_VERTICAL_JUSTIFY;
    case VAlign::Distributed:
      return LXW_ALIGN_VERTICAL_DISTRIBUTED;
  }
  return LXW_ALIGN_VERTICAL_BOTTOM;
}

std::uint8_t xlsx_border(LineStyle s) {
  switch (s) {
    case LineStyle::None:
      return LXW_BORDER_NONE;
    case LineStyle::Continuous:
      return LXW_BORDER_THIN;
    case LineStyle::Dash:
      return LXW_BORDER_DASHED;
    case LineStyle::Dot:
      return LXW_BORDER_DOTTED;
    case LineStyle::Double:
      return LXW_BORDER_DOUBLE;
    case LineStyle::DashDot:
      return LXW_BORDER_DASH_DOT;
    case LineStyle::DashDotDot:
      return LXW_BORDER_DASH_DOT_DOT;
    case LineStyle::SlantDashDot:
      return LXW_BORDER_SLANT_DASH_DOT;
  }
  return LXW_BORDER_NONE;
}

Status Workbook::save(const std::string& path) const { return write_xlsx(*this, path); }
Status Workbook::save_new(const std::string& path) const { return write_xlsx_new(*this, path); }

namespace {

// Written under a temporary name, then put in place: over an earlier file
// of that name, or only where there is none (`only_new`).
Status write_in_place(std::span<const NamedSheet> sheets, const std::string& file_name, bool only_new) {
  if (Status s = fits_the_sheet(sheets, file_name); !s) return s;
  store::Replacement file(file_name);
  if (!file.status()) return file.status();
  if (!room_in_memory()) return Status::error(Code::Io, failure_text(LXW_ERROR_MEMORY_MALLOC_FAILED, 0), file_name);
  if (!room_for_files(sheets.size()))
    return Status::error(Code::Io, failure_text(LXW_ERROR_CREATING_TMPFILE, EMFILE), file_name);
  LibraryLines lines;
  Status s = write_file(sheets, file.temp_name(), file_name);
  if (lines.restore_saw_error() && s) s = Status::error(Code::Io, failure_text(LXW_ERROR_ZIP_CLOSE, 0), file_name);
  if (!s) return s;
  return only_new ? file.commit_new() : file.commit();
}

std::array<NamedSheet, 1> only(const Workbook& book) { return {NamedSheet{{}, &book}}; }

}  // namespace

Status write_xlsx(std::span<const NamedSheet> sheets, const std::string& file_name) {
  return write_in_place(sheets, file_name, false);
}

Status write_xlsx_new(std::span<const NamedSheet> sheets, const std::string& file_name) {
  return write_in_place(sheets, file_name, true);
}

Status write_xlsx(const Workbook& book, const std::string& file_name) { return write_xlsx(only(book), file_name); }

Status write_xlsx_new(const Workbook& book, const std::string& file_name) {
  return write_xlsx_new(only(book), file_name);
}

std::string workbook_file_name(std::string_view listing, const LocalTime& t, int copy) {
  return store::stamped_file_name(listing, t, copy, ".xlsx");
}

Status save_under_new_name(std::string_view listing, const LocalTime& t, const std::string& dir, std::string& written,
                           const std::function<Status(const std::string&)>& save_new) {
  return store::save_under_first_free_name(
      dir, [&](int copy) { return workbook_file_name(listing, t, copy); }, written, save_new);
}

Status write_new_xlsx(std::span<const NamedSheet> sheets, std::string_view listing, const Clock& clock,
                      std::string& written, const std::string& dir) {
  const LocalTime t = clock ? clock() : local_now();
  if (Status s = fits_the_sheet(sheets, store::in_dir(dir, workbook_file_name(listing, t))); !s) return s;
  return save_under_new_name(listing, t, dir, written,
                             [&](const std::string& name) { return write_xlsx_new(sheets, name); });
}

Status write_new_xlsx(const Workbook& book, std::string_view listing, const Clock& clock, std::string& written,
                      const std::string& dir) {
  return write_new_xlsx(only(book), listing, clock, written, dir);
}

}  // namespace burs::sheets
