#include "gui/audit_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLocale>
#include <QProgressDialog>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <future>
#include <utility>

#include "app/result_file_opener.h"
#include "database/applicants.h"
#include "database/connection_setting.h"
#include "evaluation/score_receipt.h"
#include "evaluation/scoring_rules.h"
#include "files/stop_signal.h"
#include "gui/file_opener.h"
#include "gui/list_view.h"
#include "gui/qt_text.h"
#include "gui/receipt_window.h"
#include "gui/screen_fit.h"
#include "listings/audit_listing.h"
#include "ui/stop_prompt.h"

namespace burs::qt {

namespace {

constexpr const char* kColumns[] = {"Tür", "Öğrenci No", "Adı Soyadı", "Bulgu", "Kayıtlı", "Şimdiki"};
constexpr int kWhat = 3;  // the column of what was found

QString counts_text(const audit::Report& r) {
  const auto counts = r.counts();
  QStringList parts;
  for (std::size_t k = 0; k < audit::kKindCount; ++k) {
    parts << to_qstring(audit::kind_name(static_cast<audit::Kind>(k))) + ": " + QString::number(counts[k]);
  }
  return parts.join("    ");
}

QString unrecognised_text(const audit::Report& r) {
  if (r.unrecognised.empty()) return {};
  // Each criterion by its name, as the score receipt calls it.
  QStringList parts;
  for (const audit::Unrecognised& u : r.unrecognised) {
    parts << to_qstring(evaluation::criterion_name(u.criterion)) + " " + QString::number(u.count);
  }
  return to_qstring(audit::kUnrecognisedCaption) + ": " + parts.join(", ");
}

// The kind's cell: the list sorted by it is in the check's own order (by
// kind, then number), which its place in the report keeps.
class KindItem : public QTableWidgetItem {
 public:
  KindItem(const QString& text, int place) : QTableWidgetItem(text), place_(place) {}
  bool operator<(const QTableWidgetItem& other) const override {
    if (const auto* kind = dynamic_cast<const KindItem*>(&other)) return place_ < kind->place_;
    return QTableWidgetItem::operator<(other);
  }

