#include "gui/report_dialog.h"

#include <algorithm>
#include <chrono>
#include <future>

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/frame_pictures.h"
#include "gui/list_view.h"
#include "gui/qt_frontend.h"
#include "sheets/workbook.h"

namespace burs::qt {

namespace {

// Builds go on to the listing's target through this one, which keeps the
// window's progress bar cycling through the whole build: every few hundred
// assignments while the sheet is filled, and while the target writes the
// file (most of a large build's time, inside the spreadsheet writer), which
// it does on a thread of its own while the window is redrawn.
class TickingTarget : public listings::BuildTarget, private sheets::Automation {
 public:
  TickingTarget(listings::BuildTarget& inner, ui::Window& window) : inner_(inner), window_(window) {}
  sheets::Automation& begin() override {
    sheet_ = &inner_.begin();
    count_ = 0;
    step();
    return *this;
  }
  listings::BuildResult finish(std::string_view file_stem) override {
    std::future<listings::BuildResult> written =
        std::async(std::launch::async, [this, file_stem] { return inner_.finish(file_stem); });
    while (written.wait_for(std::chrono::milliseconds(40)) != std::future_status::ready) step();
    return written.get();
  }

 private:
  void create_object(std::string_view class_name) override { sheet_->create_object(class_name); }
  void report_errors(int on) override { sheet_->report_errors(on); }
  void set(std::string_view path, const sheets::Value& value) override {
    sheet_->set(path, value);
    if (++count_ % 512 == 0) step();
  }
  // The bar one step on; the window is redrawn when a redraw is due (user
  // input waits until the build is done).
  void step() {
    tick_ = (tick_ + 1) % 60;
    window_.set_progress(tick_);
    window_.redraw();
  }

  listings::BuildTarget& inner_;
  ui::Window& window_;
  sheets::Automation* sheet_ = nullptr;
  std::int64_t count_ = 0;
  int tick_ = 0;
};

}  // namespace

QIcon spreadsheet_icon() {
  QPixmap pm(32, 32);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(30, 100, 50), 1.5));
  p.setBrush(Qt::white);
  p.drawRoundedRect(QRectF(3.5, 3.5, 25, 25), 2, 2);
  p.fillRect(QRectF(4, 4, 24, 6), QColor(33, 115, 70));
  p.setPen(QPen(QColor(120, 150, 130), 1));
  for (int x = 12; x <= 20; x += 8) p.drawLine(QPointF(x + 0.5, 10), QPointF(x + 0.5, 28));
  for (int y = 16; y <= 22; y += 6) p.drawLine(QPointF(4, y + 0.5), QPointF(28, y + 0.5));
  return QIcon(pm);
}

ReportDialog::ReportDialog(Program& p, QtFrontend& frontend, const listings::ListingFace& face,
                           const ListingMaker& make, listings::BuildTarget& target, QWidget* parent)
    : RunOnShowDialog(
          frontend, {"report_window", to_qstring(face.caption), face.progress_bar ? QString("PB") : QString(), 100, 1},
          parent) {
  excel_ = new QPushButton(this);
  excel_->setObjectName("BEXCEL");
  excel_->setIcon(spreadsheet_icon());
  excel_->setIconSize(QSize(32, 32));
  excel_->setToolTip("Excel");
  excel_->setAutoDefault(false);
  exit_ = new QPushButton(this);
  exit_->setObjectName("EXITREPORT");
  exit_->setIcon(exit_icon());
  exit_->setIconSize(QSize(32, 32));
  exit_->setToolTip(QString::fromUtf8("Çıkış"));
  exit_->setAutoDefault(false);
  olex_ = new QLabel(this);
  olex_->setObjectName("OLEX");
  olex_->setTextFormat(Qt::RichText);
  olex_->setToolTip(QString::fromUtf8("Son yazılan çalışma kitabı: açmak için tıklayın"));
  // Once it names a workbook, Tab reaches the link too, and Enter or Space
  // there opens the workbook again; the frame shows where the keyboard is.
  olex_->setFocusPolicy(Qt::NoFocus);
  olex_->setStyleSheet(
      "QLabel#OLEX { border: 1px solid transparent; } QLabel#OLEX:focus { border: 1px dotted "
      "palette(highlight); }");
  olex_->installEventFilter(this);
  not_opened_ = new QLabel(this);
  not_opened_->setObjectName("not_opened");
  not_opened_->setTextFormat(Qt::PlainText);
  not_opened_->setWordWrap(true);
  not_opened_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  not_opened_->hide();

  // The link has a line of its own under the bar and the buttons: a long
  // file name neither is cut nor narrows the bar.
  auto* row = new QHBoxLayout;
  if (progress()) {
    row->addWidget(progress(), 1);
  } else {
    row->addStretch(1);
  }
  row->addWidget(excel_);
  row->addWidget(exit_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 2);
  layout->addLayout(row);
  layout->addWidget(olex_);
  layout->addWidget(not_opened_);
  layout->addWidget(status_bar());
  // Wide enough for the caption and for the name of a second workbook of
  // the same second, the longest a build gives.
  const QString longest = to_qstring(face.file_stem) + " 0000-00-00 00-00-00 (00).xlsx";
  setMinimumWidth(std::max({460, caption_width(this), fontMetrics().horizontalAdvance(longest) + 40}));
  // Both buttons wait until the listing has loaded.
  excel_->setEnabled(false);
  exit_->setEnabled(false);

  ticking_ = std::make_unique<TickingTarget>(target, window());
  listing_ = make(p, window(), frontend, *ticking_);
  connect(excel_, &QPushButton::clicked, this, [this] { excel(); });
  connect(exit_, &QPushButton::clicked, this, [this] { exit_report(); });
  connect(olex_, &QLabel::linkActivated, this, [this](const QString& link) { open_workbook(link.toStdString()); });
}

