#include "printouts/receipt_pdf.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "evaluation/score_receipt.h"
#include "printouts/receipt_painter.h"
#include "records/cp1254.h"
#include "support/temp_dir.h"

namespace burs::printouts {
namespace {

namespace fs = std::filesystem;

const LocalTime kPrinted = [] {
  LocalTime t;
  t.year = 2026, t.month = 12, t.day = 18, t.hour = 14, t.minute = 30, t.second = 5;
  return t;
}();

// A student with Turkish letters in every text, answers with and without
// words, and a total changed by hand.
evaluation::Receipt receipt() {
  SON s;
  s.OGRNO.set_number(12);
  s.OGRADI = from_utf8("Ayşe Gül");
  s.OGRSOY = from_utf8("Çelikoğlu");
  s.BIRADI = from_utf8("EĞİTİM FAKÜLTESİ");
  s.BOLADI = from_utf8("TÜRKÇE ÖĞRETMENLİĞİ");
  s.OZDUR = "E";
  s.AYERLESIM = "3";
  s.BABADUR = "3";
  s.ANNEBABA = "02";
  s.K1IS = from_utf8("İŞÇİ");
  s.GELIR = "10";
  s.TOPLAM = 230;
  return evaluation::score_receipt(s);
}

// The output of a command.
std::string output_of(const std::string& command) {
  std::string out;
  std::FILE* p = ::popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  ::pclose(p);
  return out;
}

std::string quoted(const std::string& path) { return "'" + path + "'"; }

// Runs of blanks as one space, so that the columns of the page read as words.
std::string squeezed(const std::string& s) {
  std::string out;
  for (char c : s) {
    const bool blank = c == ' ' || c == '\t' || c == '\f';
    if (blank && (out.empty() || out.back() == ' ' || out.back() == '\n')) continue;
    if (c == '\n') {
      while (!out.empty() && out.back() == ' ') out.pop_back();
    }
    out += blank ? ' ' : c;
  }
  return out;
}

// The page's text as pdftotext reads it, one printed line a line.
std::vector<std::string> page_lines(const std::string& pdf) {
  const std::string text = squeezed(output_of("pdftotext -layout -enc UTF-8 " + quoted(pdf) + " - 2>&1"));
  std::vector<std::string> lines;
  std::size_t at = 0;
  for (std::size_t nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1) {
    if (nl > at) lines.push_back(text.substr(at, nl - at));
  }
  return lines;
}

bool has_line(const std::vector<std::string>& lines, const std::string& line) {
  for (const auto& l : lines)
    if (l == line) return true;
  return false;
}

std::string all(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\n";
  return s;
}

class ReceiptPdfTest : public test::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    ASSERT_EQ(std::system("command -v pdftotext >/dev/null 2>&1"), 0) << "pdftotext (poppler-utils) is needed";
  }
};

TEST_F(ReceiptPdfTest, ThePageReadsBackWithEveryRow) {
  const evaluation::Receipt r = receipt();
  ASSERT_TRUE(write_receipt_pdf(r, kPrinted, "fis.pdf"));
  EXPECT_NE(output_of("pdfinfo fis.pdf").find("(A4)"), std::string::npos);

  const std::vector<std::string> lines = page_lines("fis.pdf");
  const std::string text = all(lines);
  for (const char* line :
       {"T.C. BELVADİ ÜNİVERSİTESİ", "ÖĞRENCİ SOSYAL DURUM BELİRLEME DEĞERLENDİRME SONUÇLARI",
        "PUAN AYRINTISI Tarih: 18.12.2026", "Öğrenci No : 00000000012", "Adı Soyadı : Ayşe Gül Çelikoğlu",
        "Birimi : EĞİTİM FAKÜLTESİ", "Bölümü : TÜRKÇE ÖĞRETMENLİĞİ", "Kayıtlı Toplam : 230", "Hesaplanan Toplam : 180",
        "No Ölçüt Yanıt Açıklama Puan Toplam", "TOPLAM 180"}) {
    EXPECT_TRUE(has_line(lines, line)) << "no line \"" << line << "\" in:\n" << text;
  }
  // The words of the difference, wrapped as the page's width wants.
  std::string flowing = text;
  for (char& c : flowing) c = c == '\n' ? ' ' : c;
  EXPECT_NE(flowing.find(evaluation::total_difference_text(r)), std::string::npos) << text;

  // Every criterion on a line of its own: number, name, answer, words,
  // points, running total (empty cells leave nothing).
  ASSERT_EQ(r.lines.size(), 37u);
  for (const evaluation::ReceiptLine& l : r.lines) {
    std::string expected = std::to_string(l.number) + " " + l.name;
    for (const std::string* cell : {&l.answer, &l.text})
      if (!cell->empty()) expected += " " + *cell;
    expected += ' ' + std::to_string(l.points) + " " + std::to_string(l.total);
    EXPECT_TRUE(has_line(lines, expected)) << "no line \"" << expected << "\" in:\n" << text;
  }
  EXPECT_TRUE(has_line(lines, "3 Yerleşim Yeri 3 Köy 20 120"));
  EXPECT_TRUE(has_line(lines, "5 Baba Durumu 3 Baba Şehit 30 150"));
}

