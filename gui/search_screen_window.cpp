#include "gui/search_screen_window.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

#include "app/result_file_opener.h"
#include "evaluation/score_receipt.h"
#include "gui/change_history_window.h"
#include "gui/list_view.h"
#include "gui/qt_frontend.h"
#include "gui/receipt_window.h"
#include "gui/result_queue_model.h"
#include "gui/screen_fit.h"
#include "gui/search_form_dialog.h"

namespace burs::qt {

namespace {

using lookup::SortColumn;

struct SortButtonDef {
  const char* name;
  const char* tip;
  bool descending;
  Qt::Key key;  // with Alt; no other control of the window has a key with Alt
};

constexpr SortButtonDef kSortButtons[5] = {
    {"sort_number", "Numaraya göre sırala", false, Qt::Key_N},
    {"sort_first_name", "Ada göre sırala", false, Qt::Key_A},
    {"sort_surname", "Soyada göre sırala", false, Qt::Key_S},
    {"sort_score", "Nota göre sırala (en yüksek önce)", true, Qt::Key_T},
    {"sort_unit", "Okula göre sırala", false, Qt::Key_O},
};

// Bars of growing (or, best first, shrinking) length beside an arrow down.
QIcon sort_icon(bool descending, const QPalette& palette) {
  QPixmap pix(16, 16);
  pix.fill(Qt::transparent);
  QPainter painter(&pix);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor ink = palette.color(QPalette::ButtonText);
  painter.setPen(Qt::NoPen);
  painter.setBrush(ink);
  for (int i = 0; i < 4; ++i) {
    const int length = descending ? 9 - 2 * i : 3 + 2 * i;
    painter.drawRect(QRectF(7, 2 + 3.4 * i, length, 2));
  }
  QPen pen(ink, 1.6);
  pen.setCapStyle(Qt::RoundCap);
  painter.setPen(pen);
  painter.drawLine(QPointF(3.5, 2), QPointF(3.5, 13.5));
  painter.drawLine(QPointF(1, 11), QPointF(3.5, 14));
  painter.drawLine(QPointF(6, 11), QPointF(3.5, 14));
  return QIcon(pix);
}

QPushButton* make_button(QWidget* parent, const char* text, const char* name) {
  auto* b = new QPushButton(QString::fromUtf8(text), parent);
  b->setObjectName(name);
  b->setAutoDefault(false);
  return b;
}

}  // namespace

SearchScreenWindow::SearchScreenWindow(Program& p, QtFrontend& ui, QWidget* parent)
    : QDialog(parent), p_(p), ui_(ui), screen_(p, ui, *this), prompt_parent_(ui, this) {
  setObjectName("search_screen");
  setWindowTitle(QString::fromUtf8("ÖĞRENCİ SONUC LİSTESİ EKRANI"));
  setModal(true);
  setSizeGripEnabled(true);

  model_ = new ResultQueueModel(p_.SONUCQUE, this);
  list_ = new ListView(this);
  setup_list_view(list_, model_);
  list_->setAlternatingRowColors(true);
  list_->setTabKeyNavigation(false);
  list_->installEventFilter(this);

  QHeaderView* header = list_->horizontalHeader();
  header->setObjectName("list_header");
  header->setSectionsClickable(false);
  header->setStretchLastSection(true);
  header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  const QFontMetrics fm(list_->font());
  // Widths in dialog units, but never narrower than the header, nor than a
  // whole number or score.
  const char* const widest[ResultQueueModel::kColumns] = {"00000000000", "", "", "0000", ""};
  // The names whole, whatever their letters (the unit text, the last
  // column, takes the rest of the window).
  int columns_width = 0;
  for (int c = 0; c < ResultQueueModel::kColumns; ++c) {
    const int units = ResultQueueModel::width_units(c) * fm.averageCharWidth() / 4;
    const int header_text = fm.horizontalAdvance(model_->headerData(c, Qt::Horizontal).toString()) + 16;
    const bool name = c == 1 || c == 2;
    const int value_text = (name ? full_text_width(fm, ResultQueueModel::shown_chars(c))
                                 : fm.horizontalAdvance(QString::fromLatin1(widest[c]))) +
                           12;
    header->resizeSection(c, std::max({units, header_text, value_text}));
    columns_width += header->sectionSize(c);
  }

  sort_bar_ = new QWidget(this);
  sort_bar_->setObjectName("sort_bar");
  for (int c = 0; c < 5; ++c) {
    auto* b = new QPushButton(sort_bar_);
    const SortButtonDef& def = kSortButtons[c];
    b->setObjectName(def.name);
    // The buttons have pictures, no text to underline a letter of: the key
    // is in the tooltip. Tab reaches them and Space presses them.
    b->setShortcut(QKeySequence(Qt::ALT | def.key));
    b->setToolTip(
        QString::fromUtf8("%1 (%2)").arg(QString::fromUtf8(def.tip), b->shortcut().toString(QKeySequence::NativeText)));
    b->setIcon(sort_icon(def.descending, palette()));
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::StrongFocus);
    connect(b, &QPushButton::clicked, this, [this, c] { screen_.sort(static_cast<SortColumn>(c + 1)); });
    sort_buttons_[static_cast<std::size_t>(c)] = b;
  }
  sort_bar_->setFixedHeight(sort_buttons_[0]->sizeHint().height());

