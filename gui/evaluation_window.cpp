#include "gui/evaluation_window.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/result_file_opener.h"
#include "database/connection_setting.h"
#include "evaluation/evaluation_run.h"
#include "gui/konque_model.h"
#include "gui/list_view.h"
#include "gui/qt_frontend.h"
#include "gui/qt_text.h"
#include "gui/screen_fit.h"

namespace burs::qt {

namespace {

// The list takes new rows at most this often during a run while they come
// into its view, and once a second when they fall below it: then only its
// scroll bar changes, but each insertion repaints the whole view.
constexpr std::chrono::milliseconds kListSyncInterval{250};
constexpr std::chrono::milliseconds kListSyncBelowView{1000};

// Dialog units to pixels: a horizontal unit is a quarter of the font's
// average character width.
int dialog_units(const QWidget* w, int units) { return (w->fontMetrics().averageCharWidth() * units + 3) / 4; }

// Column headers two units in from the left edge, except those marked to
// start at the edge.
class ListHeader : public QHeaderView {
 public:
  explicit ListHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

 protected:
  void paintSection(QPainter* painter, const QRect& rect, int logical) const override {
    if (!rect.isValid()) return;
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.rect = rect;
    opt.section = logical;
    opt.text.clear();
    style()->drawControl(QStyle::CE_Header, &opt, painter, this);
    const auto cols = KonQueModel::columns();
    const bool at_edge = logical >= 0 && logical < static_cast<int>(cols.size()) && cols[logical].header_at_edge;
    const int indent = at_edge ? 1 : dialog_units(this, 2);
    const QString text = model()->headerData(logical, Qt::Horizontal).toString();
    painter->save();
    painter->setClipRect(rect);
    painter->drawText(rect.adjusted(indent, 0, -1, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
    painter->restore();
  }
};

// The window as the run sees it: the widgets' window, and the list brought up
// to date a few times a second when a repaint is due.
class RunWindow : public ui::Window {
 public:
  RunWindow(WidgetWindow& inner, KonQueModel& model, const QTableView& list)
      : inner_(inner), model_(model), list_(list) {}
  void set_zone(int zone, std::string_view text) override { inner_.set_zone(zone, text); }
  void set_progress(int value) override { inner_.set_progress(value); }
  void set_field(std::string_view control, std::string_view text) override { inner_.set_field(control, text); }
  void redraw() override {
    if (!inner_.redraw_due()) return;
    const auto now = std::chrono::steady_clock::now();
    // A row at the bottom of the view: the view is full, new rows go below.
    const bool below_view = list_.rowAt(list_.viewport()->height() - 1) >= 0;
    if (now - last_sync_ >= (below_view ? kListSyncBelowView : kListSyncInterval)) {
      last_sync_ = now;
      model_.sync();
    }
    inner_.redraw();
  }
  void close() override { inner_.close(); }

 private:
  WidgetWindow& inner_;
  KonQueModel& model_;
  const QTableView& list_;
  std::chrono::steady_clock::time_point last_sync_{};
};

}  // namespace

EvaluationWindow::EvaluationWindow(Program& p, QtFrontend& frontend, std::string connection, QWidget* parent)
    : RunOnShowDialog(frontend, {"evaluation_window", "DEGERLENDIRME", "progress", 100, 3}, parent),
      p_(p),
      connection_(std::move(connection)) {
  setSizeGripEnabled(true);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 2);

  model_ = new KonQueModel(p_.KONQUE, this);
  list_ = new ListView(this);
  list_->setHorizontalHeader(new ListHeader(list_));
  // A column the user narrows shows that it cuts its texts.
  setup_list_view(list_, model_, {.grid = true, .elide = Qt::ElideRight});
  list_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  list_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  list_->setStyleSheet(QString("QTableView::item { padding-left: %1px; }").arg(dialog_units(this, 2)));
  const auto cols = KonQueModel::columns();
  // Each column starts at its width, widened where that would cut its
  // header or the field (the number and the names); the user resizes them.
  const int pad = 2 * dialog_units(this, 2) + 4;
  for (int i = 0; i < static_cast<int>(cols.size()); ++i) {
    const Field& f = KONQUE_ENTRY::layout().field(cols[i].field);
    const int header = fontMetrics().horizontalAdvance(QString::fromUtf8(cols[i].header)) + pad;
    // Every field in full: a name of 20 letters is not cut, whatever they are.
    const std::string_view field = f.name;
    const bool name = field == "OGRADI" || field == "OGRSOY";
    const int content =
        (name ? full_text_width(fontMetrics(), f.width) : fontMetrics().horizontalAdvance(QString(f.width, 'N'))) + pad;
    list_->setColumnWidth(i, std::max({dialog_units(this, cols[i].width), header, content}));
  }
  layout->addWidget(list_, 1);

