#include "gui/change_history_window.h"

#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QVBoxLayout>

#include "gui/screen_fit.h"
#include "lookup/change_history.h"

namespace burs::qt {

namespace {

// The columns of the list.
enum Column { kNo, kTime, kKind, kNumber, kWho, kChange, kReason, kColumns };
// The change's column takes at most about this many characters, so that the
// reason stays in sight; the whole text is in the tooltip and below the list.
constexpr int kChangeWidth = 60;

}  // namespace

ChangeHistoryWindow::ChangeHistoryWindow(Program& p, QtFrontend& ui, QWidget* parent)
    : QDialog(parent), p_(p), ui_(ui) {
  setObjectName("change_history");
  setWindowTitle(QString::fromUtf8("DEĞİŞİKLİK GEÇMİŞİ"));
  filter_ = new QLineEdit(this);
  filter_->setObjectName("number");
  filter_->setMaxLength(11);
  filter_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,11}"), filter_));
  table_ = new QTableWidget(0, kColumns, this);
  table_->setObjectName("entries");
  table_->setHorizontalHeaderLabels({QString::fromUtf8("No"), QString::fromUtf8("Zaman"), QString::fromUtf8("İşlem"),
                                     QString::fromUtf8("Öğrenci No"), QString::fromUtf8("Kim"),
                                     QString::fromUtf8("Değişiklik"), QString::fromUtf8("Gerekçe")});
  table_->verticalHeader()->hide();
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setTabKeyNavigation(false);
  table_->horizontalHeader()->setStretchLastSection(true);
  detail_ = new QPlainTextEdit(this);
  detail_->setObjectName("detail");
  detail_->setReadOnly(true);
  detail_->setTabChangesFocus(true);
  detail_->setMaximumHeight(detail_->fontMetrics().lineSpacing() * 6);
  connect(table_, &QTableWidget::currentCellChanged, this, [this] { show_detail(); });
  chain_ = new QLabel(this);
  chain_->setObjectName("chain");
  chain_->setWordWrap(true);
  auto* cikis = new QPushButton(QString::fromUtf8("ÇIKIŞ"), this);
  cikis->setObjectName("cikis");
  connect(cikis, &QPushButton::clicked, this, &QDialog::accept);
  connect(filter_, &QLineEdit::textChanged, this, [this](const QString& t) { show_number(t); });

  auto* form = new QFormLayout;
  form->addRow(new QLabel(QString::fromUtf8("Öğrenci No :"), this), filter_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(table_, 1);
  layout->addWidget(detail_);
  layout->addWidget(chain_);
  layout->addWidget(cikis, 0, Qt::AlignRight);
  fit_to_screen(this, QSize(900, 560));
  show_number({});
}

void ChangeHistoryWindow::show_number(const QString& number) {
  lookup::ChangeHistory h;
  if (const Status s = lookup::load_change_history(p_.SONUC, number.toStdString(), h); !s) {
    table_->setRowCount(0);
    chain_->setText(QString::fromStdString(with_file(s)));
    return;
  }
  table_->setRowCount(static_cast<int>(h.rows.size()));
  for (std::size_t i = 0; i < h.rows.size(); ++i) {
    const lookup::HistoryRow& r = h.rows[i];
    const int row = static_cast<int>(i);
    auto* no = new QTableWidgetItem(QString::number(r.seq));
    no->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    table_->setItem(row, kNo, no);
    int col = kTime;
    for (const std::string* t : {&r.time, &r.kind, &r.number, &r.who, &r.content, &r.reason}) {
      auto* item = new QTableWidgetItem(QString::fromStdString(*t));
      if (col == kTime) item->setToolTip(QString::fromStdString(r.stamp));  // with its offset from UTC
      if (col == kChange || col == kReason) item->setToolTip(item->text());
      table_->setItem(row, col++, item);
    }
  }
  table_->resizeColumnsToContents();
  const int change_width = table_->fontMetrics().horizontalAdvance(QString(kChangeWidth, QChar('n')));
  if (table_->columnWidth(kChange) > change_width) table_->setColumnWidth(kChange, change_width);
  if (table_->rowCount() > 0) table_->setCurrentCell(0, kNo);
  show_detail();
  chain_->setText(QString::fromStdString(h.chain));
  QFont f = chain_->font();
  f.setBold(!h.sound);
  chain_->setFont(f);
}

void ChangeHistoryWindow::show_detail() {
  const int row = table_->currentRow();
  if (row < 0 || !table_->item(row, kChange)) {
    detail_->clear();
    return;
  }
  QString text = QString::fromUtf8("%1. kayıt, %2, %3: %4")
                     .arg(table_->item(row, kNo)->text(), table_->item(row, kTime)->text(),
                          table_->item(row, kKind)->text(), table_->item(row, kChange)->text());
  if (const QString reason = table_->item(row, kReason)->text(); !reason.isEmpty())
    text += QString::fromUtf8("\nGerekçe: ") + reason;
  detail_->setPlainText(text);
}

}  // namespace burs::qt
