#include "gui/change_history_window.h"

#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QVBoxLayout>

#include "lookup/change_history.h"

namespace burs::qt {

ChangeHistoryWindow::ChangeHistoryWindow(Program& p, QtFrontend& ui, QWidget* parent)
    : QDialog(parent), p_(p), ui_(ui) {
  setObjectName("change_history");
  setWindowTitle(QString::fromUtf8("DEĞİŞİKLİK GEÇMİŞİ"));
  filter_ = new QLineEdit(this);
  filter_->setObjectName("number");
  filter_->setMaxLength(11);
  filter_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,11}"), filter_));
  table_ = new QTableWidget(0, 6, this);
  table_->setObjectName("entries");
  table_->setHorizontalHeaderLabels({QString::fromUtf8("Zaman"), QString::fromUtf8("İşlem"),
                                     QString::fromUtf8("Öğrenci No"), QString::fromUtf8("Kim"),
                                     QString::fromUtf8("Değişiklik"), QString::fromUtf8("Gerekçe")});
  table_->verticalHeader()->hide();
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setTabKeyNavigation(false);
  table_->horizontalHeader()->setStretchLastSection(true);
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
  layout->addWidget(chain_);
  layout->addWidget(cikis, 0, Qt::AlignRight);
  resize(900, 500);
  show_number({});
}

void ChangeHistoryWindow::show_number(const QString& number) {
  lookup::ChangeHistory h;
  if (const Status s = lookup::load_change_history(p_, number.toStdString(), h); !s) {
    table_->setRowCount(0);
    chain_->setText(QString::fromStdString(with_file(s)));
    return;
  }
  table_->setRowCount(static_cast<int>(h.rows.size()));
  for (std::size_t i = 0; i < h.rows.size(); ++i) {
    const lookup::HistoryRow& r = h.rows[i];
    int col = 0;
    for (const std::string* t : {&r.time, &r.kind, &r.number, &r.who, &r.content, &r.reason})
      table_->setItem(static_cast<int>(i), col++, new QTableWidgetItem(QString::fromStdString(*t)));
  }
  table_->resizeColumnsToContents();
  chain_->setText(QString::fromStdString(h.chain));
  QFont f = chain_->font();
  f.setBold(!h.sound);
  chain_->setFont(f);
}

}  // namespace burs::qt