  passed_over_caption_ = new QLabel(this);
  passed_over_caption_->setObjectName("passed_over_caption");
  passed_over_ = new QTableWidget(0, 3, this);
  passed_over_->setObjectName("passed_over");
  passed_over_->setHorizontalHeaderLabels(
      {QString::fromUtf8("Öğrenci No"), QString::fromUtf8("Adı Soyadı"), QString::fromUtf8("Durum")});
  passed_over_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  passed_over_->setSelectionBehavior(QAbstractItemView::SelectRows);
  passed_over_->verticalHeader()->hide();
  passed_over_->verticalHeader()->setDefaultSectionSize(list_->verticalHeader()->defaultSectionSize());
  passed_over_->horizontalHeader()->setStretchLastSection(true);
  passed_over_->setTabKeyNavigation(false);
  passed_over_caption_->setBuddy(passed_over_);
  passed_over_caption_->hide();
  passed_over_->hide();
  layout->addWidget(passed_over_caption_);
  layout->addWidget(passed_over_);

  auto* count_row = new QHBoxLayout;
  auto* prompt = new QLabel(QString::fromUtf8("Başvuru Sayısı :"), this);
  prompt->setObjectName("count_prompt");
  auto* count = new QLabel("0", this);
  count->setObjectName("count");
  count->setMinimumWidth(fontMetrics().horizontalAdvance("0000000") + 6);
  count->setFrameShape(QFrame::Panel);
  count->setFrameShadow(QFrame::Sunken);
  count->setTextFormat(Qt::PlainText);
  prompt->setBuddy(count);
  window().add_field("count", count);
  count_row->addWidget(prompt);
  count_row->addWidget(count);
  count_row->addSpacing(12);
  count_row->addWidget(progress(), 1);
  layout->addLayout(count_row);

  layout->addWidget(status_bar());
  // Within the screen: the list scrolls sideways where it is narrower.
  resize(1100, 560);
}

EvaluationWindow::~EvaluationWindow() = default;

void EvaluationWindow::opened() {
  std::vector<evaluation::PassedOver> passed_over;
  {
    RunWindow throttled(window(), *model_, *list_);
    evaluation::EvaluationRun evaluation(p_, throttled, frontend(), std::move(connection_));
    evaluation.opened();
    passed_over = evaluation.passed_over();
  }
  model_->refresh();
  show_passed_over(passed_over);
}

void EvaluationWindow::show_passed_over(const std::vector<evaluation::PassedOver>& passed_over) {
  passed_over_->setRowCount(static_cast<int>(passed_over.size()));
  for (int row = 0; row < passed_over_->rowCount(); ++row) {
    const evaluation::PassedOver& o = passed_over[static_cast<std::size_t>(row)];
    // A number as read shows in quotes, so that an empty one or blanks in it show too.
    const std::string number = o.why == evaluation::PassedOver::Why::InvalidNumber ? "\"" + o.number + "\"" : o.number;
    const std::string cells[] = {number, o.name, evaluation::passed_over_text(o)};
    for (int c = 0; c < 3; ++c) {
      auto* item = new QTableWidgetItem(to_qstring(cells[c]));
      if (c == 2) item->setToolTip(item->text());
      passed_over_->setItem(row, c, item);
    }
  }
  const bool any = !passed_over.empty();
  if (any) {
    passed_over_caption_->setText(QString::fromUtf8("Yanıtları değerlendirilmeyen başvurular: %1")
                                      .arg(static_cast<qlonglong>(passed_over.size())));
    passed_over_->resizeColumnsToContents();
    // A few rows in sight; the rest scroll.
    const int rows = std::min(passed_over_->rowCount(), 6);
    passed_over_->setFixedHeight(passed_over_->horizontalHeader()->height() + 2 * passed_over_->frameWidth() +
                                 rows * passed_over_->verticalHeader()->defaultSectionSize());
  }
  passed_over_caption_->setVisible(any);
  passed_over_->setVisible(any);
}

void EvaluationWindow::opening_finished() {
  emit run_finished();
  // The user ended the program at a stop prompt: the frame ends it.
  if (p_.end_requested) done(QDialog::Rejected);
}

void open_evaluation_window(Program& p, QtFrontend& frontend, QWidget* parent) {
  // Said once, before the applicant table is read: every result would fail.
  if (const std::string problem = result_file_problem(p); !problem.empty()) {
    frontend.message(problem + " Değerlendirme yapılmadı.");
    return;
  }
  std::string connection = database::read_connection_setting(p.registry_file);
  if (connection.empty() && !database::connection_setting_exists(p.registry_file)) {
    frontend.message(database::missing_connection_setting_text(p.registry_file));
    return;
  }
  EvaluationWindow window(p, frontend, std::move(connection), parent);
  window.exec();
}

}  // namespace burs::qt
