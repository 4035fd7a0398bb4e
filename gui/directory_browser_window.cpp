#include "gui/directory_browser_window.h"

#include <QAbstractTableModel>
#include <QButtonGroup>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "gui/list_view.h"
#include "gui/qt_frontend.h"
#include "gui/screen_fit.h"

namespace burs::qt {

// The directory queue as the list shows it: one row per entry, the cells in
// their display forms.
class DirectoryModel : public QAbstractTableModel {
 public:
  explicit DirectoryModel(Program& p) : p_(p) {}
  void set_logic(const DirectoryBrowser* logic) { logic_ = logic; }
  void reset() {
    beginResetModel();
    endResetModel();
  }

  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(p_.FIL.count());
  }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : DirectoryBrowser::kColumns;
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!logic_ || !index.isValid()) return {};
    const std::size_t row = static_cast<std::size_t>(index.row()) + 1;
    if (role == Qt::DisplayRole || (role == Qt::ToolTipRole && index.column() == 0)) {
      return QString::fromStdString(logic_->cell(row, index.column()));
    }
    if (role == Qt::TextAlignmentRole) {
      const bool left = index.column() == 0 || index.column() == 5;
      return static_cast<int>(Qt::AlignVCenter | (left ? Qt::AlignLeft : Qt::AlignRight));
    }
    return {};
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
      return QString::fromUtf8(DirectoryBrowser::column_header(section));
    }
    return {};
  }

 private:
  Program& p_;
  const DirectoryBrowser* logic_ = nullptr;
};

namespace {

// Column widths in dialog units (a quarter of the average character width).
constexpr int kColumnUnits[DirectoryBrowser::kColumns] = {79, 50, 37, 41, 23, 23, 19};
// The widest values of the columns' display forms (the name: 20 characters).
constexpr const char* kColumnSamples[DirectoryBrowser::kColumns] = {
    "nnnnnnnnnnnnnnnnnnnn", "00/00/0000", "00:00:00", "000.000.000", "000", "DIR", "0000"};

QLabel* caption_label(const char* text, QWidget* parent) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->setTextFormat(Qt::PlainText);
  return label;
}

QLabel* count_label(const char* name, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  label->setFrameShape(QFrame::StyledPanel);
  label->setFrameShadow(QFrame::Sunken);
  label->setMinimumWidth(QFontMetrics(label->font()).horizontalAdvance("00000") + 8);
  return label;
}

}  // namespace

