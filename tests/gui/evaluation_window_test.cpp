#include "gui/evaluation_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>

#include "files/stop_signal.h"
#include "gui/konque_model.h"
#include "gui/qt_frontend.h"
#include "support/fake_applicants.h"
#include "support/program_fixture.h"

namespace burs::qt {
namespace {

// A table that lets the test act in the middle of the run.
class SteppingApplicants : public test::FakeApplicants {
 public:
  std::function<void(int)> on_read;
  Status next(BRS& rec) override {
    if (on_read) on_read(reads);
    return FakeApplicants::next(rec);
  }
};

class EvaluationWindowTest : public test::ProgramTest<SteppingApplicants> {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(make_program(std::make_unique<SteppingApplicants>()));
    frontend.scripted = true;
  }
  void TearDown() override { program.reset(); }
  static BRS applicant(std::string_view number) {
    BRS b;
    b.OGRNO = number;
    b.OGRADI = "ALI";
    return b;
  }
  QString cell(const EvaluationWindow& w, int row, int column) {
    return w.list()->model()->index(row, column).data().toString();
  }

  QtFrontend frontend;
};

TEST_F(EvaluationWindowTest, RunsWhenOpenedAndShowsTheList) {
  table->rows = {applicant("1"), applicant("2"), applicant("3")};
  table->rows[0].PARA8 = "1";  // 15
  table->rows[1].PARA9 = "1";  // 20
  table->rows[2].PARA7 = "1";  // no points
  table->rows[2].PARA1 = "1";  // 5
  EvaluationWindow w(*program, frontend, "DSN=x");
  QSignalSpy done(&w, &EvaluationWindow::run_finished);
  EXPECT_FALSE(w.finished());
  w.show();
  ASSERT_TRUE(done.wait(10000));

  EXPECT_EQ(w.windowTitle(), "DEGERLENDIRME");
  EXPECT_TRUE(frontend.seen.empty());
  auto* model = w.list()->model();
  ASSERT_EQ(model->rowCount(), 3);
  ASSERT_EQ(model->columnCount(), 32);
  EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), "OGRNO");
  EXPECT_EQ(model->headerData(3, Qt::Horizontal).toString(), QString::fromUtf8("Yerleşim"));
  EXPECT_EQ(model->headerData(21, Qt::Horizontal).toString(), QString::fromUtf8("Gelir_Kardeş"));
  EXPECT_EQ(model->headerData(31, Qt::Horizontal).toString(), "Top");
  EXPECT_EQ(cell(w, 0, 0), "00000000001");
  EXPECT_EQ(cell(w, 0, 1), "ALI                 ");
  // P8, P9 and P7 show their own ticks.
  EXPECT_EQ(model->headerData(27, Qt::Horizontal).toString(), "P8");
  EXPECT_EQ(cell(w, 0, 27), "1");
  EXPECT_EQ(cell(w, 1, 28), "1");
  EXPECT_EQ(cell(w, 2, 29), "1");
  EXPECT_EQ(cell(w, 2, 27), " ");
  EXPECT_EQ(cell(w, 0, 31), "15 ");
  EXPECT_EQ(cell(w, 2, 31), "5  ");
  EXPECT_EQ(w.list()->horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
  EXPECT_GT(w.list()->columnWidth(21), w.list()->columnWidth(11));  // 26 units against 15

  EXPECT_EQ(w.findChild<QLabel*>("count")->text(), "3");
  EXPECT_EQ(w.findChild<QProgressBar*>("progress")->value(), 3);
  EXPECT_EQ(w.findChild<QProgressBar*>("progress")->maximum(), 100);
  EXPECT_EQ(w.findChild<QLabel*>("zone1")->text(), "TOPLAM");
  EXPECT_EQ(w.findChild<QLabel*>("zone3")->text(), "5       ");
  EXPECT_TRUE(w.isVisible());
  EXPECT_FALSE(w.passed_over()->isVisible());  // nobody passed over
}

