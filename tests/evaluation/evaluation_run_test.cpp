#include "evaluation/evaluation_run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "records/best_answers.h"
#include "records/cp1254.h"
#include "store/journal.h"
#include "support/fake_applicants.h"
#include "support/hooked_window.h"
#include "support/program_fixture.h"
#include "support/recorder.h"

namespace burs::evaluation {
namespace {

// An applicant with the given number; `points` chosen from answers that give
// 100, 50, 20, 5 points.
BRS applicant(std::string_view number, int points = 0, std::string_view name = "AYŞE") {
  BRS b;
  b.OGRNO = number;
  b.OGRADI = from_utf8(name);
  b.OGRSOY = "YILMAZ";
  b.PARA8 = "1";  // 15 points
  b.PARA9 = " ";
  points -= 15;
  if (points >= 100) b.OZDUR = "E", points -= 100;
  if (points >= 50) b.DENE = "E", points -= 50;
  if (points >= 20) b.AYERLESIM = "3", points -= 20;
  if (points >= 5) b.PARA1 = "1", points -= 5;
  return b;
}

std::vector<BRS> numbered(int n) {
  std::vector<BRS> rows;
  for (int i = 1; i <= n; ++i) rows.push_back(applicant(std::to_string(1000 + i), 15));
  return rows;
}

class EvaluationRunTest : public test::ProgramTest<test::FakeApplicants> {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(make_program(std::make_unique<test::FakeApplicants>()));
    window = rec.open_progress_window("DEGERLENDIRME", 0, 100, 3);
  }
  void TearDown() override {
    window.reset();
    program.reset();
  }

  // One opening of the window.
  std::unique_ptr<EvaluationRun> run_once(std::string connection = "DSN=burs  ") {
    // The table is read ahead on a thread of its own: the run's own count
    // says which applicant it has taken.
    test::HookedWindow hooked(*window);
    std::string last_count;
    hooked.on_redraw = [&] {
      const std::string n = static_cast<ui::RecordingWindow&>(*window).field("count");
      if (n == last_count) return;
      last_count = n;
      if (on_taken) on_taken(std::stoi(n));
    };
    auto run = std::make_unique<EvaluationRun>(*program, hooked, rec, std::move(connection));
    run->after_commit = [this, r = run.get()] { commit_points.push_back(r->count()); };
    // Batches of 20, to watch their cadence on a few dozen applicants.
    run->commit_every = 20;
    run->opened();
    return run;
  }
  // The stored total of a number, or -1 when it is not stored.
  int stored_total(std::int64_t number) {
    SON s;
    s.OGRNO.set_number(number);
    return program->SONUC.look_up(s.OGRNO.view(), s) ? s.TOPLAM : -1;
  }
  std::vector<int> progress() { return rec.progress_values("DEGERLENDIRME"); }
  // The contents of the evaluation's entries in the journal, oldest first.
  std::vector<std::string> run_entries() {
    std::vector<std::string> out;
    EXPECT_TRUE(program->SONUC.journal({}, [&](const store::JournalEntry& e) {
      if (e.kind == store::kEntryRunPart) out.push_back(e.content);
      // The run's entry without its times.
      if (e.kind == store::kEntryRun) out.push_back(e.content.substr(e.content.find("kaydedilen")));
    }));
    return out;
  }
  std::string file_name() const { return program->SONUC.name(); }