DirectoryBrowserWindow::DirectoryBrowserWindow(Program& p, QtFrontend& frontend, DriveRoots roots, QWidget* parent)
    : QDialog(parent), frontend_(frontend), prompt_parent_(frontend, this) {
  setObjectName("directory_browser");
  setWindowTitle(QString::fromUtf8("   DİZİN LİSTESİ"));
  setModal(true);
  fit_to_screen(this);

  // The drive buttons.
  auto* group = new QGroupBox("Hard Disk", this);
  group->setObjectName("hard_disk");
  auto* group_layout = new QHBoxLayout(group);
  drives_ = new QButtonGroup(this);
  for (char letter : {'C', 'D', 'E'}) {
    auto* radio = new QRadioButton(QString(QChar(letter)), group);
    radio->setObjectName(QString("drive_%1").arg(QChar(letter).toLower()));
    drives_->addButton(radio, letter);
    group_layout->addWidget(radio);
  }

  // The counts.
  QLabel* total = count_label(DirectoryBrowser::kTotalField, this);
  QLabel* files = count_label(DirectoryBrowser::kFilesField, this);
  auto* counts = new QGridLayout;
  counts->addWidget(caption_label("Toplam..:", this), 0, 0);
  counts->addWidget(total, 0, 1);
  counts->addWidget(caption_label(" Dosya Sayısı ...:", this), 1, 0);
  counts->addWidget(files, 1, 1);

  auto* top = new QHBoxLayout;
  top->addWidget(group);
  top->addStretch(1);
  top->addLayout(counts);

  // The list.
  model_ = std::make_unique<DirectoryModel>(p);
  list_ = new ListView(this);
  setup_list_view(list_, model_.get());
  list_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  list_->horizontalHeader()->setStretchLastSection(false);
  // Tab goes on to the next control; the arrow keys move in the list.
  list_->setTabKeyNavigation(false);
  // Each column is as wide as its dialog units, its header and the widest
  // value of its display form.
  const QFontMetrics fm(list_->font());
  const QFontMetrics header_fm(list_->horizontalHeader()->font());
  int list_width = 0;
  for (int c = 0; c < DirectoryBrowser::kColumns; ++c) {
    const int units = kColumnUnits[c] * fm.averageCharWidth() / 4;
    const int header = header_fm.horizontalAdvance(QString::fromUtf8(DirectoryBrowser::column_header(c))) + 16;
    const int sample = fm.horizontalAdvance(QString::fromLatin1(kColumnSamples[c])) + 12;
    const int width = std::max({units, header, sample});
    list_->setColumnWidth(c, width);
    list_width += width;
  }
  list_->setMinimumWidth(list_width + list_->verticalScrollBar()->sizeHint().width() + 2 * list_->frameWidth());
  list_->setMinimumHeight(12 * list_->verticalHeader()->defaultSectionSize());
  // Double-click (and Enter) on a row.
  connect(list_, &QAbstractItemView::activated, this, [this](const QModelIndex& index) {
    if (index.isValid()) logic_->double_click(static_cast<std::size_t>(index.row()) + 1);
    window_->flush();  // what the handler set shows as soon as it returns
  });

  // The path.
  auto* path = new QLineEdit(this);
  path->setObjectName(DirectoryBrowser::kPathField);
  path->setReadOnly(true);
  path->setFocusPolicy(Qt::ClickFocus);
  auto* path_row = new QHBoxLayout;
  path_row->addWidget(caption_label(" Dizin Adı ...:", this));
  path_row->addWidget(path, 1);

  // The buttons.
  auto* up =
      new QPushButton(style()->standardIcon(QStyle::SP_FileDialogToParent), QString::fromUtf8(" Üst Dizin"), this);
  up->setObjectName("ust_dizin");
  up->setAutoDefault(false);
  auto* exit = new QPushButton("Cikis", this);
  exit->setObjectName("cikis");
  exit->setToolTip("Exit Window");
  exit->setAutoDefault(false);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(up);
  buttons->addWidget(exit);

  std::vector<QLabel*> zones;
  QWidget* status = make_status_bar(this, 3, zones);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(list_, 1);
  layout->addLayout(path_row);
  layout->addLayout(buttons);
  layout->addWidget(status);

  window_ = std::make_unique<WidgetWindow>(this, zones, nullptr);
  window_->add_field(DirectoryBrowser::kTotalField, total);
  window_->add_field(DirectoryBrowser::kFilesField, files);
  window_->add_field(DirectoryBrowser::kPathField, path);

  logic_ = std::make_unique<DirectoryBrowser>(p, *window_, frontend_, this, std::move(roots));
  model_->set_logic(logic_.get());

  // What a handler set shows as soon as it returns.
  connect(drives_, &QButtonGroup::idClicked, this, [this](int id) {
    choose_drive(id);
    window_->flush();
  });
  connect(up, &QPushButton::clicked, this, shown_after(*window_, [this] { logic_->up(); }));
  connect(exit, &QPushButton::clicked, this, shown_after(*window_, [this] { logic_->finish(); }));

  timer_ = new QTimer(this);
  timer_->setObjectName("clock");
  timer_->setInterval(1000);
  connect(timer_, &QTimer::timeout, this, shown_after(*window_, [this] { logic_->tick(); }));

  logic_->opened();
  window_->flush();
}

DirectoryBrowserWindow::~DirectoryBrowserWindow() { disconnect_children(this); }

void DirectoryBrowserWindow::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  logic_->tick();
  window_->flush();
  timer_->start();
  list_->setFocus();
}

void DirectoryBrowserWindow::list_filled() {
  model_->reset();
  if (model_->rowCount() > 0) list_->setCurrentIndex(model_->index(0, 0));
  list_->scrollToTop();
}

void DirectoryBrowserWindow::focus_list() { list_->setFocus(); }

void DirectoryBrowserWindow::choose_drive(int id) {
  logic_->choose_drive(static_cast<char>(id));
  show_drive();
}

// The buttons show the drive the logic holds: a drive that could not be
// entered does not stay checked.
void DirectoryBrowserWindow::show_drive() {
  const char drive = logic_->drive();
  if (QAbstractButton* b = drives_->button(drive)) {
    b->setChecked(true);
    return;
  }
  drives_->setExclusive(false);
  for (QAbstractButton* b : drives_->buttons()) b->setChecked(false);
  drives_->setExclusive(true);
}

void run_directory_browser(Program& p, QtFrontend& frontend, QWidget* parent) {
  DirectoryBrowserWindow window(p, frontend, default_drive_roots(), parent);
  window.exec();
}

}  // namespace burs::qt