ReportDialog::~ReportDialog() = default;

void ReportDialog::opened() { listing_->opened(); }

void ReportDialog::opening_finished() {
  excel_->setEnabled(true);
  exit_->setEnabled(true);
  // Both buttons were off while the listing loaded: the keyboard starts on
  // the Excel button.
  if (!focusWidget() || !focusWidget()->isEnabled()) excel_->setFocus(Qt::OtherFocusReason);
  follow_listing();
}

void ReportDialog::excel() {
  // The build takes seconds on a large file: the cursor says so, and the
  // progress bar cycles through the window's throttled redraw.
  if (running()) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The button is off while it builds; the focus comes back where it was, so
  // that a second key press builds again rather than reaching the next
  // button.
  QPointer<QWidget> focus = focusWidget();
  excel_->setEnabled(false);
  std::string written;
  // While it builds, the link's line says that a workbook is being written
  // rather than naming the one before as if it were current; a build that
  // writes none names that one again.
  const QString before = olex_->text();
  const std::string before_file = link_;
  const int before_builds = listing_->builds();
  show_link({});
  olex_->setText(QString::fromUtf8("Çalışma kitabı yazılıyor…"));
  run([this, &written, before_builds] {
    listing_->excel();
    const std::string& file = listing_->last_file();
    if (file.empty() || listing_->builds() == before_builds || !listing_->last_build().saved) return;
    // The desktop's opener takes only full paths.
    written = absolute_file_path(file);
  });
  if (!written.empty()) {
    show_link(written);
  } else {
    show_link(before_file);
    if (!before_file.empty()) olex_->setText(before);
  }
  excel_->setEnabled(true);
  if (focus) focus->setFocus();
  QApplication::restoreOverrideCursor();
  if (listing_->builds() > 0 && listing_->last_build().saved && !written.empty()) open_workbook(written);
  follow_listing();
}

void ReportDialog::show_link(const std::string& file) {
  link_ = file;
  if (file.empty()) {
    if (olex_->hasFocus()) excel_->setFocus(Qt::OtherFocusReason);
    olex_->setFocusPolicy(Qt::NoFocus);
    olex_->clear();
    return;
  }
  const QString path = QString::fromStdString(file);
  olex_->setText("<a href=\"" + path.toHtmlEscaped() + "\">" + QFileInfo(path).fileName().toHtmlEscaped() + "</a>");
  olex_->setToolTip(path);
  olex_->setFocusPolicy(Qt::StrongFocus);
}

bool ReportDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == olex_ && event->type() == QEvent::KeyPress && !link_.empty()) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == 0;
    if (plain && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space)) {
      open_workbook(link_);
      return true;
    }
  }
  return RunOnShowDialog::eventFilter(watched, event);
}

void ReportDialog::open_workbook(const std::string& file) {
  not_opened_->hide();
  open_written_file(frontend().open_file, file, not_opened_, [this](const QString& text) {
    not_opened_->setText(text);
    not_opened_->show();
    // The window grows by the note's lines rather than squeezing them.
    layout()->activate();
    resize(width(), std::max(height(), sizeHint().height()));
  });
}

void ReportDialog::keyPressEvent(QKeyEvent* e) {
  // Enter builds, wherever the focus is (a dialog's Enter would otherwise
  // look for a default button, and there is none).
  if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && (e->modifiers() & ~Qt::KeypadModifier) == 0) {
    if (excel_->isEnabled()) excel();
    return;
  }
  RunOnShowDialog::keyPressEvent(e);
}

void ReportDialog::reject() {
  if (running() || !finished()) return;
  exit_report();
}

void ReportDialog::exit_report() {
  if (running()) return;
  listing_->exit();
  follow_listing();
}

void ReportDialog::follow_listing() {
  if (listing_->closed()) done(QDialog::Accepted);
}

void ReportDialog::closeEvent(QCloseEvent* e) {
  if (running()) {
    e->ignore();
    return;
  }
  // Closed from outside: the listing's close event runs first.
  listing_->close_event();
  RunOnShowDialog::closeEvent(e);
}

std::unique_ptr<listings::BuildTarget> desktop_build_target() {
  // The working directory is the current one, named whole so that a file
  // that cannot be written there is said with its folder; the window opens
  // the file.
  return std::make_unique<listings::WorkbookTarget<sheets::Workbook>>(
      listings::WorkbookTarget<sheets::Workbook>::Options{writing_folder(""), "", {}, {}});
}

void open_report_window(Program& p, QtFrontend& frontend, QWidget* parent, const listings::ListingFace& face,
                        const ListingMaker& make) {
  auto target = desktop_build_target();
  ReportDialog w(p, frontend, face, make, *target, parent);
  w.exec();
}

}  // namespace burs::qt