  ui::Recorder rec;
  std::unique_ptr<ui::Window> window;
  std::vector<std::int64_t> commit_points;
  // Called as the run takes the n-th applicant (1 = first), before it stores
  // it.
  std::function<void(int)> on_taken;
};

TEST_F(EvaluationRunTest, ScoresStoresAndListsEveryApplicant) {
  table->rows = {applicant("12345", 190, "MEHMET"), applicant("00000000002", 5 + 15), applicant("3", 15)};
  table->rows[2].PARA8 = " ";
  table->rows[2].PARA9 = "1";  // 20
  table->rows[2].PARA7 = "1";
  auto run = run_once();

  EXPECT_EQ(table->connections, std::vector<std::string>{"DSN=burs"});
  EXPECT_EQ(table->selects, std::vector<std::string>{"SELECT * FROM OGR.BURS WHERE HDUR = 1"});
  EXPECT_TRUE(rec.messages().empty());
  EXPECT_EQ(run->count(), 3);
  EXPECT_EQ(program->GLO.I, 3);
  EXPECT_EQ(stored_count(), 3);
  EXPECT_EQ(stored_total(12345), 190);
  EXPECT_EQ(stored_total(2), 20);
  EXPECT_EQ(stored_total(3), 20);

  SON s;
  s.OGRNO.set_number(12345);
  ASSERT_TRUE(program->SONUC.look_up(s.OGRNO.view(), s));
  EXPECT_EQ(s.OGRNO.view(), "00000012345");
  EXPECT_EQ(s.OGRADI.value(), "MEHMET");
  EXPECT_EQ(s.OZDUR.value(), "E");

  const auto& q = program->KONQUE;
  ASSERT_EQ(q.count(), 3u);
  EXPECT_EQ(q[0].OGRNO.view(), "00000012345");
  EXPECT_EQ(q[0].OGRADI.value(), "MEHMET");
  EXPECT_EQ(q[0].TOPLAM.view(), "190");
  EXPECT_EQ(q[1].TOPLAM.view(), "20 ");
  EXPECT_EQ(q[2].OGRNO.view(), "00000000003");
  EXPECT_EQ(q[2].PARA9.view(), "1");
  EXPECT_EQ(q[2].PARA7.view(), "1");
  EXPECT_EQ(q[2].PARA8.view(), " ");

  // Zone 1 opens with the table's message; zone 3 shows each number and then its total.
  const auto z1 = rec.zone_texts("DEGERLENDIRME", 1);
  ASSERT_FALSE(z1.empty());
  EXPECT_EQ(z1.front(), "BURS DOSYASI AÇILDI...");
  EXPECT_EQ(z1.back(), "TOPLAM");
  EXPECT_EQ(rec.zone_texts("DEGERLENDIRME", 3), (std::vector<std::string>{"00000012345", "190     ", "00000000002",
                                                                          "20      ", "00000000003", "20      "}));
  EXPECT_EQ(static_cast<ui::RecordingWindow&>(*window).field("count"), "3");
  EXPECT_EQ(static_cast<ui::RecordingWindow&>(*window).zone(2), "3");
}

TEST_F(EvaluationRunTest, SmallAndLargestTotalsInTheList) {
  BRS best = applicant("1", 0);
  set_best_answers(best);
  BRS five = applicant("2", 0);
  five.PARA8 = " ";
  five.PARA1 = "1";
  table->rows = {best, five};
  run_once();
  ASSERT_EQ(program->KONQUE.count(), 2u);
  EXPECT_EQ(program->KONQUE[0].TOPLAM.view(), "861");
  EXPECT_EQ(program->KONQUE[1].TOPLAM.view(), "5  ");
  EXPECT_EQ(stored_total(1), 861);
}

// A batch is synced to disk only when the last sync is sync_after old (the
// run's own entry syncs the rest at its end): with no wait every batch is
// synced, on a fast run with the usual wait none is; either way every batch
// is committed with its entry and the file, opened again, holds them all.
TEST_F(EvaluationRunTest, OnlyABatchBegunAfterTheWaitIsSynced) {
  struct Case {
    std::chrono::steady_clock::duration sync_after;
    std::int64_t synced;
  };
  std::int64_t runs = 0;
  for (const Case c : {Case{std::chrono::seconds(0), 3}, Case{kSyncAfter, 0}}) {
    SCOPED_TRACE(c.synced);
    table->rows.clear();
    for (int i = 1; i <= 45; ++i) table->rows.push_back(applicant(std::to_string(1000 * (runs + 2) + i), 15));
    EvaluationRun run(*program, *window, rec, "DSN=burs  ");
    run.commit_every = 20;
    run.sync_after = c.sync_after;
    run.opened();
    ++runs;
    EXPECT_EQ(run.commits(), 3);
    EXPECT_EQ(run.synced_batches(), c.synced);
    program->SONUC.close();
    ASSERT_TRUE(program->SONUC.open());
    EXPECT_EQ(stored_count(), 45 * runs);
    EXPECT_EQ(run_entries().size(), 4U * runs);
  }
}

// Every commit is one transaction with the entry of its results (their
// count and numbers' range); an applicant already stored leaves its batch
// as it was; the last, short batch is committed with its entry too.
TEST_F(EvaluationRunTest, EveryCommitCarriesTheEntryOfItsResults) {
  SON earlier;
  earlier.OGRNO.set_number(1030);
  ASSERT_TRUE(program->SONUC.add(earlier));
  table->rows = numbered(45);
  auto run = run_once();
  EXPECT_EQ(commit_points, (std::vector<std::int64_t>{20, 40, 45}));
  EXPECT_EQ(run->commits(), 3);
  EXPECT_EQ(stored_count(), 45);
  EXPECT_EQ(run_entries(), (std::vector<std::string>{
                               "kaydedilen 20; numaralar 1001 ile 1020 arası",
                               "kaydedilen 19; numaralar 1021 ile 1040 arası",
                               "kaydedilen 5; numaralar 1041 ile 1045 arası",
                               "kaydedilen 44; önceden kayıtlı 1; kaydedilemeyen 0",
                           }));
}

// A signal asks the program to end: the run stops at the next applicant,
// its last batch ends with its entry, and the run's entry says what is kept.
TEST_F(EvaluationRunTest, AnEndRequestStopsAtTheNextApplicantWithEveryResultInAnEntry) {
  table->rows = numbered(45);
  on_taken = [this](int n) {
    if (n == 27) program->end_requested = true;
  };
  auto run = run_once();
  EXPECT_EQ(run->count(), 27);
  EXPECT_EQ(run->stored(), 26);
  EXPECT_EQ(stored_count(), 26);
  EXPECT_EQ(run_entries(), (std::vector<std::string>{
                               "kaydedilen 20; numaralar 1001 ile 1020 arası",
                               "kaydedilen 6; numaralar 1021 ile 1026 arası",
                               "kaydedilen 26; önceden kayıtlı 0; kaydedilemeyen 0",
                           }));
}

// A batch whose commit cannot be written (the file may not grow: a full
// disk) keeps none of its results: they are counted as not stored, and
// the run's entry and counts say what the file really holds.
TEST_F(EvaluationRunTest, ABatchThatDidNotReachTheDiskIsNotCountedAsStored) {
  table->rows = numbered(45);
  const std::string wal = program->SONUC.file_name() + "-wal";
  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  const auto ignored = std::signal(SIGXFSZ, SIG_IGN);
  on_taken = [&](int n) {
    rlimit now = before;
    if (n == 26) now.rlim_cur = std::filesystem::file_size(wal);
    if (n == 26 || n == 42) {
      ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &now), 0);
    }
  };
  auto run = run_once();
  ::setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, ignored);
  EXPECT_EQ(run->stored(), 25);
  EXPECT_EQ(run->not_stored(), 20);
  EXPECT_EQ(stored_count(), 25);
  EXPECT_EQ(stored_total(1030), -1);
  EXPECT_EQ(run_entries(), (std::vector<std::string>{
                               "kaydedilen 20; numaralar 1001 ile 1020 arası",
                               "kaydedilen 5; numaralar 1041 ile 1045 arası",
                               "kaydedilen 25; önceden kayıtlı 0; kaydedilemeyen 20",
                           }));
  const auto m = rec.messages();
  ASSERT_FALSE(m.empty());
  EXPECT_NE(m[0].find("bu toplu kayıttaki 20 sonuç geri alındı"), std::string::npos) << m[0];
}

