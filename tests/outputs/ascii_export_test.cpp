#include "outputs/ascii_export.h"

#include <gtest/gtest.h>

#include <sys/mount.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "database/applicants.h"
#include "outputs_fixture.h"
#include "records/calendar.h"
#include "support/recorder.h"

namespace burs::outputs {
namespace {

// The line's field of that name.
std::string field(const std::string& line, const char* name) {
  const Field& f = ASC::layout().field(name);
  return line.substr(f.offset, f.size);
}

// A student number as the result file holds it: 11 digits.
std::string number11(std::int64_t n) {
  std::string s = std::to_string(n);
  return std::string(11 - s.size(), '0') + s;
}

std::string padded(std::string_view text, std::size_t width) {
  std::string s(text);
  s.resize(width, ' ');
  return s;
}

class AsciiExportTest : public burs::test::OutputsTest {
 protected:
  // Opens the report window and runs the export as the frame does; returns
  // the file's lines (each without CR LF).
  std::vector<std::string> run_export() {
    auto window = ui.open_progress_window("ASCII DOSYASI", 0, 100, 3);
    auto* rec = static_cast<ui::RecordingWindow*>(window.get());
    AsciiExport report(*p, *window, ui);
    report.opened();
    closed = rec->closed();
    zone1 = rec->zone(1);
    written = report.written();
    std::string rest;
    auto lines = lines_of(read_file("BILGI.TXT"), &rest);
    EXPECT_EQ(rest, "");
    return lines;
  }

  // An applicant row with answers that differ from the stored result's.
  BRS& applicant(std::string_view number) {
    BRS r;
    r.OGRNO = number;
    r.OGRADI = from_utf8("Güncel");
    r.BABAEGT = "05";
    r.MEMADR = from_utf8("Atatürk Cad. No 5");
    r.BASTAR = day_number(2024, 9, 2);
    r.HDUR = 1;
    r.BIRADI = "TIP";
    applicants->rows.push_back(r);
    return applicants->rows.back();
  }

  ui::Recorder ui;
  bool closed = false;
  std::string zone1;
  std::int64_t written = 0;
};

TEST_F(AsciiExportTest, OneLinePerResultDownFromTwoThousandAfterTheHeader) {
  add(1, 75);
  add(2, 2001);
  add(3, 90);
  add(4, 2000);
  add(5, 75);
  add(6, 87);
  ASSERT_TRUE(p->BURS().open(""));
  const auto lines = run_export();
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], ascii_header_line());
  for (const auto& l : lines) EXPECT_EQ(l.size(), 3219u);
  const std::vector<std::string> order = {"00000000004", "00000000003", "00000000006", "00000000001", "00000000005"};
  const std::vector<std::string> totals = {"2000", "90  ", "87  ", "75  ", "75  "};
  for (std::size_t i = 0; i < order.size(); ++i) {
    EXPECT_EQ(field(lines[i + 1], "OGRNO"), order[i]);
    EXPECT_EQ(lines[i + 1].substr(3215), totals[i]);
  }
  EXPECT_EQ(field(lines[0], "TOPLAM"), "PUAN");
  EXPECT_EQ(zone1, "5");
  EXPECT_EQ(ui.zone_texts("ASCII DOSYASI", 3), std::vector<std::string>{"KİMLİK DOSYASI AÇILIYOR"});
  EXPECT_TRUE(closed);
  EXPECT_EQ(p->GLO.I, 0);
  // The results were read as the result queue's load reads them, in its own
  // window, but the export holds no list of them.
  EXPECT_EQ(ui.of(ui::Event::Type::OpenWindow).at(1).text, "QUEUE DOLDURMA EKRANI");
  EXPECT_EQ(p->SONUCQUE.count(), 0u);
  EXPECT_TRUE(ui.stops().empty());
  EXPECT_TRUE(ui.messages().empty());
}