// Below the list, each applicant the run passed over: a number it will not
// store as read, and a later row of a number already read with the total
// kept.
TEST_F(EvaluationWindowTest, NamesEachApplicantPassedOverBelowTheList) {
  table->rows = {applicant("1"), applicant("123456789012"), applicant(""), applicant("1"), applicant("2")};
  table->numbers = {"", "123456789012"};
  table->rows[3].OGRADI = "VELI";
  EvaluationWindow w(*program, frontend, "DSN=x");
  QSignalSpy done(&w, &EvaluationWindow::run_finished);
  w.show();
  ASSERT_TRUE(done.wait(10000));

  EXPECT_EQ(w.list()->model()->rowCount(), 3);
  QTableWidget* t = w.passed_over();
  ASSERT_TRUE(t->isVisible());
  ASSERT_EQ(t->rowCount(), 3);
  std::vector<std::vector<std::string>> rows;
  for (int r = 0; r < t->rowCount(); ++r) {
    rows.push_back({t->item(r, 0)->text().toStdString(), t->item(r, 1)->text().toStdString(),
                    t->item(r, 2)->text().toStdString()});
  }
  const std::string invalid = "numarası geçersiz, değerlendirilmedi";
  EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{
                      {"\"123456789012\"", "ALI", invalid},
                      {"\"\"", "ALI", invalid},
                      {"00000000001", "VELI",
                       "numara tabloda birden çok etkin satırda; kayıtlı toplam 0 korundu, bu satırın yanıtları "
                       "dikkate alınmadı"},
                  }));
  EXPECT_EQ(w.findChild<QLabel*>("passed_over_caption")->text().toStdString(),
            "Yanıtları değerlendirilmeyen başvurular: 3");
}

TEST_F(EvaluationWindowTest, CannotBeClosedDuringTheRun) {
  for (int i = 1; i <= 60; ++i) table->rows.push_back(applicant(std::to_string(i)));
  EvaluationWindow w(*program, frontend, "DSN=x");
  QSignalSpy done(&w, &EvaluationWindow::run_finished);
  int rows_seen_during_run = -1;
  // The rows are read on a thread of their own: the window is acted on in
  // its own thread, while the run goes on (the rows after come slowly).
  table->on_read = [&](int reads) {
    if (reads == 30) {
      QMetaObject::invokeMethod(
          &w,
          [&] {
            EXPECT_TRUE(w.running());
            w.reject();
            w.close();
            QTest::keyClick(&w, Qt::Key_Escape);
            rows_seen_during_run = w.list()->model()->rowCount();
          },
          Qt::QueuedConnection);
    }
    if (reads >= 30) QThread::msleep(20);
  };
  w.show();
  ASSERT_TRUE(done.wait(10000));
  EXPECT_TRUE(w.isVisible());
  EXPECT_LE(rows_seen_during_run, 30);
  EXPECT_EQ(w.list()->model()->rowCount(), 60);
  EXPECT_EQ(program->KONQUE.count(), 60u);
  w.close();
  EXPECT_FALSE(w.isVisible());
}

// The first-name and surname columns hold 20 letters whatever they are.
TEST_F(EvaluationWindowTest, NameColumnsHoldTwentyOfTheWidestLetters) {
  EvaluationWindow w(*program, frontend, "DSN=x");  // not shown: nothing runs
  const QFontMetrics fm(w.list()->font());
  for (int column : {1, 2}) EXPECT_GE(w.list()->columnWidth(column), fm.horizontalAdvance(QString(20, 'W'))) << column;
}

// "DEGERLENDIRME" with no result file open, or with no connection setting,
// says so once, before the applicant table is read, and opens no window.
TEST_F(EvaluationWindowTest, WithoutAResultFileOrASettingItSaysSoOnceAndReadsNothing) {
  table->rows = {applicant("1")};
  program->SONUC.close();
  open_evaluation_window(*program, frontend, nullptr);
  ASSERT_EQ(frontend.seen.size(), 1u);
  EXPECT_NE(frontend.seen[0].find("henüz çalışma dizini seçilmedi"), std::string::npos) << frontend.seen[0];
  EXPECT_NE(frontend.seen[0].find("Değerlendirme yapılmadı"), std::string::npos) << frontend.seen[0];

  ASSERT_TRUE(program->SONUC.open());
  program->registry_file = dir_.file("registry.reg");
  open_evaluation_window(*program, frontend, nullptr);
  ASSERT_EQ(frontend.seen.size(), 2u);
  EXPECT_NE(frontend.seen[1].find("bağlantı ayarı yok"), std::string::npos) << frontend.seen[1];
  EXPECT_NE(frontend.seen[1].find(dir_.file("registry.reg")), std::string::npos) << frontend.seen[1];
  EXPECT_TRUE(table->connections.empty()) << "the applicant table was never opened";
  EXPECT_EQ(stored_count(), 0);
}

