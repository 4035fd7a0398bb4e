#include "gui/evaluation_window.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "database/connection_setting.h"
#include "evaluation/evaluation_run.h"
#include "gui/konque_model.h"
#include "gui/qt_frontend.h"

namespace burs::qt {

namespace {

// The list shows new rows at most this often during a run.
constexpr std::chrono::milliseconds kListSyncInterval{250};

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

// The window as the run sees it. The run sets about eighty texts per
// applicant; setting a label's text costs far more than keeping a string, so
// the texts are kept here and handed to the widgets only when their window
// is due to repaint (about 30 times a second), and the list is brought up to
// date a few times a second.
class RunWindow : public ui::Window {
 public:
  RunWindow(WidgetWindow& inner, KonQueModel& model) : inner_(inner), model_(model) {}
  void set_zone(int zone, std::string_view text) override {
    if (zone < 1 || zone > kZones) return;
    Slot& z = zones_[zone - 1];
    z.text.assign(text);
    z.dirty = true;
  }
  void set_progress(int value) override {
    progress_ = value;
    progress_dirty_ = true;
  }
  void set_field(std::string_view control, std::string_view text) override {
    for (auto& [name, slot] : fields_) {
      if (name == control) {
        slot.text.assign(text);
        slot.dirty = true;
        return;
      }
    }
    fields_.push_back({std::string(control), Slot{std::string(text), true}});
  }
  void redraw() override {
    if (!inner_.redraw_due()) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - last_sync_ >= kListSyncInterval) {
      last_sync_ = now;
      model_.sync();
    }
    flush();
    inner_.redraw();
  }
  void close() override { inner_.close(); }

  // Hands every text not yet shown to the widgets.
  void flush() {
    for (int i = 0; i < kZones; ++i) {
      if (zones_[i].dirty) inner_.set_zone(i + 1, zones_[i].text);
      zones_[i].dirty = false;
    }
    if (progress_dirty_) inner_.set_progress(progress_);
    progress_dirty_ = false;
    for (auto& [name, slot] : fields_) {
      if (slot.dirty) inner_.set_field(name, slot.text);
      slot.dirty = false;
    }
  }

 private:
  static constexpr int kZones = 3;
  struct Slot {
    std::string text;
    bool dirty = false;
  };
  WidgetWindow& inner_;
  KonQueModel& model_;
  Slot zones_[kZones];
  int progress_ = 0;
  bool progress_dirty_ = false;
  std::vector<std::pair<std::string, Slot>> fields_;
  std::chrono::steady_clock::time_point last_sync_{};
};

// The prompts, shown over a window whose texts are up to date.
class RunPrompts : public ui::Prompts {
 public:
  RunPrompts(RunWindow& window, ui::Prompts& inner) : window_(window), inner_(inner) {}
  void message(std::string_view text) override {
    window_.flush();
    inner_.message(text);
  }
  ui::StopAnswer stop(std::string_view text) override {
    window_.flush();
    return inner_.stop(text);
  }

 private:
  RunWindow& window_;
  ui::Prompts& inner_;
};

}  // namespace

EvaluationWindow::EvaluationWindow(Program& p, QtFrontend& frontend, std::string connection, QWidget* parent)
    : QDialog(parent), p_(p), frontend_(frontend), connection_(std::move(connection)) {
  setObjectName("evaluation_window");
  setWindowTitle("DEGERLENDIRME");
  setSizeGripEnabled(true);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 2);

  model_ = new KonQueModel(p_.KONQUE, this);
  list_ = new QTableView(this);
  list_->setObjectName("list");
  list_->setHorizontalHeader(new ListHeader(list_));
  list_->setModel(model_);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setWordWrap(false);
  list_->setTextElideMode(Qt::ElideNone);
  list_->setShowGrid(true);
  list_->verticalHeader()->hide();
  list_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  list_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
  list_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  list_->horizontalHeader()->setHighlightSections(false);
  list_->setStyleSheet(QString("QTableView::item { padding-left: %1px; }").arg(dialog_units(this, 2)));
  const auto cols = KonQueModel::columns();
  // Each column starts at its width, widened where that would cut its
  // header or the field (the number and the names); the user resizes them.
  const int pad = 2 * dialog_units(this, 2) + 4;
  for (int i = 0; i < static_cast<int>(cols.size()); ++i) {
    const Field& f = KONQUE_ENTRY::layout().field(cols[i].field);
    const int header = fontMetrics().horizontalAdvance(QString::fromUtf8(cols[i].header)) + pad;
    const int content = fontMetrics().horizontalAdvance(QString(std::min(f.width, 13), QChar('N'))) + pad;
    list_->setColumnWidth(i, std::max({dialog_units(this, cols[i].width), header, content}));
  }
  layout->addWidget(list_, 1);

  auto* count_row = new QHBoxLayout;
  auto* prompt = new QLabel(QString::fromUtf8("Başvuru Sayısı :"), this);
  prompt->setObjectName("count_prompt");
  count_ = new QLabel("0", this);
  count_->setObjectName("count");
  count_->setMinimumWidth(fontMetrics().horizontalAdvance("0000000") + 6);
  count_->setFrameShape(QFrame::Panel);
  count_->setFrameShadow(QFrame::Sunken);
  count_->setTextFormat(Qt::PlainText);
  prompt->setBuddy(count_);
  progress_ = new QProgressBar(this);
  progress_->setObjectName("progress");
  progress_->setRange(0, 100);
  progress_->setValue(0);
  progress_->setTextVisible(false);
  count_row->addWidget(prompt);
  count_row->addWidget(count_);
  count_row->addSpacing(12);
  count_row->addWidget(progress_, 1);
  layout->addLayout(count_row);

  layout->addWidget(make_status_bar(this, 3, zones_));
  resize(1100, 560);
}

EvaluationWindow::~EvaluationWindow() = default;

void EvaluationWindow::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (started_) return;
  started_ = true;
  // The run starts once the window is on the screen.
  QTimer::singleShot(0, this, [this] { run(); });
}

void EvaluationWindow::run() {
  running_ = true;
  QWidget* prompt_parent = frontend_.parent();
  frontend_.set_parent(this);
  {
    WidgetWindow widgets(this, zones_, progress_);
    widgets.add_field("count", count_);
    RunWindow window(widgets, *model_);
    RunPrompts prompts(window, frontend_);
    evaluation::EvaluationRun evaluation(p_, window, prompts, connection_);
    evaluation.opened();
    window.flush();
  }
  frontend_.set_parent(prompt_parent);
  model_->refresh();
  running_ = false;
  finished_ = true;
  emit run_finished();
  // The user ended the program at a stop prompt: the frame ends it.
  if (p_.end_requested) done(QDialog::Rejected);
}

void EvaluationWindow::closeEvent(QCloseEvent* e) {
  if (running_) {
    e->ignore();
    return;
  }
  QDialog::closeEvent(e);
}

void EvaluationWindow::reject() {
  if (!running_) QDialog::reject();
}

void open_evaluation_window(Program& p, QtFrontend& frontend, QWidget* parent) {
  EvaluationWindow window(p, frontend, database::read_connection_setting(p.registry_file), parent);
  window.exec();
}

}  // namespace burs::qt