TEST_F(AsciiExportTest, LineTakesTheApplicantsCurrentAnswersAndTheResultsTotal) {
  add(123, 87, "Eski", "Kaya", std::string(40, 'B'), "FİZİK");
  applicant("00000000123");
  ASSERT_TRUE(p->BURS().open(""));
  const auto lines = run_export();
  ASSERT_EQ(lines.size(), 2u);
  const std::string& l = lines[1];
  EXPECT_EQ(field(l, "OGRADI"), padded(from_utf8("Güncel"), 20));
  EXPECT_EQ(field(l, "BABAEGT"), "05");
  EXPECT_EQ(field(l, "MEMADR"), padded(from_utf8("Atatürk Cad. No 5"), 121));
  EXPECT_EQ(field(l, "BASTAR"), padded(std::to_string(day_number(2024, 9, 2)), 10));
  EXPECT_EQ(field(l, "HDUR"), "1");
  EXPECT_EQ(field(l, "BIRADI"), padded("TIP", 41));
  EXPECT_EQ(field(l, "OGRSOY"), padded("", 20));  // the row's empty surname, not the result's
  EXPECT_EQ(field(l, "TOPLAM"), "87  ");
  // Looked up by bound parameters; the statement never carries the number.
  EXPECT_EQ(applicants->prepares, std::vector<std::string>{database::look_up_sql()});
  ASSERT_EQ(applicants->executes.size(), 1u);
  EXPECT_EQ(applicants->executes[0], database::look_up_params({"00000000123"}));
}

// Line breaks, tabs and other control bytes in applicants' texts become
// blanks: every record is one line of 3219 characters and CR LF, and the
// count the export gives is the file's count of lines.
TEST_F(AsciiExportTest, ControlCharactersInTextsKeepEveryLineWhole) {
  const std::string texts[] = {
      "Cad.\r\nNo 5", "Cad.\nNo 5", "Cad.\rNo 5", "Cad.\tNo 5", std::string("Cad.\0No 5", 9), "Cad.\x1B\x07\x7FNo 5"};
  int n = 0;
  for (const std::string& t : texts) {
    ++n;
    char number[12];
    std::snprintf(number, sizeof number, "%011d", n);
    add(n, 100 - n);
    BRS& row = applicant(number);
    row.MEMADR = t;
    row.OGRADI = "Ad\nSoyad";
  }
  ASSERT_TRUE(p->BURS().open(""));
  run_export();
  const std::string all = read_file("BILGI.TXT");
  ASSERT_EQ(all.size(), (static_cast<std::size_t>(n) + 1) * 3221u);
  for (std::size_t at = 0; at < all.size(); at += 3221) {
    const std::string line = all.substr(at, 3219);
    EXPECT_EQ(all.substr(at + 3219, 2), "\r\n") << at;
    for (const char c : line) {
      EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7F) << "at " << at;
    }
  }
  EXPECT_EQ(written, n);
  EXPECT_EQ(field(all.substr(3221, 3219), "MEMADR"), padded("Cad.  No 5", 121));
  EXPECT_EQ(field(all.substr(3221, 3219), "OGRADI"), padded("Ad Soyad", 20));
}

// The results are looked up a hundred at a time, in their order, by one
// statement prepared once; the lines keep the results' order.
TEST_F(AsciiExportTest, OneStatementPreparedOnceAndRunForEveryHundredResults) {
  const int n = 250;
  for (int i = 1; i <= n; ++i) {
    add(i, 1000 - i);
    if (i % 3 != 0) applicant(number11(i));
  }
  SON blank;  // a result without a number has no row to look up
  blank.TOPLAM = 10;
  ASSERT_TRUE(p->SONUC.add(blank));
  ASSERT_TRUE(p->BURS().open(""));
  const auto lines = run_export();
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(n) + 2);
  EXPECT_EQ(applicants->selects.size(), 1u) << "the table's columns, once; no statement per result";
  EXPECT_EQ(applicants->prepares.size(), 1u);
  ASSERT_EQ(applicants->executes.size(), 3u);
  for (std::size_t b = 0; b < 3; ++b) {
    ASSERT_EQ(applicants->executes[b].size(), 2 * database::kLookUpBatch);
    EXPECT_EQ(applicants->executes[b][0], number11(static_cast<std::int64_t>(b) * 100 + 1)) << b;
  }
  EXPECT_EQ(applicants->executes[2][2 * 49], number11(250));
  EXPECT_EQ(applicants->executes[2][2 * 50], number11(201)) << "the places past the last number";
  for (int i = 1; i <= n; ++i) {
    EXPECT_EQ(field(lines[i], "OGRNO"), number11(i));
    EXPECT_EQ(field(lines[i], "BABAEGT"), i % 3 != 0 ? "05" : "03") << i;
  }
  EXPECT_EQ(field(lines[n + 1], "OGRNO"), padded("", 11));
  EXPECT_EQ(written, n + 1);
}

