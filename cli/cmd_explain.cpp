#include <cstdint>
#include <optional>
#include <string>

#include "cli/commands.h"
#include "evaluation/score_receipt.h"
#include "printouts/receipt_pdf.h"
#include "records/fields.h"
#include "records/student_number.h"

namespace burs::cli {

namespace {

// One field of a line: control characters (which would break the line's
// columns) as spaces, trailing spaces removed.
std::string column(std::string s) {
  for (char& ch : s) {
    if (static_cast<unsigned char>(ch) < 0x20) ch = ' ';
  }
  return std::string(rtrim(s));
}

}  // namespace

// Prints the score receipt of one stored result, criterion by criterion, and
// with --pdf writes it as a PDF page.
int cmd_explain(Context& c, const std::vector<std::string>& args) {
  const auto words = c.read(args, {{"--pdf", "bir dosya adı"}}, 1);
  if (!words) return kExitUsage;
  const std::optional<std::string> pdf_file = output_file(c, *words, "--pdf");
  if (!pdf_file) return c.usage();
  const std::string& pdf = *pdf_file;
  if (words->words.empty()) return usage_error(c, "Hangi öğrenci: numarasını verin");
  const std::string& number = words->words[0];
  const std::optional<std::int64_t> given = student_number_in(number);
  if (!given) return usage_error(c, "Öğrenci numarası en çok 11 rakamdır: " + number);
  // The opener has already said why the result file is not open.
  if (!c.open_result_file_for_reading()) return kExitStopped;

  Pic<11> student;
  student.set_number(*given);
  evaluation::Receipt r;
  if (const Status s = evaluation::look_up_receipt(c.program.SONUC, student.view(), r); !s) {
    std::fprintf(c.err, "%s\n", with_file(s).c_str());
    return kExitStopped;
  }
  std::string out;
  for (const evaluation::ReceiptLine& l : r.lines) {
    out += std::to_string(l.number) + '\t' + column(l.name) + '\t' + column(l.answer) + '\t' + column(l.text) + '\t' +
           std::to_string(l.points) + '\t' + std::to_string(l.total) + '\n';
  }
  out += "TOPLAM\t" + std::to_string(r.total) + '\t' + std::to_string(r.stored_total) + '\n';
  for (const evaluation::HistoryLine& h : r.history) {
    out += "GEÇMİŞ\t" + column(h.time) + '\t' + column(h.kind) + '\t' + column(h.who) + '\t' + column(h.content) +
           '\t' + column(h.reason) + '\n';
  }
  std::fwrite(out.data(), 1, out.size(), c.out);
  std::fflush(c.out);
  if (std::ferror(c.out)) return kExitStopped;

  if (!pdf.empty()) {
    if (const Status s = printouts::write_receipt_pdf(r, local_now(), pdf); !s) {
      std::fprintf(c.err, "%s\n", with_file(s).c_str());
      return kExitStopped;
    }
  }
  return kExitOk;
}

}  // namespace burs::cli
