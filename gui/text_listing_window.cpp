#include "gui/text_listing_window.h"
#include "gui/screen_fit.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include "gui/list_view.h"
#include "gui/qt_frontend.h"
#include "gui/qt_text.h"

namespace burs::qt {

FileNameBox::FileNameBox(QWidget* parent) : QComboBox(parent) {}

void FileNameBox::showPopup() {
  emit about_to_drop_down();
  QComboBox::showPopup();
}

TextListingWindow::TextListingWindow(Program& p, QtFrontend& frontend, QWidget* parent)
    : QDialog(parent), p_(p), frontend_(frontend), prompt_parent_(frontend, this) {
  setObjectName("text_listing_window");
  setWindowTitle(QString::fromUtf8("İSİM DOKUM"));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 2);

  auto* name_row = new QHBoxLayout;
  auto* prompt = new QLabel(QString::fromUtf8("DOSYA ADI     :"), this);
  prompt->setObjectName("file_name_prompt");
  file_name_ = new FileNameBox(this);
  file_name_->setObjectName("file_name");
  file_name_->setEditable(true);
  file_name_->setInsertPolicy(QComboBox::NoInsert);
  file_name_->setMinimumContentsLength(13);
  file_name_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  names_ = new QStandardItemModel(0, 1, this);
  names_->setHorizontalHeaderLabels({QString::fromUtf8("DOSYA ADI")});
  names_->horizontalHeaderItem(0)->setTextAlignment(Qt::AlignCenter);
  auto* list = new ListView(this);
  list->setObjectName("file_list");
  list->verticalHeader()->hide();
  list->horizontalHeader()->setStretchLastSection(true);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setShowGrid(false);
  list->setMinimumWidth(list->fontMetrics().horizontalAdvance(QString(16, QChar('M'))));
  file_name_->setModel(names_);
  file_name_->setView(list);
  file_name_->setCurrentIndex(-1);
  prompt->setBuddy(file_name_);
  name_row->addWidget(prompt);
  name_row->addWidget(file_name_, 1);
  layout->addLayout(name_row);

  auto* buttons = new QHBoxLayout;
  ok_ = new QPushButton(" &OK ", this);
  ok_->setObjectName("ok");
  iptal_ = new QPushButton(" &IPTAL ", this);
  iptal_->setObjectName("iptal");
  yeni_ = new QPushButton(" &YENI ", this);
  yeni_->setObjectName("yeni");
  for (QPushButton* b : {ok_, iptal_, yeni_}) {
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  layout->addLayout(buttons);
  layout->addWidget(make_status_bar(this, 3, zones_));
  setMinimumWidth(420);
  fit_to_screen(this);

  window_ = std::make_unique<WidgetWindow>(this, zones_, nullptr);
  logic_ = std::make_unique<outputs::TextListing>(p_, *window_, frontend_, this);

  // What a handler set shows as soon as it returns.
  WidgetWindow& w = *window_;
  connect(file_name_, &FileNameBox::about_to_drop_down, this, shown_after(w, [this] { fill_list(); }));
  connect(file_name_, &QComboBox::activated, this, shown_after(w, [this] { accept_name(); }));
  connect(file_name_->lineEdit(), &QLineEdit::editingFinished, this, shown_after(w, [this] { accept_name(); }));
  connect(ok_, &QPushButton::clicked, this, shown_after(w, [this] { ok(); }));
  connect(iptal_, &QPushButton::clicked, this, shown_after(w, [this] { logic_->iptal(); }));
  connect(yeni_, &QPushButton::clicked, this, shown_after(w, [this] { logic_->yeni(); }));
}

// The name's entry signals the end of its editing when it loses the focus,
// which it does when the dialog is hidden as it goes.
TextListingWindow::~TextListingWindow() { disconnect_children(this); }

void TextListingWindow::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  fill_list();
  window_->flush();
  file_name_->setFocus();
}

void TextListingWindow::fill_list() {
  // Keeps what the user has typed while the list is filled anew.
  const QString typed = file_name_->currentText();
  const auto& names = logic_->refresh_list();
  names_->removeRows(0, names_->rowCount());
  for (const std::string& n : names) names_->appendRow(new QStandardItem(to_qstring(n)));
  file_name_->setEditText(typed);
}

void TextListingWindow::accept_name() {
  const QByteArray name = file_name_->currentText().toUtf8();
  if (logic_->name() == std::string_view(name.constData(), static_cast<std::size_t>(name.size()))) return;
  logic_->accept_name(name.toStdString());
}

void TextListingWindow::ok() {
  if (running_) return;
  // No name given is a slip the user mends in the window: a message box, not
  // the prompt that offers to end the program.
  if (file_name_->currentText().trimmed().isEmpty()) {
    frontend_.message(kNoFileNameText);
    focus(Control::FileName);
    return;
  }
  running_ = true;
  accept_name();
  logic_->ok();
  running_ = false;
  // The user ended the program at a stop prompt: the frame ends it.
  if (p_.end_requested) done(QDialog::Rejected);
}

void TextListingWindow::focus(Control control) {
  switch (control) {
    case Control::FileName:
      file_name_->setFocus();
      file_name_->lineEdit()->selectAll();
      break;
    case Control::Ok:
      ok_->setFocus();
      break;
    case Control::Iptal:
      iptal_->setFocus();
      break;
    case Control::Yeni:
      yeni_->setFocus();
      break;
  }
}

void open_text_listing_window(Program& p, QtFrontend& frontend, QWidget* parent) {
  TextListingWindow window(p, frontend, parent);
  window.exec();
}

}  // namespace burs::qt