TEST_F(EvaluationWindowTest, EndingAtTheStopPromptClosesTheWindow) {
  table->open_failure = Status::error(Code::Io, "Sunucuya bağlanılamadı");
  frontend.scripted_stops = {ui::StopAnswer::End};
  EvaluationWindow w(*program, frontend, "DSN=x");
  QSignalSpy done(&w, &EvaluationWindow::run_finished);
  w.show();
  ASSERT_TRUE(done.wait(10000));
  EXPECT_TRUE(program->end_requested);
  EXPECT_EQ(frontend.seen, std::vector<std::string>{"BURS DOSYASI ACILAMADI...: Sunucuya bağlanılamadı"});
  EXPECT_FALSE(w.isVisible());
}

using EvaluationWindowDeathTest = EvaluationWindowTest;

// The child of the test below: SIGTERM at the 100th of 2,000 rows. Exits
// with a number of its own where the program fails; else prints the line
// the program ends with.
void signalled_run(Program& program, SteppingApplicants& table, QtFrontend& frontend) {
  files::catch_stop_signals();
  const StopSignalWatch watch(program.end_requested);
  for (int i = 1; i <= 2000; ++i) {
    BRS b;
    b.OGRNO = std::to_string(i);
    table.rows.push_back(b);
  }
  // Slow rows from the signal on, so that the run would last seconds.
  table.on_read = [](int reads) {
    if (reads == 100) std::raise(SIGTERM);
    if (reads >= 100) QThread::msleep(2);
  };
  EvaluationWindow w(program, frontend, "DSN=x");
  QSignalSpy done(&w, &EvaluationWindow::run_finished);
  w.show();
  if (!done.wait(30000)) _exit(10);
  if (!program.end_requested) _exit(11);
  if (w.isVisible()) _exit(12);
  long long stored = 0;
  if (!program.SONUC.count(stored) || stored < 1 || stored >= 2000) _exit(13);
  // What the run stored has its entry in the journal.
  int entries = 0;
  if (!program.SONUC.journal("", [&](const auto&) { ++entries; }) || entries == 0) _exit(14);
  const std::string wal = program.SONUC.file_name() + "-wal";
  std::fprintf(stderr, "%s\n", program.close_files_after_stop("SIGTERM").c_str());
  std::error_code ec;
  if (std::filesystem::file_size(wal, ec) > 0 && !ec) _exit(15);  // the log merged at the close
  _exit(0);
}

// A stop signal while the evaluation runs in its window: the run stops at
// its next row, the window closes, what was stored stays with the run's
// journal entry, and the result file is closed with its log merged.
TEST_F(EvaluationWindowDeathTest, AStopSignalEndsTheRunAtItsNextRow) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(signalled_run(*program, *table, frontend), ::testing::ExitedWithCode(0),
              "İş durduruldu \\(SIGTERM\\): .*Sonuc.tps kapatıldı, içinde [0-9]+ sonuç kayıtlı; yarım kalan dosya "
              "bırakılmadı\\.");
}

// A second evaluation of stored applicants, through the real message boxes:
// ticking the check box on the first warning silences the rest of the run,
// which ends with one summary.
TEST_F(EvaluationWindowTest, TickingTheCheckBoxSilencesTheWarningsOfTheRun) {
  for (const char* number : {"1", "2", "3", "4"}) {
    table->rows.push_back(applicant(number));
    SON stored;
    stored.OGRNO = number;
    stored.OGRNO.set_number(stored.OGRNO.number());
    stored.TOPLAM = 40;
    ASSERT_TRUE(program->SONUC.add(stored));
  }
  table->rows.push_back(applicant("5"));
  frontend.scripted = false;
  std::vector<std::string> boxes;
  bool offered = false;
  QObject context;
  QTimer answer;
  answer.setInterval(5);
  QObject::connect(&answer, &QTimer::timeout, &context, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    boxes.push_back(box->text().toStdString());
    if (boxes.size() == 1) {
      auto* silence = box->findChild<QCheckBox*>("silence");
      offered = silence != nullptr;
      if (silence) QTest::mouseClick(silence, Qt::LeftButton);
    }
    box->buttons().front()->click();
  });
  answer.start();
  EvaluationWindow w(*program, frontend, "DSN=x");
  QSignalSpy done(&w, &EvaluationWindow::run_finished);
  w.show();
  ASSERT_TRUE(done.wait(10000));
  EXPECT_TRUE(offered);
  ASSERT_EQ(boxes.size(), 2u) << ::testing::PrintToString(boxes);
  EXPECT_NE(boxes[0].find("Sonuc.tps"), std::string::npos) << boxes[0];  // the store's refusal of the first
  EXPECT_EQ(boxes[1],
            "Önceden kaydedilmiş 4 öğrencinin bilgileri değiştirilmedi; bu öğrenciler önceki puanlarını korudu.");
  EXPECT_EQ(stored_count(), 5);
}

}  // namespace
}  // namespace burs::qt