 private:
  int place_;
};

}  // namespace

AuditWindow::AuditWindow(Program& p, QtFrontend& ui, audit::Report report, QWidget* parent)
    : QDialog(parent), p_(p), ui_(ui), report_(std::move(report)), prompt_parent_(ui, this) {
  setObjectName("audit_window");
  setWindowTitle(QString::fromUtf8("DENETİM"));
  auto* layout = new QVBoxLayout(this);
  auto* counts = new QLabel(counts_text(report_), this);
  counts->setObjectName("counts");
  layout->addWidget(counts);
  auto* unrecognised = new QLabel(unrecognised_text(report_), this);
  unrecognised->setObjectName("unrecognised");
  unrecognised->setWordWrap(true);
  layout->addWidget(unrecognised);

  table_ = new QTableWidget(static_cast<int>(report_.findings.size()), static_cast<int>(std::size(kColumns)), this);
  table_->setObjectName("findings");
  QStringList captions;
  for (const char* c : kColumns) captions << QString::fromUtf8(c);
  table_->setHorizontalHeaderLabels(captions);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->verticalHeader()->hide();
  // Tab leaves the list for the buttons; the arrows move inside it.
  table_->setTabKeyNavigation(false);
  for (int row = 0; row < table_->rowCount(); ++row) {
    const audit::Finding& f = report_.findings[static_cast<std::size_t>(row)];
    const std::string* cells[] = {nullptr, &f.number, &f.name, &f.what, &f.stored, &f.current};
    for (int c = 0; c < table_->columnCount(); ++c) {
      const QString text = c == 0 ? to_qstring(audit::kind_name(f.kind)) : to_qstring(*cells[c]);
      auto* item = c == 0 ? new KindItem(text, row) : new QTableWidgetItem(text);
      if (c == kWhat) item->setToolTip(text);  // the whole finding where the column cuts it
      table_->setItem(row, c, item);
    }
  }
  // Listed first in the check's own order (by kind, then number); a click on
  // a caption sorts by that column, and so does the choice of "Sıralama"
  // (Alt+S) with "Ters sıra" (Alt+T) from the keyboard.
  table_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  table_->setSortingEnabled(true);
  table_->horizontalHeader()->setSortIndicatorShown(true);
  auto* sort_row = new QHBoxLayout;
  auto* sort_caption = new QLabel(QString::fromUtf8("&Sıralama:"), this);
  sort_ = new QComboBox(this);
  sort_->setObjectName("sort_column");
  for (const char* c : kColumns) sort_->addItem(QString::fromUtf8(c));
  sort_caption->setBuddy(sort_);
  descending_ = new QCheckBox(QString::fromUtf8("&Ters sıra"), this);
  descending_->setObjectName("sort_descending");
  sort_row->addWidget(sort_caption);
  sort_row->addWidget(sort_);
  sort_row->addWidget(descending_);
  sort_row->addStretch(1);
  layout->addLayout(sort_row);
  const auto sort_as_chosen = [this] {
    table_->sortItems(sort_->currentIndex(), descending_->isChecked() ? Qt::DescendingOrder : Qt::AscendingOrder);
  };
  connect(sort_, &QComboBox::activated, this, sort_as_chosen);
  connect(descending_, &QCheckBox::toggled, this, sort_as_chosen);
  // A click on a caption shows its column and order in the choice.
  connect(table_->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
          [this](int column, Qt::SortOrder order) {
            if (column < 0) return;
            const QSignalBlocker a(sort_), b(descending_);
            sort_->setCurrentIndex(column);
            descending_->setChecked(order == Qt::DescendingOrder);
          });
  table_->horizontalHeader()->setStretchLastSection(true);
  table_->resizeColumnsToContents();
  // The finding's column takes at most about 50 characters, so that the
  // stored and current values stay in sight; the rest shows as "…" and in
  // the tooltip.
  const int what_width = table_->fontMetrics().horizontalAdvance(QString(50, QChar('n')));
  if (table_->columnWidth(kWhat) > what_width) table_->setColumnWidth(kWhat, what_width);
  layout->addWidget(table_);
  if (table_->rowCount() > 0) table_->selectRow(0);

  auto* buttons = new QHBoxLayout;
  saved_ = new QLabel(this);
  saved_->setObjectName("workbook_file");
  saved_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  saved_->setWordWrap(true);
  auto* ayrinti = new QPushButton(QString::fromUtf8("PUAN AYRINTISI"), this);
  ayrinti->setObjectName("ayrinti");
  auto* tablo = new QPushButton(QString::fromUtf8("HESAP TABLOSU"), this);
  tablo->setObjectName("hesap_tablosu");
  auto* kapat = new QPushButton(QString::fromUtf8("Kapat"), this);
  kapat->setObjectName("kapat");
  buttons->addWidget(saved_, 1);
  buttons->addWidget(ayrinti);
  buttons->addWidget(tablo);
  buttons->addWidget(kapat);
  layout->addLayout(buttons);
  setTabOrder(sort_, descending_);
  setTabOrder(descending_, table_);
  setTabOrder(table_, ayrinti);
  setTabOrder(ayrinti, tablo);
  setTabOrder(tablo, kapat);
  connect(ayrinti, &QPushButton::clicked, this, [this] { show_receipt(); });
  connect(tablo, &QPushButton::clicked, this, [this] { save_workbook(); });
  connect(new QShortcut(QKeySequence(Qt::Key_F3), this), &QShortcut::activated, this, [this] { show_receipt(); });
  connect(table_, &QTableWidget::cellDoubleClicked, this, [this] { show_receipt(); });
  connect(kapat, &QPushButton::clicked, this, &QDialog::accept);
  int width = width_of_all_columns(*table_);
  width += sizeHint().width() - table_->sizeHint().width();
  fit_to_screen(this, QSize(std::max(width, 900), 500));
}

AuditWindow::~AuditWindow() = default;

std::string AuditWindow::number_at(int row) const {
  const QTableWidgetItem* item = table_->item(row, 1);
  return item ? item->text().toStdString() : std::string();
}

void AuditWindow::show_receipt() {
  const std::string number = number_at(table_->currentRow());
  if (number.empty()) return;
  evaluation::Receipt receipt;
  const Status s = evaluation::look_up_receipt(p_.SONUC, number, receipt);
  if (!s) {
    ui_.message(with_file(s));
    return;
  }
  ReceiptWindow window(std::move(receipt), ui_, p_.workdir, this);
  window.exec();
}

std::string AuditWindow::save_workbook() {
  std::string written;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const Status s = listings::write_new_audit_workbook(report_, clock, writing_folder(p_.workdir), written);
  QApplication::restoreOverrideCursor();
  if (!s) {
    ui_.message("Denetim çizelgesi yazılamadı: " + with_file(s));
    return {};
  }
  show_saved_and_open(saved_, ui_.open_file, written);
  return written;
}

Status run_with_progress(QWidget* parent, const std::function<Status(audit::Progress&)>& check) {
  audit::Progress progress;
  // A stop signal ends the check at its next row.
  progress.stopped = [] { return files::stop_signal() != 0; };
  std::future<Status> done = std::async(std::launch::async, [&] { return check(progress); });
  // A short check shows nothing; a longer one says how far it has read.
  if (done.wait_for(std::chrono::milliseconds(300)) == std::future_status::ready) return done.get();
  QProgressDialog dialog(parent);
  dialog.setObjectName("audit_progress");
  dialog.setWindowTitle(QString::fromUtf8("DENETİM"));
  dialog.setCancelButton(nullptr);
  dialog.setRange(0, 0);
  dialog.setMinimumDuration(0);
  dialog.setWindowModality(Qt::ApplicationModal);
  const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
  const auto say = [&] {
    dialog.setLabelText(QString::fromUtf8("Denetim yapılıyor: %1 başvuru, %2 sonuç okundu")
                            .arg(turkish.toString(static_cast<qlonglong>(progress.applicants.load())))
                            .arg(turkish.toString(static_cast<qlonglong>(progress.results.load()))));
  };
  say();
  dialog.show();
  while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
    say();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  return done.get();
}

void run_audit_window(Program& p, QtFrontend& frontend, QWidget* parent) {
  if (!p.SONUC.is_open()) {
    frontend.message(result_file_problem(p) + " Denetim yapılmadı.");
    return;
  }
  std::string connection = database::read_connection_setting(p.registry_file);
  if (connection.empty() && !database::connection_setting_exists(p.registry_file)) {
    frontend.message(database::missing_connection_setting_text(p.registry_file));
    return;
  }
  audit::Report report;
  // The columns are named here, before the rows are read on another thread.
  Status s = audit::open_table_for_check(p.BURS(), connection, [&](std::string_view text) {
    stop_prompt(p.end_requested, frontend, text);
    return !p.end_requested;
  });
  if (s.is(Code::NotOpen)) return;
  if (s) {
    s = run_with_progress(
        parent, [&](audit::Progress& progress) { return audit::check_program(p, connection, report, {}, &progress); });
  }
  // Asked to end (a stop signal) while the check ran: nothing is shown.
  if (p.end_requested) return;
  if (!s) {
    frontend.message(s.text());
    return;
  }
  if (const std::string t = database::value_changes_text(p.BURS().value_changes()); !t.empty()) frontend.message(t);
  AuditWindow window(p, frontend, std::move(report), parent);
  window.exec();
}

}  // namespace burs::qt