  auto* count_label = new QLabel(QString::fromUtf8("Kişi Sayısı :"), this);
  count_label->setObjectName("count_label");
  count_ = new QLabel(this);
  count_->setObjectName("count");
  count_->setMinimumWidth(fm.horizontalAdvance("00000") + 4);
  count_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  QPushButton* ekle = make_button(this, "EKLE", "ekle");
  QPushButton* sil = make_button(this, "SİL", "sil");
  QPushButton* duzelt = make_button(this, "DÜZELT", "duzelt");
  QPushButton* ayrinti = make_button(this, "AYRINTI", "ayrinti");
  ayrinti->setToolTip(QString::fromUtf8("Seçili öğrencinin puan ayrıntısı (F3)"));
  QPushButton* gecmis = make_button(this, "GEÇMİŞ", "gecmis");
  gecmis->setToolTip(QString::fromUtf8("Değişiklik geçmişi: sonuçlara yapılan her değişiklik"));
  QPushButton* cikis = make_button(this, "ÇIKIŞ", "cikis");
  connect(gecmis, &QPushButton::clicked, this, [this] {
    ChangeHistoryWindow window(p_, ui_, this);
    window.exec();
  });
  connect(ekle, &QPushButton::clicked, this, [this] { handle(screen_.insert()); });
  connect(sil, &QPushButton::clicked, this, [this] { handle(screen_.remove()); });
  connect(duzelt, &QPushButton::clicked, this, [this] { handle(screen_.correct()); });
  connect(ayrinti, &QPushButton::clicked, this, [this] { show_receipt(); });
  connect(new QShortcut(QKeySequence(Qt::Key_F3), this), &QShortcut::activated, this, [this] { show_receipt(); });
  connect(cikis, &QPushButton::clicked, this, &QDialog::accept);

  connect(list_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
    if (index.isValid()) handle(screen_.correct());
  });
  connect(header, &QHeaderView::sectionDoubleClicked, this,
          [this](int logical) { screen_.sort(static_cast<SortColumn>(logical + 1)); });
  connect(header, &QHeaderView::sectionResized, this, [this] { place_sort_buttons(); });
  connect(header, &QHeaderView::geometriesChanged, this, [this] { place_sort_buttons(); });
  connect(list_->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { place_sort_buttons(); });
  // However the window closes, the list is emptied.
  connect(this, &QDialog::finished, this, [this] { screen_.closed(); });

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(count_label);
  bottom->addWidget(count_);
  bottom->addStretch();
  for (QPushButton* b : {ekle, sil, duzelt, ayrinti, gecmis, cikis}) bottom->addWidget(b);
  // Tab goes from the sort buttons, left to right as the columns, to the
  // list and on to the buttons under it.
  QWidget* previous = nullptr;
  for (QWidget* w :
       std::initializer_list<QWidget*>{sort_buttons_[0], sort_buttons_[1], sort_buttons_[2], sort_buttons_[3],
                                       sort_buttons_[4], list_, ekle, sil, duzelt, ayrinti, gecmis, cikis}) {
    if (previous) setTabOrder(previous, w);
    previous = w;
  }

  // A list that is empty, or cannot be changed, because of the result file
  // says so above it.
  auto* problem = new QLabel(to_qstring(result_file_problem(p_)), this);
  problem->setObjectName("result_file_problem");
  problem->setWordWrap(true);
  problem->setTextFormat(Qt::PlainText);
  problem->setFrameShape(QFrame::StyledPanel);
  problem->setContentsMargins(6, 4, 6, 4);
  QFont bold = problem->font();
  bold.setBold(true);
  problem->setFont(bold);
  problem->setVisible(!problem->text().isEmpty());

  auto* layout = new QVBoxLayout(this);
  layout->setSpacing(2);
  layout->addWidget(problem);
  layout->addWidget(sort_bar_);
  layout->addWidget(list_, 1);
  layout->addSpacing(4);
  layout->addLayout(bottom);

  show_count(0);
  // Room for the columns and some of the unit text, within the screen.
  int width = std::max({760, columns_width + fm.averageCharWidth() * 30 + 40, caption_width(this)});
  fit_to_screen(this, QSize(width, 520));
}