// With no file descriptor left the commits still reach the disk: their sync
// goes through the file SQLite holds open, not through a file opened anew.
TEST_F(EvaluationRunTest, WithNoFileDescriptorLeftEveryCommitStillReachesTheDisk) {
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizers' runtime opens files of its own to check a call, and
  // reports a false fault when none is left to it.
  GTEST_SKIP() << "not under the sanitizers";
#endif
  table->rows = numbered(45);
  // The lowest descriptor free: with the limit there, none is left.
  const int lowest_free = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(lowest_free, 0);
  ::close(lowest_free);
  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
  table->before_read = [&](int reads) {
    rlimit now = before;
    now.rlim_cur = static_cast<rlim_t>(lowest_free);
    if (reads == 0) {
      ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &now), 0);
    }
  };
  auto run = run_once();
  ::setrlimit(RLIMIT_NOFILE, &before);
  EXPECT_EQ(rec.messages(), std::vector<std::string>{});
  EXPECT_EQ(run->stored(), 45);
  EXPECT_EQ(stored_count(), 45);
  EXPECT_EQ(run_entries().back(), "kaydedilen 45; önceden kayıtlı 0; kaydedilemeyen 0");
}

TEST_F(EvaluationRunTest, ProgressWrapsAtOneHundred) {
  table->rows = numbered(150);
  run_once();
  const auto p = progress();
  ASSERT_EQ(p.size(), 151u);  // the 0 of the opening, then one per applicant stored
  EXPECT_EQ(p[0], 0);
  EXPECT_EQ(p[99], 99);
  EXPECT_EQ(p[100], 0);
  EXPECT_EQ(p.back(), 50);
  EXPECT_EQ(static_cast<ui::RecordingWindow&>(*window).progress(), 50);
}

