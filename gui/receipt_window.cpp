#include "gui/receipt_window.h"

#include <algorithm>
#include <utility>

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "gui/list_view.h"
#include "gui/qt_text.h"
#include "gui/screen_fit.h"
#include "printouts/receipt_pdf.h"

namespace burs::qt {

namespace {

QPushButton* make_button(QWidget* parent, const char* text, const char* name) {
  auto* b = new QPushButton(QString::fromUtf8(text), parent);
  b->setObjectName(name);
  b->setAutoDefault(false);
  return b;
}

QTableWidgetItem* cell(const std::string& text, Qt::Alignment align = Qt::AlignLeft) {
  auto* item = new QTableWidgetItem(to_qstring(text));
  item->setTextAlignment(align | Qt::AlignVCenter);
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  return item;
}

// The object names of the heading's values, in the order of
// evaluation::receipt_heading.
const char* heading_name(std::size_t i, bool totals_differ) {
  static const char* const names[] = {"number", "name", "unit", "department"};
  if (i < 4) return names[i];
  if (!totals_differ) return "total";
  return i == 4 ? "stored_total" : "recomputed_total";
}

}  // namespace

ReceiptWindow::ReceiptWindow(evaluation::Receipt receipt, QtFrontend& ui, std::string dir, QWidget* parent)
    : QDialog(parent), receipt_(std::move(receipt)), ui_(ui), dir_(std::move(dir)), prompt_parent_(ui, this) {
  setObjectName("receipt_window");
  setWindowTitle(QString::fromUtf8("PUAN AYRINTISI"));
  setModal(true);
  setSizeGripEnabled(true);

  auto* heading = new QFormLayout;
  heading->setLabelAlignment(Qt::AlignLeft);
  const auto lines = evaluation::receipt_heading(receipt_);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    auto* value = new QLabel(to_qstring(lines[i].value), this);
    value->setObjectName(heading_name(i, receipt_.total_differs()));
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    heading->addRow(new QLabel(to_qstring(lines[i].caption + " :"), this), value);
  }
  auto* difference = new QLabel(to_qstring(evaluation::total_difference_text(receipt_)), this);
  difference->setObjectName("difference");
  difference->setWordWrap(true);
  QFont bold = difference->font();
  bold.setBold(true);
  difference->setFont(bold);
  difference->setVisible(receipt_.total_differs());

  table_ = new QTableWidget(static_cast<int>(receipt_.lines.size()), 6, this);
  table_->setObjectName("criteria");
  QStringList captions;
  for (const char* c : evaluation::kReceiptColumns) captions << QString::fromUtf8(c);
  table_->setHorizontalHeaderLabels(captions);
  table_->verticalHeader()->hide();
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setAlternatingRowColors(true);
  table_->setWordWrap(false);
  // Tab leaves the table for the buttons; the arrows move inside it.
  table_->setTabKeyNavigation(false);
  for (std::size_t i = 0; i < receipt_.lines.size(); ++i) {
    const evaluation::ReceiptLine& l = receipt_.lines[i];
    const int row = static_cast<int>(i);
    table_->setItem(row, 0, cell(std::to_string(l.number), Qt::AlignRight));
    table_->setItem(row, 1, cell(l.name));
    table_->setItem(row, 2, cell(l.answer));
    table_->setItem(row, 3, cell(l.text));
    table_->setItem(row, 4, cell(std::to_string(l.points), Qt::AlignRight));
    table_->setItem(row, 5, cell(std::to_string(l.total), Qt::AlignRight));
  }
  table_->resizeColumnsToContents();
  table_->resizeRowsToContents();
  table_->horizontalHeader()->setStretchLastSection(false);
  table_->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);

  // The receipt ends with the result's history, oldest first.
  auto* history_caption = new QLabel(QString::fromUtf8(evaluation::kHistoryCaption), this);
  history_caption->setFont(bold);
  auto* history = new QTableWidget(static_cast<int>(receipt_.history.size()), 5, this);
  history->setObjectName("history");
  history->setHorizontalHeaderLabels({QString::fromUtf8("Zaman"), QString::fromUtf8("İşlem"), QString::fromUtf8("Kim"),
                                      QString::fromUtf8("Değişiklik"), QString::fromUtf8("Gerekçe")});
  history->verticalHeader()->hide();
  history->setEditTriggers(QAbstractItemView::NoEditTriggers);
  history->setTabKeyNavigation(false);
  for (std::size_t i = 0; i < receipt_.history.size(); ++i) {
    const evaluation::HistoryLine& h = receipt_.history[i];
    const int row = static_cast<int>(i);
    int col = 0;
    for (const std::string* t : {&h.time, &h.kind, &h.who, &h.content, &h.reason})
      history->setItem(row, col++, cell(*t));
  }
  history->resizeColumnsToContents();
  history->horizontalHeader()->setStretchLastSection(true);
  history->setMaximumHeight(history->horizontalHeader()->sizeHint().height() +
                            history->verticalHeader()->defaultSectionSize() * 5 + 4 * history->frameWidth());
  // A result without entries (evaluated, never changed since) shows none.
  history_caption->setVisible(!receipt_.history.empty());
  history->setVisible(!receipt_.history.empty());

  saved_ = new QLabel(this);
  saved_->setObjectName("pdf_file");
  saved_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  saved_->setWordWrap(true);
  QPushButton* pdf = make_button(this, "PDF", "pdf");
  pdf->setToolTip(QString::fromUtf8("Puan ayrıntısını PDF olarak çalışma dizinine kaydet ve aç"));
  QPushButton* cikis = make_button(this, "ÇIKIŞ", "cikis");
  connect(pdf, &QPushButton::clicked, this, [this] { save_pdf(); });
  connect(cikis, &QPushButton::clicked, this, &QDialog::accept);

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(saved_, 1);
  bottom->addWidget(pdf);
  bottom->addWidget(cikis);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(heading);
  layout->addWidget(difference);
  layout->addWidget(table_, 1);
  layout->addWidget(history_caption);
  layout->addWidget(history);
  layout->addLayout(bottom);

  // Wide enough for every column, and tall enough for all 37 rows where the
  // screen has room for them.
  int width = width_of_all_columns(*table_);
  const int rows = table_->verticalHeader()->length() + table_->horizontalHeader()->height() + 4 * table_->frameWidth();
  const QSize around = sizeHint() - table_->sizeHint();
  int height = around.height() + rows;
  fit_to_screen(this, QSize(std::max(width + around.width(), 640), std::max(height, 400)));
}

ReceiptWindow::~ReceiptWindow() { disconnect_children(this); }

std::string ReceiptWindow::save_pdf() {
  std::string written;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const Status s = printouts::write_new_receipt_pdf(receipt_, clock, written, writing_folder(dir_));
  QApplication::restoreOverrideCursor();
  if (!s) {
    ui_.message(with_file(s));
    return {};
  }
  show_saved_and_open(saved_, ui_.open_file, written);
  return written;
}

}  // namespace burs::qt
