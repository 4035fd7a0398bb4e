#pragma once

// The working-directory browser's logic, apart from its widgets: the drive
// buttons C, D and E, the directory list (the directory queue FIL), entering
// a directory by double-click, "Üst Dizin" and "Cikis".
//
// Paths use '/' and always end in '/'. The drives are three roots: C is '/',
// D the user's home folder, E '/media' ('/mnt' where there is no '/media').
// "Üst Dizin" never goes above the root the path was reached from.
//
// The listing order numbered into FIL:SIR_NUM is fixed, so that it is the
// same on every file system: "." and ".." first, then the other items by the
// bytes of their names. Listed are plain files and directories (symbolic
// links count as what they point to); hidden items (names starting with a
// dot) and everything else (devices, pipes, sockets, broken links) are not.
// FIL:ATTRIB holds 16 for a directory and, for a plain file, the archive bit
// 32, plus 1 when its owner may not write it; so directories sort first.
// FIL:TIME is the time of day in seconds since midnight, local time, like
// FIL:DATE.

#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "records/clock.h"
#include "state/program.h"
#include "ui/window.h"

namespace burs {

// The folders behind the drive buttons, each ending in '/'.
struct DriveRoots {
  std::string c;
  std::string d;
  std::string e;
};

// '/', the home folder, '/media' or '/mnt'.
DriveRoots default_drive_roots();

// One item of a directory listing, as the file system names it.
struct ListedItem {
  std::string name;  // the file system's bytes, not cut
  bool directory = false;
  std::uintmax_t size = 0;  // 0 for directories
  struct stat st {};        // what the file system says of it
};

// Lists `dir` in the order described above. Returns 0, or the errno of the
// failure to open the directory.
int list_directory(const std::string& dir, std::vector<ListedItem>& out);

// What the browser needs of its list beyond the window's fields.
class DirectoryListView {
 public:
  virtual ~DirectoryListView() = default;
  // The directory queue was filled again: show it anew from its first row.
  virtual void list_filled() = 0;
  // Gives the keyboard focus back to the list.
  virtual void focus_list() = 0;
};

class DirectoryBrowser {
 public:
  // Names of the window's fields set through ui::Window::set_field.
  static constexpr const char* kTotalField = "toplam";
  static constexpr const char* kFilesField = "dosya_sayisi";
  static constexpr const char* kPathField = "dizin_adi";

  static constexpr int kColumns = 7;
  // Column headers of the list, from left to right.
  static const char* column_header(int column);

  // `window`: the browser's status zones 1 to 3 and its fields. `view` may be
  // null. `clock` defaults to local_now.
  DirectoryBrowser(Program& p, ui::Window& window, ui::Prompts& prompts, DirectoryListView* view = nullptr,
                   DriveRoots roots = default_drive_roots(), Clock clock = {});

  // Opening: starts in the working directory last chosen, or in the current
  // directory before the first choice, and fills the list.
  void opened();
  // Drive button 'C', 'D' or 'E'.
  void choose_drive(char drive);
  // Double-click on the row at position `row` (1 = first) of the list.
  void double_click(std::size_t row);
  // "Üst Dizin": one level up; nothing at the root of the drive.
  void up();
  // Timer: zone 2 today's date, zone 3 the time of day.
  void tick();
  // "Cikis": makes the path the working directory (Program::workdir) once
  // more, shows it in zone 1 and closes the window. Returns false (and keeps the window open) when the directory
  // can no longer be entered.
  bool finish();

  const std::string& path() const { return path_; }
  // The root that "Üst Dizin" stops at.
  const std::string& root() const { return root_; }
  // ' ' until a drive is chosen.
  char drive() const { return drive_; }
  int total() const { return total_; }
  int files() const { return files_; }

  // The item numbered `sir_num` in the listing order, or null.
  const ListedItem* item(std::int32_t sir_num) const;
  // Text of the cell of row `row` (1 = first) and column `column` (0..6), in
  // the column's display form, UTF-8.
  std::string cell(std::size_t row, int column) const;

 private:
  // Lists `dir` and checks that it can be entered. On success the path
  // becomes `dir`, is shown and the list is filled; otherwise the failure is
  // reported in a message box (when `report`) and nothing changes.
  bool enter(const std::string& dir, const std::string& root, bool report);
  void fill(std::vector<ListedItem> items);
  void show_path();

  Program& p_;
  ui::Window& window_;
  ui::Prompts& prompts_;
  DirectoryListView* view_;
  DriveRoots roots_;
  Clock clock_;
  std::string path_;
  std::string root_ = "/";
  char drive_ = ' ';
  int total_ = 0;
  int files_ = 0;
  std::vector<ListedItem> items_;  // by SIR_NUM - 1
};

// Display forms of the list's columns.
std::string format_file_time(std::int32_t seconds);  // "hh:mm:ss"
std::string format_thousands(std::uintmax_t n);      // "1.234.567"

}  // namespace burs
