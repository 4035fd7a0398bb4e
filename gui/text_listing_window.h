#pragma once

// The text name listing's window "İSİM DOKUM": the file-name entry with its
// drop-down list of the "SS*" files (one column headed "DOSYA ADI"), the
// buttons " &OK ", " &IPTAL " and " &YENI ", and a status bar. The window
// stays open for further runs until the user leaves it.

#include <QComboBox>
#include <QDialog>
#include <memory>
#include <string_view>
#include <vector>

#include "gui/qt_frontend.h"
#include "outputs/text_listing.h"
#include "state/program.h"

class QLabel;
class QPushButton;
class QStandardItemModel;

namespace burs::qt {

// An entry with a drop-down list that tells when its list is about to drop
// down, so that the list can be filled afresh first.
class FileNameBox : public QComboBox {
  Q_OBJECT

 public:
  explicit FileNameBox(QWidget* parent = nullptr);
  void showPopup() override;

 signals:
  void about_to_drop_down();
};

// Said when OK is pressed without a file name.
inline constexpr std::string_view kNoFileNameText =
    "Dosya adı yazılmadı: listelenecek sıralama dosyasının adını yazın ya da listeden seçin.";

class TextListingWindow : public QDialog, public outputs::TextListingView {
  Q_OBJECT

 public:
  TextListingWindow(Program& p, QtFrontend& frontend, QWidget* parent = nullptr);
  ~TextListingWindow() override;

  outputs::TextListing& logic() { return *logic_; }
  FileNameBox* file_name() const { return file_name_; }

  void focus(Control control) override;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void fill_list();
  void accept_name();
  void ok();

  Program& p_;
  QtFrontend& frontend_;
  FileNameBox* file_name_ = nullptr;
  QStandardItemModel* names_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* iptal_ = nullptr;
  QPushButton* yeni_ = nullptr;
  std::vector<QLabel*> zones_;
  std::unique_ptr<WidgetWindow> window_;
  std::unique_ptr<outputs::TextListing> logic_;
  bool running_ = false;
  // Last, so that the prompts are handed back before the rest goes.
  PromptParent prompt_parent_;
};

// The window procedure: returns when the user has left the window.
void open_text_listing_window(Program& p, QtFrontend& frontend, QWidget* parent);

}  // namespace burs::qt