TEST_F(EvaluationRunTest, NumberAlreadyStoredIsReportedAndKept) {
  SON earlier;
  earlier.OGRNO.set_number(1007);
  earlier.TOPLAM = 100;
  ASSERT_TRUE(program->SONUC.add(earlier));

  table->rows = numbered(20);
  table->rows[6] = applicant("1007", 50 + 15);
  auto run = run_once();

  const auto m = rec.messages();
  ASSERT_EQ(m.size(), 4u);
  EXPECT_EQ(m[0].substr(m[0].size() - (3 + file_name().size())), " : " + file_name());
  EXPECT_GT(m[0].size(), 3 + file_name().size());
  EXPECT_EQ(m[1], "00000001007 numaralı öğrencinin bilgileri önceden bulunmaktadır...");
  EXPECT_EQ(m[2], "00000001007 100");
  EXPECT_EQ(m[3], "Önceden kaydedilmiş 1 öğrencinin bilgileri değiştirilmedi; bu öğrenciler önceki puanlarını korudu.");
  EXPECT_EQ(stored_total(1007), 100);
  EXPECT_EQ(stored_count(), 20);
  // The progress bar skips the duplicate; the commit counter does not.
  EXPECT_EQ(progress().back(), 19);
  EXPECT_EQ(commit_points, std::vector<std::int64_t>{20});
  ASSERT_EQ(program->KONQUE.count(), 20u);
  EXPECT_EQ(program->KONQUE[6].OGRNO.view(), "00000001007");
  EXPECT_EQ(program->KONQUE[6].TOPLAM.view(), "65 ");
  EXPECT_EQ(run->stored(), 19);
  EXPECT_EQ(run->already_stored(), 1);
  EXPECT_EQ(run->not_stored(), 0);
}

