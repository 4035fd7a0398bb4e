#include "gui/main_frame.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolBar>
#include <array>

#include "gui/frame_pictures.h"
#include "gui/qt_frontend.h"
#include "gui/qt_text.h"
#include "gui/screen_fit.h"
#include "gui/window_manager_close.h"

namespace burs::qt {

namespace {

// The menu bar. An item without a menu sits on the menu bar itself.
struct MenuDef {
  const char* caption;
  const char* hint;
  const char* name;  // objectName
};

constexpr std::array<MenuDef, 2> kMenus{{
    {"&AKTARMA", "SINAV MENUSU", "menu_aktarma"},
    {"&DOKUM", "RAPOR MENUSU", "menu_dokum"},
}};

struct MenuItemDef {
  const char* menu;  // caption of the menu, nullptr for the menu bar
  const char* caption;
  const char* hint;
  const char* name;  // objectName
  WindowProcedure WindowProcedures::*procedure;
};

const MenuItemDef kMenuItems[] = {
    {nullptr, "DEGERLENDIRME", "BURS DEGERLENDIRMESI", "item_degerlendirme", &WindowProcedures::evaluation},
    {nullptr, "SONUC ARAMA", "", "item_sonuc_arama", &WindowProcedures::search},
    {nullptr, "DENETİM",
     "Kurul öncesi denetim: kimlik numaraları, okunmayan yanıtlar, değişen başvurular, elle toplamlar", "item_denetim",
     &WindowProcedures::audit},
    {nullptr, "DAĞILIM", "Puanların dağılımı; burs sayısına göre son giren puan ve birimler", "item_dagilim",
     &WindowProcedures::distribution},
    {"&AKTARMA", "SONUC AKTARMA", "Puanı büyükten küçüğe doğru ilk 1000 kişiyi listeliyor", "item_sonuc_aktarma",
     &WindowProcedures::transfer},
    {"&AKTARMA", "&TEXT", "İlk 1000 kişiyi isimlere göre dosyaya yazdırıyor", "item_text",
     &WindowProcedures::text_listing},
    {"&AKTARMA", "&ASCII", "Tüm öğrencilerin tüm bilgilerini Ascii dosyaya yazdırıyor", "item_ascii",
     &WindowProcedures::ascii_export},
    {"&DOKUM", "GENEL S&ONUC", "Genel sonuçların dökümü", "item_genel_sonuc", &WindowProcedures::general},
    {"&DOKUM", "&BOLUMLERE GORE", "Bölümlere göre döküm", "item_bolumlere_gore", &WindowProcedures::department},
    {"&DOKUM", "&ISIMLERE GÖRE", "Soyadına göre döküm ilk 600 kişi", "item_isimlere_gore", &WindowProcedures::surname},
    {"&DOKUM", "&KISMİ ZAMANLILARA GÖRE", "Kısmi zamanlı öğrencilerin puanına göre döküm",
     "item_kismi_zamanlilara_gore", &WindowProcedures::part_time},
    {"&DOKUM", "&PUANLARA GÖRE", "Puanlara göre döküm tüm bilgiler", "item_puanlara_gore", &WindowProcedures::by_score},
};

// The area below the toolbar.
class Background : public QWidget {
 public:
  explicit Background(QWidget* parent) : QWidget(parent) {
    setObjectName("background");
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    paint_background(p, rect());
  }
};

// The menu bar's look, and Alt pressed and released alone takes the keyboard
// to it whatever the style would do (some styles leave that to the mouse).
class AltKeyMenuStyle : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returned) const override {
    if (hint == SH_MenuBar_AltKeyNavigation) return 1;
    return QProxyStyle::styleHint(hint, option, widget, returned);
  }
};

}  // namespace

// The keys of "Dizin", which has no menu item: its toolbar button takes no
// focus.
const QKeySequence kDirectoryKeys(Qt::CTRL | Qt::Key_D);

// The frame's status zones as the logic sees them. Zone 1 also shows the hint
// of the highlighted menu item; when the highlight goes, the text last set
// comes back.
class FrameZones : public ui::Window {
 public:
  FrameZones(QWidget* frame, std::array<QLabel*, 4> labels) : frame_(frame), labels_(labels) {}

  void set_zone(int zone, std::string_view text) override {
    if (zone < 1 || zone > 4) return;
    const QString t = to_qstring(text);
    QLabel* label = labels_[static_cast<std::size_t>(zone - 1)];
    if (zone == 1) {
      own_ = t;
      // A long text (the folder with why its results cannot be written)
      // may not fit beside the clock.
      label->setToolTip(t.trimmed());
    }
    label->setText(t);
  }
  void set_progress(int) override {}
  void set_field(std::string_view, std::string_view) override {}
  // Texts reach the labels at once (they paint from the event loop); the
  // repaint here is throttled like every window's.
  void redraw() override {
    if (!clock_.take()) return;
    for (QLabel* l : labels_) l->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }
  void close() override { frame_->close(); }

