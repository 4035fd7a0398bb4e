#include "gui/search_form_dialog.h"
#include "gui/screen_fit.h"

#include <algorithm>
#include <utility>

#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

#include "gui/list_view.h"
#include "gui/qt_frontend.h"

namespace burs::qt {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

// A picture of `digits` digits with leading zeros; an empty entry stays empty
// until the form is accepted.
QString with_zeros(const QString& text, int digits) {
  if (text.isEmpty()) return text;
  return text.rightJustified(digits, QLatin1Char('0'));
}

// An entry wide enough for `shown_chars` characters: digits, or, for a
// name, any letters.
QLineEdit* make_entry(QWidget* parent, const char* name, int max_length, int shown_chars, bool letters = false) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  edit->setMaxLength(max_length);
  const QFontMetrics fm(edit->font());
  const int text = letters ? full_text_width(fm, shown_chars) : fm.horizontalAdvance(QString(shown_chars, '0'));
  edit->setMinimumWidth(text + fm.averageCharWidth() * 2 + 12);
  return edit;
}

}  // namespace

SearchFormDialog::SearchFormDialog(lookup::FormAction action, const lookup::FormEntries& entries,
                                   lookup::FormCheck check, QWidget* parent)
    : QDialog(parent), action_(action), check_(std::move(check)) {
  setObjectName("search_form");
  const bool deletes = action == lookup::FormAction::Delete;
  // The caption names what "KABUL" does.
  const char* what = action == lookup::FormAction::Insert    ? ": EKLE — yeni sonuç"
                     : action == lookup::FormAction::Correct ? ": DÜZELT — sonuç değişecek"
                                                             : ": SİL — kayıt silinecek";
  setWindowTitle(QString::fromUtf8("ÖĞRENCİ SONUC LİSTESİ EKRANI") + QString::fromUtf8(what));
  setModal(true);

  number_ = make_entry(this, "number", 11, 11);
  number_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,11}"), number_));
  score_ = make_entry(this, "score", 4, 4);
  score_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,4}"), score_));
  // The list shows 15 characters of a first name, the file holds 20: the
  // entry takes and shows all 20 so that a correction never cuts a stored
  // name.
  first_name_ = make_entry(this, "first_name", 20, 20, true);
  surname_ = make_entry(this, "surname", 20, 20, true);

  number_->setText(qs(entries.number));
  score_->setText(qs(entries.score));
  first_name_->setText(qs(entries.first_name));
  surname_->setText(qs(entries.surname));
  // A long name shows from its start, not its tail.
  for (QLineEdit* e : {number_, score_, first_name_, surname_}) e->setCursorPosition(0);

  for (QLineEdit* pictured : {number_, score_}) {
    pictured->setAlignment(Qt::AlignRight);
    pictured->installEventFilter(this);
  }
  connect(number_, &QLineEdit::editingFinished, this, [this] { number_->setText(with_zeros(number_->text(), 11)); });
  connect(score_, &QLineEdit::editingFinished, this, [this] { score_->setText(with_zeros(score_->text(), 4)); });

  if (deletes) {
    // The form only shows the result that "KABUL" deletes.
    for (QLineEdit* e : {number_, score_, first_name_, surname_}) e->setReadOnly(true);
  }

  auto* form = new QFormLayout;
  form->setLabelAlignment(Qt::AlignLeft);
  const auto label = [this](const char* text, const char* name, QLineEdit* buddy) {
    auto* l = new QLabel(QString::fromUtf8(text), this);
    l->setObjectName(name);
    l->setBuddy(buddy);
    return l;
  };
  form->addRow(label("Ögrenci No :", "number_label", number_), number_);
  form->addRow(label("Notu :", "score_label", score_), score_);
  form->addRow(label("Adı   :", "first_name_label", first_name_), first_name_);
  form->addRow(label("Soyadı :", "surname_label", surname_), surname_);
  for (QLineEdit* e : {number_, score_}) form->setAlignment(e, Qt::AlignLeft);
  if (action != lookup::FormAction::Insert) {
    // Longer than the journal takes, so that a pasted text is not cut
    // without a word: "KABUL" says that it is too long.
    reason_ = make_entry(this, "reason", 32767, 30, true);
    reason_->setText(qs(entries.reason));
    form->addRow(label("Gerekçe :", "reason_label", reason_), reason_);
  }

  auto* kabul = new QPushButton(QString::fromUtf8("&KABUL"), this);
  kabul->setObjectName("kabul");
  auto* iptal = new QPushButton(QString::fromUtf8("İPTAL"), this);
  iptal->setObjectName("iptal");
  iptal->setAutoDefault(false);
  if (deletes) {
    // No default button: Enter in "Gerekçe" deletes nothing (keyPressEvent
    // gives Enter to a focused button only).
    kabul->setAutoDefault(false);
  } else {
    kabul->setDefault(true);
  }
  connect(kabul, &QPushButton::clicked, this, &SearchFormDialog::accept);
  connect(iptal, &QPushButton::clicked, this, &SearchFormDialog::reject);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(kabul);
  buttons->addWidget(iptal);

  auto* layout = new QVBoxLayout(this);
  if (deletes) {
    auto* warning = new QLabel(QString::fromUtf8("KABUL bu sonucu sonuç dosyasından siler."), this);
    warning->setObjectName("delete_warning");
    QFont bold = warning->font();
    bold.setBold(true);
    warning->setFont(bold);
    layout->addWidget(warning);
  }
  layout->addLayout(form);
  layout->addLayout(buttons);
  // Never narrower than the caption, which the window manager would cut.
  setFixedSize(std::max(sizeHint().width(), caption_width(this)), sizeHint().height());
  fit_to_screen(this);

  // The focus starts where typing changes nothing but what is meant: the
  // reason of a deletion, the score of a correction (what an objection or a
  // decision of the office changes; the names come from the applicant table),
  // the number of a new result.
  if (deletes) {
    reason_->setFocus();
  } else if (action == lookup::FormAction::Correct) {
    score_->setFocus();
  } else {
    number_->setFocus();
  }
}