TEST_F(EvaluationRunTest, ResultFileNotOpenGivesTwoBoxesPerApplicant) {
  program->SONUC.close();
  table->rows = numbered(20);
  auto run = run_once();
  EXPECT_EQ(run->not_stored(), 20);
  const auto m = rec.messages();
  ASSERT_EQ(m.size(), 40u);  // no box for the commit of the 20th
  for (std::size_t i = 0; i < m.size(); i += 2) {
    EXPECT_EQ(m[i], m[i + 1] + " : " + file_name());
    EXPECT_FALSE(m[i + 1].empty());
  }
  EXPECT_EQ(program->KONQUE.count(), 20u);
  EXPECT_EQ(progress(), std::vector<int>{0});
}

// Ticking the check box on a failed add's message silences the rest of the
// run's failed adds (a full disk fails them all); the run ends with their count.
TEST_F(EvaluationRunTest, TheMessagesAboutFailedAddsCanBeSilenced) {
  program->SONUC.close();
  table->rows = numbered(20);
  rec.silence_answers = {false, false, true};
  auto run = run_once();
  EXPECT_EQ(run->not_stored(), 20);
  const auto m = rec.messages();
  ASSERT_EQ(m.size(), 4u);
  EXPECT_EQ(m[2], m[0]);  // the second applicant's first box
  EXPECT_EQ(m[3], "20 öğrencinin bilgileri sonuç dosyasına kaydedilemedi.");
}

TEST_F(EvaluationRunTest, EmptySelectLeavesTheListEmpty) {
  auto run = run_once();
  EXPECT_EQ(run->count(), 0);
  EXPECT_EQ(program->KONQUE.count(), 0u);
  EXPECT_EQ(stored_count(), 0);
  EXPECT_TRUE(rec.messages().empty());
  EXPECT_EQ(static_cast<ui::RecordingWindow&>(*window).field("count"), "0");
  EXPECT_EQ(rec.zone_texts("DEGERLENDIRME", 1), std::vector<std::string>{"BURS DOSYASI AÇILDI..."});
  EXPECT_EQ(table->reads, 1);
}

TEST_F(EvaluationRunTest, SecondOpeningReadsAgainAndReportsEveryoneAsStored) {
  table->rows = {applicant("11", 20), applicant("12", 35)};
  run_once();
  ASSERT_EQ(program->KONQUE.count(), 2u);
  rec.events.clear();

  table->rows[0] = applicant("11", 120);  // changed since: the stored total stays
  auto second = run_once();
  ASSERT_EQ(rec.stops().size(), 1u);
  EXPECT_EQ(rec.stops()[0], "BURS DOSYASI ACILAMADI...: Tablo zaten açık");
  EXPECT_FALSE(program->end_requested);
  EXPECT_EQ(second->count(), 2);
  const auto m = rec.messages();
  ASSERT_EQ(m.size(), 7u);
  EXPECT_EQ(m[1], "00000000011 numaralı öğrencinin bilgileri önceden bulunmaktadır...");
  EXPECT_EQ(m[2], "00000000011 20");
  EXPECT_EQ(m[5], "00000000012 35");
  EXPECT_EQ(m[6], "Önceden kaydedilmiş 2 öğrencinin bilgileri değiştirilmedi; bu öğrenciler önceki puanlarını korudu.");
  EXPECT_EQ(stored_total(11), 20);
  ASSERT_EQ(program->KONQUE.count(), 2u);  // emptied at the opening
  EXPECT_EQ(program->KONQUE[0].TOPLAM.view(), "120");
  EXPECT_EQ(program->GLO.I, 2);
}