  void show_hint(const QString& hint) { labels_[0]->setText(hint.isEmpty() ? own_ : hint); }
  QLabel* label(int zone) const { return labels_[static_cast<std::size_t>(zone - 1)]; }

 private:
  QWidget* frame_;
  std::array<QLabel*, 4> labels_;
  QString own_;
  RedrawClock clock_;
};

MainFrame::MainFrame(Program& p, QtFrontend& frontend, WindowProcedures procedures, Clock clock, QWidget* parent)
    : QMainWindow(parent), p_(p), frontend_(frontend), procedures_(std::move(procedures)) {
  setObjectName("main_frame");
  setWindowTitle("DORVA BURS PROGRAMI");
  setWindowIcon(program_icon());
  setCentralWidget(new Background(this));
  build_menus();
  build_toolbar();
  build_status_bar();
  logic_ = std::make_unique<FrameLogic>(p_, *zones_, frontend_, std::move(clock));
  fit_to_screen(this, QSize(960, 640));

  timer_ = new QTimer(this);
  timer_->setObjectName("clock");
  timer_->setInterval(1000);
  connect(timer_, &QTimer::timeout, this, &MainFrame::tick);
  timer_->start();
  window_manager_close_ = std::make_unique<WindowManagerCloseFilter>(this, [this] { request_close(); });
}

MainFrame::~MainFrame() { disconnect_children(this); }

void MainFrame::build_menus() {
  QMenuBar* bar = menuBar();
  bar->setObjectName("menu_bar");
  auto* style = new AltKeyMenuStyle;
  style->setParent(this);  // after the bar, which uses it to the end
  bar->setStyle(style);
  for (const MenuItemDef& item : kMenuItems) {
    QAction* action = nullptr;
    if (item.menu == nullptr) {
      action = bar->addAction(QString::fromUtf8(item.caption));
    } else {
      const QString caption = QString::fromUtf8(item.menu);
      QMenu* menu = nullptr;
      for (QAction* a : bar->actions()) {
        if (a->menu() && a->text() == caption) menu = a->menu();
      }
      if (menu == nullptr) {
        menu = bar->addMenu(caption);
        for (const MenuDef& m : kMenus) {
          if (caption != QString::fromUtf8(m.caption)) continue;
          menu->setObjectName(m.name);
          menu->menuAction()->setObjectName(m.name);
          menu->menuAction()->setStatusTip(QString::fromUtf8(m.hint));
        }
        QAction* menu_action = menu->menuAction();
        connect(menu_action, &QAction::hovered, this, [this, menu_action] { show_hint(menu_action->statusTip()); });
        connect(menu, &QMenu::aboutToHide, this, [this] { show_hint(QString()); });
      }
      action = menu->addAction(QString::fromUtf8(item.caption));
    }
    action->setObjectName(item.name);
    action->setStatusTip(QString::fromUtf8(item.hint));
    connect(action, &QAction::hovered, this, [this, action] { show_hint(action->statusTip()); });
    const auto member = item.procedure;
    connect(action, &QAction::triggered, this, [this, member] { run(procedures_.*member); });
  }
  // "DOĞRULA": the whole check of the result and ranking files
  // (FrameLogic::verify), run as a window is.
  QAction* verify = bar->addAction(QString::fromUtf8("DOĞ&RULA"));
  verify->setObjectName("item_dogrula");
  verify->setStatusTip(
      QString::fromUtf8("Sonuç ve sıralama dosyalarını baştan sona denetliyor: yapı, her kayıt, her anahtar, günlük"));
  connect(verify, &QAction::hovered, this, [this, verify] { show_hint(verify->statusTip()); });
  connect(verify, &QAction::triggered, this,
          [this] { run([this](Program&, QtFrontend&, QWidget*) { logic_->verify(); }); });
  // "YEDEKLE": a backup of the result file beside it (FrameLogic::back_up),
  // run as a window is, with the clock standing still.
  QAction* backup = bar->addAction(QString::fromUtf8("&YEDEKLE"));
  backup->setObjectName("item_yedekle");
  backup->setStatusTip(QString::fromUtf8("Sonuç dosyasının denetlenmiş bir yedeğini çalışma dizinine yazıyor"));
  connect(backup, &QAction::hovered, this, [this, backup] { show_hint(backup->statusTip()); });
  connect(backup, &QAction::triggered, this,
          [this] { run([this](Program&, QtFrontend&, QWidget*) { logic_->back_up(); }); });
}