// The file is the owner's alone, also where it replaces a file that others
// could read, and no temporary file stays behind.
TEST_F(ReceiptPdfTest, OwnerOnlyAndNothingLeftBeside) {
  test::write_file("fis.pdf", "eski");
  ::chmod("fis.pdf", 0644);
  ASSERT_TRUE(write_receipt_pdf(receipt(), kPrinted, "fis.pdf"));
  struct stat st {};
  ASSERT_EQ(::stat("fis.pdf", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(test::read_file("fis.pdf").substr(0, 5), "%PDF-");
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(".")) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"fis.pdf"});

  const Status s = write_receipt_pdf(receipt(), kPrinted, "yok/fis.pdf");
  EXPECT_FALSE(s);
  EXPECT_FALSE(fs::exists("yok"));
}

// New files never overwrite: the same second gives the next copy number.
TEST_F(ReceiptPdfTest, NewFilesTakeTheNextFreeName) {
  const Clock clock = [] { return kPrinted; };
  fs::create_directory("dizin");
  std::string first, second;
  ASSERT_TRUE(write_new_receipt_pdf(receipt(), clock, first, "dizin"));
  ASSERT_TRUE(write_new_receipt_pdf(receipt(), clock, second, "dizin"));
  EXPECT_EQ(first, "dizin/PUAN AYRINTISI 00000000012 2026-12-18 14-30-05.pdf");
  EXPECT_EQ(second, "dizin/PUAN AYRINTISI 00000000012 2026-12-18 14-30-05 (2).pdf");
  EXPECT_TRUE(fs::is_regular_file(first));
  EXPECT_TRUE(fs::is_regular_file(second));
}

// A painter that is missing, is no library or lacks the entry is said in
// words naming the page's file, and a good one is loaded once.
TEST_F(ReceiptPdfTest, ThePainterModuleLoadsOrSaysWhyNot) {
  const std::string text_file = dir_ + "/notes.so";
  {
    std::FILE* f = std::fopen(text_file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("not a library\n", f);
    std::fclose(f);
  }
  const std::string modules[] = {dir_ + "/missing.so", text_file, "libm.so.6"};
  for (const std::string& module : modules) {
    PaintReceipt paint = nullptr;
    const Status s = load_painter(module, "fis.pdf", paint);
    EXPECT_FALSE(s) << module;
    EXPECT_NE(s.text().find("PDF yazıcısı yüklenemedi"), std::string::npos) << s.text();
    EXPECT_NE(with_file(s).find("fis.pdf"), std::string::npos) << with_file(s);
  }
  PaintReceipt first = nullptr, second = nullptr;
  ASSERT_TRUE(load_painter(painter_module_path(), "fis.pdf", first)) << painter_module_path();
  ASSERT_TRUE(load_painter(painter_module_path(), "fis.pdf", second));
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(first, second);
}

// A page on a full disk says the disk's own error, every time, and leaves
// nothing behind; a failure of the page's temporary file names the user's
// file.
TEST_F(ReceiptPdfTest, AFullDiskIsSaidInItsOwnWords) {
  const std::string disk = dir_ + "/disk";
  fs::create_directory(disk);
  if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=8k") != 0) GTEST_SKIP() << "no tmpfs can be mounted here";
  struct Unmount {
    std::string at;
    ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
  } unmount{disk};
  const evaluation::Receipt r = receipt();
  for (int i = 0; i < 7; ++i) {
    const Status s = write_receipt_pdf(r, kPrinted, disk + "/fis.pdf");
    ASSERT_FALSE(s);
    EXPECT_EQ(s.text(), "PDF dosyası yazılamadı: diskte yer kalmadı (No space left on device)") << i;
    EXPECT_EQ(s.file(), disk + "/fis.pdf");
    EXPECT_TRUE(fs::is_empty(disk));
  }
  const Status missing = write_receipt_pdf(r, kPrinted, dir_ + "/yok/fis.pdf");
  EXPECT_EQ(with_file(missing),
            "Dosya yaratılamadı: dizin ya da dosya yok (No such file or directory) : " + dir_ + "/yok/fis.pdf");
}

}  // namespace
}  // namespace burs::printouts