// Ticking the check box on any of the warnings silences the rest of the
// run's warnings about applicants already stored; the summary still comes.
TEST_F(EvaluationRunTest, TheWarningsAboutStoredApplicantsCanBeSilenced) {
  table->rows = numbered(30);
  run_once();
  struct Case {
    std::deque<bool> ticks;
    std::size_t boxes;  // warnings shown before the summary
  } cases[] = {{{}, 90}, {{true}, 1}, {{false, false, true}, 3}, {{false, false, false, true}, 4}};
  for (const Case& c : cases) {
    rec.events.clear();
    rec.silence_answers = c.ticks;
    auto again = run_once();
    const auto m = rec.messages();
    ASSERT_EQ(m.size(), c.boxes + 1) << c.boxes;
    EXPECT_EQ(m.back(),
              "Önceden kaydedilmiş 30 öğrencinin bilgileri değiştirilmedi; bu öğrenciler önceki puanlarını korudu.");
    EXPECT_EQ(again->already_stored(), 30);
    EXPECT_EQ(again->stored(), 0);
  }
}

TEST_F(EvaluationRunTest, ApplicantsNotStoredAreCounted) {
  table->rows = numbered(5);
  table->rows[1] = applicant("12AB", 20);  // not a number: refused
  auto run = run_once();
  EXPECT_EQ(run->count(), 5);
  EXPECT_EQ(run->stored(), 4);
  EXPECT_EQ(run->not_stored(), 1);
  EXPECT_EQ(run->already_stored(), 0);
}

TEST_F(EvaluationRunTest, EndingAtTheOpenFailureReturnsAtOnce) {
  table->open_failure = Status::error(Code::Io, "Sunucuya bağlanılamadı");
  rec.stop_answers = {ui::StopAnswer::End};
  table->rows = numbered(3);
  run_once();
  EXPECT_EQ(rec.stops(), std::vector<std::string>{"BURS DOSYASI ACILAMADI...: Sunucuya bağlanılamadı"});
  EXPECT_TRUE(program->end_requested);
  EXPECT_TRUE(table->selects.empty());
  EXPECT_TRUE(rec.messages().empty());
}

TEST_F(EvaluationRunTest, GoingOnAfterAFailedOpenReportsTheReadOnce) {
  table->open_failure = Status::error(Code::Io, "Sunucuya bağlanılamadı");
  table->rows = numbered(3);
  auto run = run_once();
  EXPECT_EQ(rec.stops().size(), 1u);
  EXPECT_EQ(rec.messages(), std::vector<std::string>{"BURS DOSYASI OKUNAMADI...: Tablo açık değil"});
  EXPECT_EQ(table->reads, 0);
  EXPECT_TRUE(run->read_failed());
  EXPECT_EQ(run->count(), 0);
}

TEST_F(EvaluationRunTest, ReadFailureEndsTheRunWithOneReport) {
  table->rows = numbered(5);
  table->fail_at = 3;
  table->read_failure = Status::error(Code::Io, "Sunucuyla bağlantı koptu");
  auto run = run_once();
  EXPECT_EQ(rec.messages(), std::vector<std::string>{"BURS DOSYASI OKUNAMADI...: Sunucuyla bağlantı koptu"});
  EXPECT_EQ(table->reads, 4);  // never read again after the failure
  EXPECT_TRUE(run->read_failed());
  EXPECT_EQ(run->count(), 3);
  EXPECT_EQ(stored_count(), 3);
  EXPECT_EQ(program->KONQUE.count(), 3u);
}