SearchScreenWindow::~SearchScreenWindow() {
  // The list's header places the sort buttons when its geometry changes,
  // which it still does as the dialog's widgets go.
  list_->removeEventFilter(this);
  disconnect_children(this);
  screen_.closed();
}

bool SearchScreenWindow::start() {
  show();
  place_sort_buttons();
  if (screen_.opened()) return true;
  done(QDialog::Rejected);
  return false;
}

void SearchScreenWindow::handle(bool go_on) {
  if (!go_on) done(QDialog::Rejected);
}

void SearchScreenWindow::show_receipt() {
  const std::size_t row = selected();
  if (row < 1 || row > p_.SONUCQUE.count()) return;
  evaluation::Receipt receipt;
  const Status s = evaluation::look_up_receipt(p_.SONUC, p_.SONUCQUE.items()[row - 1].OGRNO.view(), receipt);
  if (!s) {
    ui_.message(with_file(s));
    return;
  }
  ReceiptWindow window(std::move(receipt), ui_, p_.workdir, this);
  window.exec();
}

void SearchScreenWindow::refresh() { model_->reload(); }

std::size_t SearchScreenWindow::selected() const {
  const QModelIndex current = list_->currentIndex();
  return current.isValid() ? static_cast<std::size_t>(current.row()) + 1 : 0;
}

void SearchScreenWindow::select(std::size_t row) {
  if (row < 1 || row > static_cast<std::size_t>(model_->rowCount())) return;
  const QModelIndex index = model_->index(static_cast<int>(row - 1), 0);
  list_->setCurrentIndex(index);
  list_->scrollTo(index);
  list_->setFocus();
}

void SearchScreenWindow::show_count(std::int64_t count) { count_->setText(QString::number(count)); }

bool SearchScreenWindow::run_form(lookup::FormAction action, lookup::FormEntries& entries,
                                  const lookup::FormCheck& check) {
  SearchFormDialog form(action, entries, check, this);
  // What "KABUL" asks or refuses opens over the form.
  PromptParent over_form(ui_, &form);
  if (form.exec() != QDialog::Accepted) return false;
  entries = form.entries();
  return true;
}

bool SearchScreenWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Insert) {
      handle(screen_.insert());
      return true;
    }
    if (key == Qt::Key_Delete) {
      handle(screen_.remove());
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void SearchScreenWindow::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  place_sort_buttons();
}

void SearchScreenWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  place_sort_buttons();
}

void SearchScreenWindow::place_sort_buttons() {
  // Each button stands over its column, following its width and the list's
  // horizontal scrolling.
  QHeaderView* header = list_->horizontalHeader();
  const int left = list_->x() - sort_bar_->x() + list_->viewport()->x();
  const int bar_width = sort_bar_->width();
  for (int c = 0; c < 5; ++c) {
    QPushButton* b = sort_buttons_[static_cast<std::size_t>(c)];
    int x = left + header->sectionViewportPosition(c);
    int w = header->sectionSize(c);
    if (c == 4) w = std::min(w, std::max(0, bar_width - x));
    b->setGeometry(x, 0, std::max(w, 0), sort_bar_->height());
    b->setVisible(x + w > 0 && x < bar_width);
  }
}

void run_search_screen(Program& p, QtFrontend& ui, QWidget* parent) {
  SearchScreenWindow window(p, ui, parent);
  if (window.start()) window.exec();
}

}  // namespace burs::qt