TEST_F(AsciiExportTest, OnlyTheRowWithExactlyTheResultsNumberIsCopied) {
  // The table's numbers as the database holds them, in the order it gives
  // them, each row with its own father's education; the line must carry
  // the row of exactly the result's number, or the result's own "03".
  const struct {
    std::vector<std::string> rows;
    std::string want;
  } cases[] = {
      {{"12345678901", "123456789012"}, "00"},  // a longer number's row, read last
      {{"123456789012"}, "03"},
      {{"12345678901-"}, "03"},   // not a number as the evaluation reads it
      {{"12345678901  "}, "00"},  // trailing blanks
  };
  for (const auto& c : cases) {
    applicants->rows.clear();
    applicants->numbers.clear();
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      applicant(c.rows[i]).BABAEGT = '0' + std::to_string(i * 7 % 10);
      applicants->numbers.push_back(c.rows[i]);
    }
    p->SONUC.close();
    std::filesystem::remove("Sonuc.tps");
    ASSERT_TRUE(p->SONUC.create());
    ASSERT_TRUE(p->SONUC.open());
    add(12345678901, 80);
    p->BURS().close();
    ASSERT_TRUE(p->BURS().open(""));
    const auto lines = run_export();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(field(lines[1], "BABAEGT"), c.want) << c.rows.back();
    EXPECT_EQ(field(lines[1], "OGRNO"), "12345678901");
  }
}

TEST_F(AsciiExportTest, RowsOfOtherNumbersLeaveTheResultsAnswers) {
  // The result holds its number as plain text, so the prefix also finds a
  // longer number; only an exact number counts.
  SON s;
  s.OGRNO = "123";
  s.TOPLAM = 60;
  s.BIRADI = from_utf8(std::string(40, 'U'));
  s.BOLADI = from_utf8("İNŞAAT");
  s.BABAEGT = "03";
  ASSERT_TRUE(p->SONUC.add(s));
  applicant("12345678901");
  add(77, 50);  // no row at all
  ASSERT_TRUE(p->BURS().open(""));
  const auto lines = run_export();
  ASSERT_EQ(lines.size(), 3u);
  for (const std::string& l : {lines[1], lines[2]}) {
    EXPECT_EQ(field(l, "BABAEGT"), "03");
    EXPECT_EQ(l.size(), 3219u);
  }
  EXPECT_EQ(field(lines[1], "OGRNO"), padded("123", 11));
  EXPECT_EQ(field(lines[1], "BIRADI"), std::string(40, 'U') + " ");
  EXPECT_EQ(field(lines[1], "BOLADI"), padded(from_utf8("İNŞAAT"), 41));
  EXPECT_EQ(field(lines[1], "TOPLAM"), "60  ");
  ASSERT_EQ(applicants->executes.size(), 1u);
  EXPECT_EQ(applicants->executes[0][0], "123");
  EXPECT_EQ(applicants->executes[0][2], "00000000077");
}

TEST_F(AsciiExportTest, ClosesTheApplicantTableOnlyWhenItOpenedItHoweverItEnds) {
  // `fail_at_read`: the result file fails when the table is read that many
  // times (while the first hundred results are looked up, so that reading
  // the next one fails), and the stop prompt is answered with `answer`.
  const struct {
    bool open_before;
    int fail_at_read;
    ui::StopAnswer answer;
  } cases[] = {
      {true, -1, ui::StopAnswer::GoOn},
      {false, -1, ui::StopAnswer::GoOn},
      {false, 1, ui::StopAnswer::GoOn},
      {false, 1, ui::StopAnswer::End},
  };
  add(123, 87);
  add(124, 86);
  for (int i = 0; i < 100; ++i) add(1000 + i, 10);
  applicant("00000000123");
  applicant("00000000124");
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.open_before << " " << c.fail_at_read);
    if (!p->SONUC.is_open()) {
      ASSERT_TRUE(p->SONUC.open());
    }
    p->BURS().close();
    p->end_requested = false;
    if (c.open_before) {
      ASSERT_TRUE(p->BURS().open(""));
    }
    applicants->connections.clear();
    applicants->reads = 0;
    applicants->before_read = [&](int reads) {
      if (reads == c.fail_at_read) p->SONUC.close();
    };
    ui.stop_answers = {c.answer};
    const auto lines = run_export();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(field(lines[1], "BABAEGT"), "05");
    EXPECT_EQ(ui.stops().empty(), c.fail_at_read < 0);
    EXPECT_EQ(p->end_requested, c.answer == ui::StopAnswer::End);
    EXPECT_EQ(applicants->connections.size(), c.open_before ? 0u : 1u);
    EXPECT_EQ(p->BURS().is_open(), c.open_before);
    // An evaluation later in this run opens the table without a complaint.
    if (!c.open_before) {
      EXPECT_TRUE(p->BURS().open(""));
    }
    ui.events.clear();
  }
}

