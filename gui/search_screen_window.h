#pragma once

// The result search screen's list window: the sort buttons over the list of
// SONUCQUE, the count, "EKLE", "SİL", "DÜZELT", "AYRINTI" and "ÇIKIŞ". Its
// logic is lookup::SearchScreen; the form opens as a SearchFormDialog, the
// score receipt of the highlighted result ("AYRINTI", F3) as a ReceiptWindow.

#include <QDialog>
#include <array>
#include <functional>
#include <string>

#include "gui/qt_frontend.h"
#include "lookup/result_list_view.h"
#include "lookup/search_screen.h"
#include "state/program.h"

class QLabel;
class QPushButton;
class QTableView;

namespace burs::qt {

class ResultQueueModel;

class SearchScreenWindow : public QDialog, public lookup::ResultListView {
  Q_OBJECT

 public:
  SearchScreenWindow(Program& p, QtFrontend& ui, QWidget* parent = nullptr);
  ~SearchScreenWindow() override;

  // Shows the window and loads the list. False when the user ended the
  // program meanwhile; the window has then closed.
  bool start();

  QTableView* list() const { return list_; }

  // ResultListView
  void refresh() override;
  std::size_t selected() const override;
  void select(std::size_t row) override;
  void show_count(std::int64_t count) override;
  bool run_form(lookup::FormAction action, lookup::FormEntries& entries, const lookup::FormCheck& check) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  // Runs a handler; one that reports the end of the program closes the window.
  void handle(bool go_on);
  // "AYRINTI", F3: the score receipt of the highlighted result.
  void show_receipt();
  void place_sort_buttons();

  Program& p_;
  QtFrontend& ui_;
  lookup::SearchScreen screen_;
  ResultQueueModel* model_;
  QTableView* list_;
  QWidget* sort_bar_;
  std::array<QPushButton*, 5> sort_buttons_{};
  QLabel* count_;
  // Prompts and the loader's window open over this window while it is up.
  // Last, so that they are handed back before the rest goes.
  PromptParent prompt_parent_;
};

// The window procedure of "SONUC ARAMA" and "Arama".
void run_search_screen(Program& p, QtFrontend& ui, QWidget* parent);

}  // namespace burs::qt