SearchFormDialog::~SearchFormDialog() { disconnect_children(this); }

lookup::FormEntries SearchFormDialog::entries() const {
  lookup::FormEntries e;
  e.number = with_zeros(number_->text().isEmpty() ? QString("0") : number_->text(), 11).toStdString();
  e.score = with_zeros(score_->text().isEmpty() ? QString("0") : score_->text(), 4).toStdString();
  e.first_name = first_name_->text().toStdString();
  e.surname = surname_->text().toStdString();
  if (reason_) e.reason = reason_->text().trimmed().toStdString();
  return e;
}

void SearchFormDialog::accept() {
  number_->setText(QString::fromStdString(entries().number));
  score_->setText(QString::fromStdString(entries().score));
  // Refused entries keep the form open, as the user left it.
  if (check_ && !check_(entries())) return;
  QDialog::accept();
}

void SearchFormDialog::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (enter) {
    // Enter on a button is that button ("İPTAL" never stores); in an entry
    // it is "KABUL", except in a deletion, where it ends here.
    if (auto* button = qobject_cast<QPushButton*>(focusWidget())) {
      button->click();
      event->accept();
      return;
    }
    if (action_ == lookup::FormAction::Delete) {
      event->accept();
      return;
    }
  }
  QDialog::keyPressEvent(event);
}

bool SearchFormDialog::eventFilter(QObject* watched, QEvent* event) {
  // A pictured entry is full of digits: entering it selects them, so that
  // typing replaces the number.
  if (event->type() == QEvent::FocusIn) {
    if (auto* edit = qobject_cast<QLineEdit*>(watched)) QTimer::singleShot(0, edit, &QLineEdit::selectAll);
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace burs::qt
