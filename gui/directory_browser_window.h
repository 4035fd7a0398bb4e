#pragma once

// The working-directory browser's window: the drive buttons, the directory
// list, the counts, the path, "Üst Dizin" and "Cikis", and a status bar with
// the clock in zones 2 and 3.

#include <QDialog>
#include <memory>

#include "app/directory_browser.h"
#include "gui/qt_frontend.h"
#include "state/program.h"

class QButtonGroup;
class QTableView;
class QTimer;

namespace burs::qt {

class DirectoryModel;

class DirectoryBrowserWindow : public QDialog, public DirectoryListView {
  Q_OBJECT

 public:
  // Opens in the working directory last chosen (see DirectoryBrowser) and
  // fills the list. Prompts go through `frontend`, modal to this window while
  // it exists.
  DirectoryBrowserWindow(Program& p, QtFrontend& frontend, DriveRoots roots = default_drive_roots(),
                         QWidget* parent = nullptr);
  ~DirectoryBrowserWindow() override;

  DirectoryBrowser& logic() { return *logic_; }

  void list_filled() override;
  void focus_list() override;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void choose_drive(int id);
  void show_drive();

  QtFrontend& frontend_;
  QButtonGroup* drives_ = nullptr;
  QTableView* list_ = nullptr;
  QTimer* timer_ = nullptr;
  std::unique_ptr<DirectoryModel> model_;
  std::unique_ptr<WidgetWindow> window_;
  std::unique_ptr<DirectoryBrowser> logic_;
  // Last, so that the prompts are handed back before the rest goes.
  PromptParent prompt_parent_;
};

// The window procedure: opens the browser and returns when it has closed.
void run_directory_browser(Program& p, QtFrontend& frontend, QWidget* parent);

}  // namespace burs::qt