// Each active row whose number would not be stored is left out, warned of
// as it is read (the warnings can be silenced), counted at the end and
// named, as read and with its name, among the applicants passed over.
TEST_F(EvaluationRunTest, BadStudentNumberIsReportedAndSkipped) {
  const char* bad[] = {"12A45", "", "12 34", "-5", "ÇÖ"};
  table->rows.push_back(applicant("1", 15));
  for (const char* n : bad) table->rows.push_back(applicant(from_utf8(n), 15, n));
  table->rows.push_back(applicant(" 42 ", 15));
  auto run = run_once();

  const auto m = rec.messages();
  ASSERT_EQ(m.size(), std::size(bad) + 1);
  for (std::size_t i = 0; i < std::size(bad); ++i) {
    EXPECT_NE(m[i].find(std::string("\"") + bad[i] + "\""), std::string::npos) << m[i];
  }
  EXPECT_EQ(m.back(),
            "Öğrenci numarası geçersiz olan 5 etkin başvuru değerlendirilmedi (numara 1 ile 11 arası rakam olmalı).");
  ASSERT_EQ(run->passed_over().size(), std::size(bad));
  for (std::size_t i = 0; i < std::size(bad); ++i) {
    const PassedOver& o = run->passed_over()[i];
    EXPECT_EQ(o.why, PassedOver::Why::InvalidNumber);
    EXPECT_EQ(o.number, bad[i]);
    EXPECT_EQ(o.name, std::string(bad[i]) + (*bad[i] ? " " : "") + "YILMAZ");
  }
  EXPECT_EQ(passed_over_line(run->passed_over()[0]),
            "Öğrenci No \"12A45\" (12A45 YILMAZ): numarası geçersiz, değerlendirilmedi");
  EXPECT_EQ(run->count(), 7);
  EXPECT_EQ(stored_count(), 2);
  EXPECT_EQ(stored_total(1), 15);
  EXPECT_EQ(stored_total(42), 15);
  ASSERT_EQ(program->KONQUE.count(), 2u);
  EXPECT_EQ(program->KONQUE[1].OGRNO.view(), "00000000042");
  EXPECT_EQ(program->GLO.I, 2);
}

TEST_F(EvaluationRunTest, TheWarningsAboutBadNumbersCanBeSilencedButEachIsNamed) {
  for (int i = 0; i < 4; ++i) table->rows.push_back(applicant('X' + std::to_string(i), 15));
  rec.silence_answers = {false, true};
  auto run = run_once();
  const auto m = rec.messages();
  ASSERT_EQ(m.size(), 3u);
  EXPECT_NE(m[1].find("\"X1\""), std::string::npos) << m[1];
  EXPECT_EQ(m[2],
            "Öğrenci numarası geçersiz olan 4 etkin başvuru değerlendirilmedi (numara 1 ile 11 arası rakam olmalı).");
  EXPECT_EQ(run->passed_over().size(), 4u);
}

// A number on more than one active row: the first row's result is stored,
// and every later row is named with the total kept, whether the number was
// stored in this run or an earlier one; a number stored only by an earlier
// run is not such a row.
TEST_F(EvaluationRunTest, EachLaterRowOfANumberTwiceInTheTableIsNamed) {
  table->rows = {applicant("7", 65, "İLK"), applicant("8", 15), applicant("7", 170, "İKİNCİ"),
                 applicant("7", 20, "ÜÇÜNCÜ")};
  for (int opening = 0; opening < 2; ++opening) {
    rec.events.clear();
    auto run = run_once();
    ASSERT_EQ(run->passed_over().size(), 2u) << opening;
    const std::vector<std::string> lines = {passed_over_line(run->passed_over()[0]),
                                            passed_over_line(run->passed_over()[1])};
    const std::string kept =
        ": numara tabloda birden çok etkin satırda; kayıtlı toplam 65 korundu, bu satırın "
        "yanıtları dikkate alınmadı";
    EXPECT_EQ(lines, (std::vector<std::string>{"Öğrenci No 00000000007 (İKİNCİ YILMAZ)" + kept,
                                               "Öğrenci No 00000000007 (ÜÇÜNCÜ YILMAZ)" + kept}))
        << opening;
    EXPECT_EQ(rec.messages().back(),
              "Numarası tabloda birden çok etkin satırda olan 2 başvurunun yanıtları dikkate alınmadı; numaranın "
              "kayıtlı sonucu korundu.");
    EXPECT_EQ(stored_total(7), 65);
    EXPECT_EQ(run->already_stored(), opening == 0 ? 2 : 4);
  }
}

}  // namespace
}  // namespace burs::evaluation
