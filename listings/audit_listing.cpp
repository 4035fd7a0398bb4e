#include "listings/audit_listing.h"

#include <array>
#include <span>
#include <string_view>

#include "evaluation/scoring_rules.h"
#include "listings/spreadsheet_steps.h"
#include "records/calendar.h"
#include "records/utf8.h"
#include "sheets/xlsx_file.h"

namespace burs::listings {

namespace {

// The findings' columns: the order number, then what the window lists but
// the kind, which the sheet's own heading names.
constexpr std::array<std::pair<std::string_view, int>, 6> kWidths = {
    {{"A1", 5}, {"B1", 11}, {"C1", 22}, {"D1", 36}, {"E1", 12}, {"F1", 12}}};
constexpr std::array<std::string_view, 6> kCaptions = {"Sıra No", "Öğrenci No", "Adı Soyadı",
                                                       "Bulgu",   "Kayıtlı",    "Şimdiki"};
// The width of the findings' column, in digits of the standard font.
constexpr double kWhatDigits = 36;

constexpr std::array<std::pair<std::string_view, int>, 2> kSummaryWidths = {{{"A1", 46}, {"B1", 14}}};

// Centred, as the spreadsheet's alignment code gives it.
constexpr int kCentre = 3;
constexpr int kLeft = 2;
constexpr int kTop = 1;

// A character's advance in the standard font (Arial), in its digit's widths:
// near enough to tell how many lines a wrapped text takes.
double advance(char32_t ch) {
  static constexpr std::u32string_view kNarrow = U"iljıİI.,:'", kSlim = U"ftr\"()", kWide = U"mwMW",
                                       kCapitals = U"ABCDEFGHJKLNOPQRSTUVXYZÇĞÖŞÜ";
  if (ch == ' ') return 0.5;
  if (ch >= '0' && ch <= '9') return 1.0;
  if (kNarrow.find(ch) != kNarrow.npos) return 0.4;
  if (kSlim.find(ch) != kSlim.npos) return 0.6;
  if (kWide.find(ch) != kWide.npos) return 1.5;
  if (kCapitals.find(ch) != kCapitals.npos) return 1.2;
  return 0.9;
}

// The lines a cell `digits` wide breaks `text` (UTF-8) into between words.
std::int64_t wrapped_lines(std::string_view text, double digits) {
  std::int64_t lines = 1;
  double line = 0, word = 0;
  bool words_on_line = false;
  const auto end_word = [&] {
    if (words_on_line && line + advance(' ') + word > digits) {
      ++lines;
      line = word;
    } else {
      line += (words_on_line ? advance(' ') : 0) + word;
    }
    words_on_line = true;
    word = 0;
  };
  while (!text.empty()) {
    const Utf8Char ch = decode_utf8(text);
    text.remove_prefix(ch.length);
    if (ch.code == ' ') {
      end_word();
    } else {
      word += advance(ch.code);
    }
  }
  end_word();
  return lines;
}

// The heading of every sheet: the two titles and the line naming the sheet,
// each merged over the sheet's columns and centred, then the caption row;
// all printed at the top of every page. Returns the caption row.
std::int64_t heading(sheets::Automation& a, std::string_view last_column, std::string_view line,
                     std::span<const std::pair<std::string_view, int>> widths,
                     std::span<const std::string_view> captions) {
  open_sheet(a);
  a.set_text("Application.Windows(1).Caption", line);
  std::int64_t row = 0;
  const std::string_view titles[] = {kTitle1, kTitle2, line};
  title_rows(a, row, last_column, titles);
  set_column_widths(a, widths);
  ++row;
  format_caption_row(a, row, kCentre);
  for (std::size_t c = 0; c < captions.size(); ++c)
    a.set_text(cell_path(row, static_cast<std::int64_t>(c) + 1), captions[c]);
  print_title_rows(a, row);
  return row;
}

std::string sheet_line(std::string_view what, const LocalTime& t) {
  return std::string(kAuditListing) + ": " + std::string(what) + " (" +
         format_date(day_number(t.year, t.month, t.day)) + " " + format_time(t) + ")";
}

sheets::Workbook summary_sheet(const audit::Report& r, const LocalTime& t) {
  sheets::Workbook book;
  static constexpr std::array<std::string_view, 2> kCounts = {"Tür", "Bulgu Sayısı"};
  std::int64_t row = heading(book, "B", sheet_line("ÖZET", t), kSummaryWidths, kCounts);
  const auto counts = r.counts();
  for (std::size_t k = 0; k < audit::kKindCount; ++k) {
    ++row;
    book.set_text(cell_path(row, 1), audit::kind_name(static_cast<audit::Kind>(k)));
    book.set_whole(cell_path(row, 2), counts[k]);
  }
  row += 2;
  book.set_text(cell_path(row, 1), "Okunan başvuru");
  book.set_whole(cell_path(row, 2), r.applicants);
  ++row;
  book.set_text(cell_path(row, 1), "Okunan sonuç");
  book.set_whole(cell_path(row, 2), r.results);

  row += 2;
  book.set_whole(range_path(rect("A", row, "B", row), "MergeCells"), 1);
  book.set_text(cell_path(row, 1), audit::kUnrecognisedCaption);
  ++row;
  format_caption_row(book, row, kCentre);
  book.set_text(cell_path(row, 1), "Alan");
  book.set_text(cell_path(row, 2), "Yanıt Sayısı");
  if (r.unrecognised.empty()) {
    ++row;
    book.set_text(cell_path(row, 1), "Yok");
  }
  for (const audit::Unrecognised& u : r.unrecognised) {
    ++row;
    book.set_text(cell_path(row, 1), evaluation::criteria()[u.criterion].field);
    book.set_whole(cell_path(row, 2), u.count);
  }
  finish_sheet(book);
  return book;
}

sheets::Workbook kind_sheet(const audit::Report& r, audit::Kind kind, const LocalTime& t) {
  sheets::Workbook book;
  const std::int64_t first = heading(book, "F", sheet_line(audit::kind_name(kind), t), kWidths, kCaptions) + 1;
  std::int64_t row = first - 1;
  std::int64_t order = 0;
  for (const audit::Finding& f : r.findings) {
    if (f.kind != kind) continue;
    ++row;
    book.set_whole(cell_path(row, 1), ++order);
    book.set_text(cell_path(row, 2), f.number);
    book.set_text(cell_path(row, 3), f.name);
    book.set_text(cell_path(row, 4), f.what);
    book.set_text(cell_path(row, 5), f.stored);
    book.set_text(cell_path(row, 6), f.current);
    // Rows keep a set height: one long enough for every line of the wrapped
    // finding, so that it reads whole on the screen and on paper.
    const std::int64_t lines = wrapped_lines(f.what, kWhatDigits - 1);
    if (lines > 1) {
      book.set_real(range_path(row_range(row), "RowHeight"), sheets::kStandardRowHeight * static_cast<double>(lines));
    }
  }
  if (row < first) {
    static constexpr std::string_view kNone[] = {"Bu türden bulgu yok."};
    title_rows(book, row, "F", kNone);
  } else {
    book.set_whole(range_path(rect("A", first, "F", row), "VerticalAlignment"), kTop);
    book.set_whole(range_path(rect("D", first, "D", row), "WrapText"), 1);
    book.set_whole(range_path(rect("B", first, "F", row), "HorizontalAlignment"), kLeft);
  }
  finish_sheet(book);
  return book;
}

}  // namespace

std::vector<std::pair<std::string, sheets::Workbook>> build_audit_sheets(const audit::Report& report,
                                                                         const LocalTime& checked_at) {
  std::vector<std::pair<std::string, sheets::Workbook>> out;
  out.emplace_back("ÖZET", summary_sheet(report, checked_at));
  for (std::size_t k = 0; k < audit::kKindCount; ++k) {
    const auto kind = static_cast<audit::Kind>(k);
    out.emplace_back(std::string(audit::kind_name(kind)), kind_sheet(report, kind, checked_at));
  }
  return out;
}

namespace {

// The sheets built and named, and what refuses them as a whole: an
// assignment that could not be carried out.
struct Built {
  Built(const audit::Report& r, const LocalTime& t) : books(build_audit_sheets(r, t)) {
    for (const auto& [name, book] : books) {
      if (book.error_count() > 0 && failure.empty()) failure = book.errors_message();
      sheets.push_back({name, &book});
    }
  }
  const std::vector<std::pair<std::string, sheets::Workbook>> books;
  std::vector<sheets::NamedSheet> sheets;
  std::string failure;
};

}  // namespace

Status write_audit_workbook(const audit::Report& report, const LocalTime& checked_at, const std::string& path) {
  const Built b(report, checked_at);
  if (!b.failure.empty()) return Status::error(Code::Io, b.failure, path);
  return sheets::write_xlsx(b.sheets, path);
}

Status write_new_audit_workbook(const audit::Report& report, const Clock& clock, const std::string& dir,
                                std::string& written) {
  const LocalTime t = clock ? clock() : local_now();
  const Built b(report, t);
  if (!b.failure.empty()) return Status::error(Code::Io, b.failure, std::string(kAuditListing));
  return sheets::write_new_xlsx(
      b.sheets, kAuditListing, [t] { return t; }, written, dir);
}

}  // namespace burs::listings