// A table that does not open: the lines are the results', said once.
TEST_F(AsciiExportTest, TableThatDoesNotOpenIsReportedOnceAndLinesKeepTheResults) {
  add(123, 87);
  add(124, 86);
  applicant("00000000123");
  applicants->open_failure = Status::error(Code::Io, "TNS: bağlantı kurulamadı");
  const auto lines = run_export();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(field(lines[1], "BABAEGT"), "03");
  EXPECT_EQ(field(lines[2], "BABAEGT"), "03");
  EXPECT_EQ(field(lines[2], "TOPLAM"), "86  ");
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_NE(ui.messages()[0].find("TNS: bağlantı kurulamadı"), std::string::npos) << ui.messages()[0];
  EXPECT_TRUE(ui.stops().empty());
  EXPECT_EQ(applicants->reads, 0);
  EXPECT_TRUE(closed);
}

// A table lost part-way (the first look-up, or one after 100 lines): the
// later lines would carry the answers of the evaluation, so the export
// fails and the earlier file stays as it was.
TEST_F(AsciiExportTest, TableLostPartWayLeavesTheEarlierFile) {
  for (int i = 1; i <= 150; ++i) {
    add(1000 + i, 1000 - i);
    applicant(number11(1000 + i));
  }
  std::ofstream("BILGI.TXT", std::ios::binary) << "earlier\r\n";
  // The reads before the table fails: none, or the first look-up's 100 rows
  // and its end.
  for (const int fail_at : {0, 101}) {
    SCOPED_TRACE(fail_at);
    ui.events.clear();
    p->BURS().close();
    applicants->read_failure.reset();
    applicants->reads = 0;
    applicants->before_read = [&](int reads) {
      if (reads == fail_at) applicants->read_failure = Status::error(Code::Io, "Sunucuyla bağlantı koptu");
    };
    auto window = ui.open_progress_window("ASCII DOSYASI", 0, 100, 3);
    AsciiExport report(*p, *window, ui);
    report.opened();
    EXPECT_EQ(read_file("BILGI.TXT"), "earlier\r\n");
    EXPECT_EQ(report.written(), 0);
    EXPECT_FALSE(report.replaced());
    EXPECT_GT(report.failures(), 0);
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_NE(ui.messages()[0].find("Sunucuyla bağlantı koptu"), std::string::npos) << ui.messages()[0];
    EXPECT_NE(ui.messages()[0].find("BILGI.TXT yazılmadı"), std::string::npos) << ui.messages()[0];
    for (const auto& e : std::filesystem::directory_iterator(".")) {
      const std::string name = e.path().filename().string();
      EXPECT_TRUE(name == "BILGI.TXT" || name.rfind("Sonuc.tps", 0) == 0) << name << " left behind";
    }
    EXPECT_GE(applicants->reads, fail_at);
  }
}

// Code columns held as numbers arrive without their leading zeros: the
// export names them in the evaluation's stop prompt before it reads a row.
// Ending there keeps the earlier file; going on exports as before.
TEST_F(AsciiExportTest, NonTextColumnsAreNamedBeforeAnyRowIsRead) {
  add(123, 87);
  applicant("00000000123");
  applicants->non_text = {"BABAEGT (numeric)", "KIRA (int4)"};
  std::ofstream("BILGI.TXT", std::ios::binary) << "earlier\r\n";
  const std::string want = database::non_text_columns_warning(applicants->non_text);
  EXPECT_NE(want.find("BABAEGT (numeric), KIRA (int4)"), std::string::npos) << want;
  for (const ui::StopAnswer answer : {ui::StopAnswer::End, ui::StopAnswer::GoOn}) {
    const bool go_on = answer == ui::StopAnswer::GoOn;
    SCOPED_TRACE(go_on);
    ui.events.clear();
    p->end_requested = false;
    applicants->reads = 0;
    applicants->before_read = [&](int) { EXPECT_EQ(ui.stops().size(), 1u) << "a row read before the prompt"; };
    ui.stop_answers = {answer};
    auto window = ui.open_progress_window("ASCII DOSYASI", 0, 100, 3);
    AsciiExport report(*p, *window, ui);
    report.opened();
    ASSERT_EQ(ui.stops().size(), 1u);
    EXPECT_EQ(ui.stops()[0], want);
    EXPECT_TRUE(ui.messages().empty()) << ui.messages().at(0);
    EXPECT_EQ(p->end_requested, !go_on);
    EXPECT_EQ(report.failures(), 0);
    EXPECT_EQ(applicants->reads, go_on ? 2 : 0);
    const auto lines = lines_of(read_file("BILGI.TXT"));
    ASSERT_EQ(lines.size(), go_on ? 2u : 1u);
    if (go_on) {
      EXPECT_EQ(field(lines[1], "BABAEGT"), "05");
    }
  }
}