void MainFrame::build_toolbar() {
  QToolBar* tools = addToolBar("Araçlar");
  tools->setObjectName("toolbar");
  tools->setMovable(false);
  tools->setFloatable(false);
  tools->setContextMenuPolicy(Qt::PreventContextMenu);
  tools->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  tools->setIconSize(QSize(24, 24));

  QAction* dizin = tools->addAction(directory_tree_icon(), "Dizin");
  dizin->setObjectName("dizin");
  dizin->setShortcut(kDirectoryKeys);
  dizin->setShortcutContext(Qt::WindowShortcut);
  const QString keys = kDirectoryKeys.toString(QKeySequence::NativeText);
  dizin->setToolTip(QString::fromUtf8("Çalışma dizinini seç (%1)").arg(keys));
  dizin->setStatusTip(QString::fromUtf8("Çalışma dizinini seçer, sonuç dosyasını orada açar (%1)").arg(keys));
  connect(dizin, &QAction::triggered, this, &MainFrame::choose_directory);

  QAction* arama = tools->addAction(search_icon(), "Arama");
  arama->setObjectName("arama");
  connect(arama, &QAction::triggered, this, [this] { run(procedures_.search); });

  QAction* exit = tools->addAction(exit_icon(), QString());
  exit->setObjectName("exit");
  exit->setToolTip(QString::fromUtf8("Çıkış"));
  connect(exit, &QAction::triggered, this, &QWidget::close);
}

void MainFrame::build_status_bar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName("status_bar");
  std::array<QLabel*, 4> labels{};
  const QFontMetrics fm(font());
  const int widths[4] = {0, fm.horizontalAdvance("00/00/0000") + 16, fm.horizontalAdvance("00:00:00") + 16,
                         fm.horizontalAdvance("CUMARTESI") + 16};
  for (int i = 0; i < 4; ++i) {
    auto* label = new QLabel(bar);
    label->setObjectName(QString("zone%1").arg(i + 1));
    label->setTextFormat(Qt::PlainText);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setContentsMargins(3, 0, 3, 0);
    if (i == 0) {
      label->setMinimumWidth(200);
      bar->addWidget(label, 1);
    } else {
      label->setMinimumWidth(widths[i]);
      label->setAlignment(Qt::AlignCenter);
      bar->addPermanentWidget(label);
    }
    labels[static_cast<std::size_t>(i)] = label;
  }
  zones_ = std::make_unique<FrameZones>(this, labels);
}

QLabel* MainFrame::zone(int n) const { return n >= 1 && n <= 4 ? zones_->label(n) : nullptr; }

void MainFrame::tick() { logic_->tick(); }

void MainFrame::show_hint(const QString& hint) { zones_->show_hint(hint); }

void MainFrame::show_outcome(const std::string& text) { zones_->set_zone(1, text); }

void MainFrame::run(const WindowProcedure& procedure) {
  if (!procedure || running_) return;
  // The clock stands still while a window runs.
  running_ = true;
  timer_->stop();
  procedure(p_, frontend_, this);
  running_ = false;
  if (p_.end_requested || close_when_done_) {
    end_program();
    return;
  }
  timer_->start();
}

void MainFrame::choose_directory() {
  if (running_) return;
  running_ = true;
  timer_->stop();
  std::function<void()> browser;
  if (procedures_.browser) browser = [this] { procedures_.browser(p_, frontend_, this); };
  logic_->choose_directory(browser);
  running_ = false;
  if (p_.end_requested || close_when_done_) {
    end_program();
    return;
  }
  timer_->start();
}

void MainFrame::request_close() {
  if (!running_) {
    close();
    return;
  }
  if (asking_ || close_when_done_) return;
  asking_ = true;
  close_when_done_ = frontend_.ask(kWorkRunningText);
  asking_ = false;
}

void MainFrame::end_program() { close(); }

bool MainFrame::event(QEvent* e) {
  // Hints go to zone 1, not over the whole status bar.
  if (e->type() == QEvent::StatusTip) {
    show_hint(static_cast<QStatusTipEvent*>(e)->tip());
    return true;
  }
  return QMainWindow::event(e);
}

void MainFrame::closeEvent(QCloseEvent* e) {
  if (running_) {
    // A window is still open: the frame closes once it has returned, when
    // the user asks for that. The question waits until this event is done.
    e->ignore();
    QTimer::singleShot(0, this, [this] { request_close(); });
    return;
  }
  timer_->stop();
  logic_->close();
  e->accept();
  emit closed();
}

}  // namespace burs::qt