TEST_F(AsciiExportTest, SecondExportLeavesOnlyItsOwnFile) {
  add(1, 10);
  add(2, 20);
  ASSERT_TRUE(p->BURS().open(""));
  ASSERT_EQ(run_export().size(), 3u);
  SON r;
  r.OGRNO.set_number(2);
  ASSERT_TRUE(p->SONUC.look_up(r.OGRNO.view(), r));
  ASSERT_TRUE(p->SONUC.remove(r.OGRNO.view()));
  const auto lines = run_export();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(field(lines[1], "OGRNO"), "00000000001");
}

TEST_F(AsciiExportTest, FileThatCannotBeCreatedIsReportedWithItsText) {
  add(1, 10);
  std::filesystem::create_directory("BILGI.TXT");
  auto window = ui.open_progress_window("ASCII DOSYASI", 0, 100, 3);
  AsciiExport report(*p, *window, ui);
  report.opened();
  ASSERT_EQ(ui.stops().size(), 1u);
  EXPECT_EQ(ui.stops()[0].rfind("ASCFILE DOSYASI AÇILAMADI...: ", 0), 0u) << ui.stops()[0];
  EXPECT_EQ(report.written(), 0);
  EXPECT_TRUE(report.closed());
}

// An export that cannot read the results, or whose file fills the disk,
// leaves the earlier file as it was and nothing else.
TEST_F(AsciiExportTest, AFailedExportLeavesTheEarlierFile) {
  add(1, 10);
  ASSERT_EQ(run_export().size(), 2u);
  const std::string earlier = read_file("BILGI.TXT");
  add(2, 20);
  p->SONUC.close();  // the results cannot be read
  run_export();
  EXPECT_EQ(ui.stops().size(), 1u);
  EXPECT_EQ(written, 0);
  EXPECT_EQ(read_file("BILGI.TXT"), earlier);
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(".")) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  // A writer's clean close leaves no seal: the next open checks the file.
  EXPECT_EQ(names, (std::vector<std::string>{"BILGI.TXT", "Sonuc.tps"}));
}

// On a small file system that the export fills: one stop prompt with the
// file's name, no line claimed, the earlier file kept.
TEST_F(AsciiExportTest, AFullDiskIsReportedAndTheEarlierFileKept) {
  const std::string disk = dir_ + "/disk";
  std::filesystem::create_directory(disk);
  if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=256k") != 0) GTEST_SKIP() << "no tmpfs can be mounted here";
  struct Unmount {
    std::string at;
    ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
  } unmount{disk};
  add(1, 10);
  test::CurrentDirGuard cwd;
  std::filesystem::current_path(disk);
  ASSERT_EQ(run_export().size(), 2u);
  const std::string earlier = read_file("BILGI.TXT");
  for (int i = 2; i < 200; ++i) add(i, i);  // 200 lines of 3221 bytes: more than the disk holds
  ui.events.clear();
  run_export();
  ASSERT_EQ(ui.stops().size(), 1u);
  EXPECT_NE(ui.stops()[0].find("BILGI.TXT"), std::string::npos) << ui.stops()[0];
  EXPECT_EQ(ui.stops()[0].find(".BILGI.TXT."), std::string::npos) << "named by its own name" << ui.stops()[0];
  EXPECT_EQ(written, 0);
  EXPECT_EQ(read_file("BILGI.TXT"), earlier);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator()), 1);
}

}  // namespace
}  // namespace burs::outputs
