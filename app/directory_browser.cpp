#include "app/directory_browser.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "app/frame_logic.h"
#include "records/calendar.h"
#include "records/collation.h"
#include "records/cp1254.h"
#include "store/file_entry.h"

namespace burs {

namespace {

constexpr const char* kChooseDirectory = "Lütfen bir dizin seçiniz..!";
constexpr const char* kDone = "İşlem Tamamlandı... ";

std::string with_slash(std::string s) {
  if (s.empty() || s.back() != '/') s += '/';
  return s;
}

bool is_dot_entry(std::string_view name) { return name == "." || name == ".."; }

// Why a directory could not be entered, in Turkish.
std::string reason(int err) {
  switch (err) {
    case ENOENT:
      return "Böyle bir dizin yok.";
    case EACCES:
    case EPERM:
      return "Bu dizine erişim izni yok.";
    case ENOTDIR:
      return "Bu bir dizin değil.";
    case ENAMETOOLONG:
      return "Dizin yolu çok uzun.";
    case ELOOP:
      return "Sembolik bağlar bir döngü oluşturuyor.";
    default:
      return "Sistem hatası " + std::to_string(err) + ".";
  }
}

ListedItem item_of(const std::string& name, const struct stat& st) {
  ListedItem it;
  it.name = name;
  it.directory = S_ISDIR(st.st_mode);
  it.size = it.directory ? 0 : static_cast<std::uintmax_t>(st.st_size);
  it.st = st;
  return it;
}

std::string pad_left(std::string s, std::size_t width) {
  if (s.size() < width) s.insert(0, width - s.size(), ' ');
  return s;
}

}  // namespace

DriveRoots default_drive_roots() {
  DriveRoots r;
  r.c = '/';
  const char* home = std::getenv("HOME");
  std::string h = home ? home : "";
  if (h.empty()) {
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) h = pw->pw_dir;
  }
  r.d = with_slash(h.empty() ? "/" : h);
  struct stat st {};
  r.e = (::stat("/media", &st) == 0 && S_ISDIR(st.st_mode)) ? "/media/" : "/mnt/";
  return r;
}

int list_directory(const std::string& dir, std::vector<ListedItem>& out) {
  out.clear();
  DIR* d = ::opendir(dir.c_str());
  if (!d) return errno;
  const int fd = ::dirfd(d);
  std::vector<ListedItem> rest;
  errno = 0;
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name.empty() || name[0] == '.') continue;  // the dot entries come first; hidden items not at all
    struct stat st {};
    if (::fstatat(fd, name.c_str(), &st, 0) != 0) continue;  // a broken link or a vanished item
    if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) continue;
    rest.push_back(item_of(name, st));
  }
  ::closedir(d);
  std::sort(rest.begin(), rest.end(), [](const ListedItem& a, const ListedItem& b) { return a.name < b.name; });
  for (const char* dot : {".", ".."}) {
    struct stat st {};
    if (::stat((dir + dot).c_str(), &st) != 0) st.st_mode = S_IFDIR;
    out.push_back(item_of(dot, st));
  }
  out.insert(out.end(), std::make_move_iterator(rest.begin()), std::make_move_iterator(rest.end()));
  return 0;
}

std::string format_file_time(std::int32_t seconds) {
  if (seconds < 0) seconds = 0;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return buf;
}

std::string format_thousands(std::uintmax_t n) {
  std::string digits = std::to_string(n);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += '.';
    out += digits[i];
  }
  return out;
}

const char* DirectoryBrowser::column_header(int column) {
  static const char* const headers[kColumns] = {"   DIZIN ADI", "   TARIH", "  SAAT", "  BOYUT", " HAK", "STAT", "NO"};
  return column >= 0 && column < kColumns ? headers[column] : "";
}

DirectoryBrowser::DirectoryBrowser(Program& p, ui::Window& window, ui::Prompts& prompts, DirectoryListView* view,
                                   DriveRoots roots, Clock clock)
    : p_(p),
      window_(window),
      prompts_(prompts),
      view_(view),
      roots_{with_slash(roots.c), with_slash(roots.d), with_slash(roots.e)},
      clock_(clock ? std::move(clock) : Clock(local_now)) {}

void DirectoryBrowser::opened() {
  const std::string cwd = current_directory_text();
  // The root "Üst Dizin" stops at: the longest drive root the path lies in.
  auto root_of = [this](const std::string& path) {
    std::string best = "/";
    for (const std::string* r : {&roots_.c, &roots_.d, &roots_.e}) {
      if (path.starts_with(*r) && r->size() > best.size()) best = *r;
    }
    return best;
  };
  if (!p_.workdir.empty()) {
    const std::string w = with_slash(p_.workdir);
    if (enter(w, root_of(w), true)) return;
  }
  // Before the first choice, or when the last one is gone: the current directory.
  const std::string start = cwd.empty() ? "/" : cwd;
  if (enter(start, root_of(start), true)) return;
  // Nothing could be listed: show the path with an empty list.
  path_ = start;
  root_ = root_of(start);
  show_path();
  fill({});
}

void DirectoryBrowser::choose_drive(char drive) {
  const std::string* root = drive == 'C' ? &roots_.c : drive == 'D' ? &roots_.d : drive == 'E' ? &roots_.e : nullptr;
  if (!root) return;
  if (!enter(*root, *root, true)) return;
  drive_ = drive;
  p_.workdir = path_;
}

void DirectoryBrowser::double_click(std::size_t row) {
  if (!p_.FIL.fetch(row)) return;
  const FIL& e = p_.FIL.buf;
  if (!(e.STAT == "DIR")) {
    prompts_.message(kChooseDirectory);
    if (view_) view_->focus_list();
    return;
  }
  const ListedItem* it = item(e.SIR_NUM);
  const std::string name = it ? it->name : to_utf8(e.NAME.value());
  if (enter(path_ + name + "/", root_, true)) p_.workdir = path_;
}

void DirectoryBrowser::up() {
  if (path_.size() <= root_.size()) return;
  const std::size_t slash = path_.rfind('/', path_.size() - 2);
  std::string parent = slash == std::string::npos ? root_ : path_.substr(0, slash + 1);
  if (parent.size() < root_.size()) parent = root_;
  if (enter(parent, root_, true)) p_.workdir = path_;
}

void DirectoryBrowser::tick() {
  const LocalTime now = clock_();
  window_.set_zone(2, format_date(day_number(now.year, now.month, now.day)));
  window_.set_zone(3, format_time(now));
}

bool DirectoryBrowser::finish() {
  if (::chdir(path_.c_str()) != 0) {
    prompts_.message("Bu dizine girilemiyor: " + path_ + "\n" + reason(errno));
    return false;
  }
  p_.workdir = path_;
  window_.set_zone(1, kDone + path_);
  window_.redraw();
  window_.close();
  return true;
}

const ListedItem* DirectoryBrowser::item(std::int32_t sir_num) const {
  if (sir_num < 1 || static_cast<std::size_t>(sir_num) > items_.size()) return nullptr;
  return &items_[static_cast<std::size_t>(sir_num) - 1];
}

std::string DirectoryBrowser::cell(std::size_t row, int column) const {
  if (row < 1 || row > p_.FIL.count()) return {};
  const FIL& e = p_.FIL[row - 1];
  char buf[32];
  switch (column) {
    case 0:
      return to_utf8(e.NAME.value());
    case 1:
      return format_date(e.DATE);
    case 2:
      return format_file_time(e.TIME);
    case 3: {
      // The real size: FIL:SIZE cannot hold one of 2 GiB or more.
      const ListedItem* it = item(e.SIR_NUM);
      return pad_left(format_thousands(it ? it->size : static_cast<std::uintmax_t>(std::max(e.SIZE, 0))), 9);
    }
    case 4:
      std::snprintf(buf, sizeof buf, "%3d", static_cast<int>(e.ATTRIB));
      return buf;
    case 5:
      return std::string(e.STAT.view());
    case 6:
      std::snprintf(buf, sizeof buf, "%4d", static_cast<int>(e.SIR_NUM));
      return buf;
    default:
      return {};
  }
}

bool DirectoryBrowser::enter(const std::string& dir, const std::string& root, bool report) {
  std::vector<ListedItem> items;
  int err = list_directory(dir, items);
  if (err == 0 && ::chdir(dir.c_str()) != 0) err = errno;
  if (err != 0) {
    if (report) prompts_.message("Bu dizine girilemiyor: " + dir + "\n" + reason(err));
    return false;
  }
  path_ = dir;
  root_ = root;
  show_path();
  fill(std::move(items));
  return true;
}

void DirectoryBrowser::fill(std::vector<ListedItem> items) {
  FileQueue& q = p_.FIL;
  q.clear();
  total_ = 0;
  files_ = 0;
  items_ = std::move(items);
  std::int32_t n = 0;
  for (const ListedItem& it : items_) {
    FIL& e = q.buf;
    store::fill_file_entry(e, it.name, it.st);
    e.SIR_NUM = ++n;
    const bool enterable = it.directory && !is_dot_entry(it.name);
    e.STAT = enterable ? "DIR" : "   ";
    q.append();
    ++total_;
    if (!enterable) ++files_;
  }
  q.sort([](const FIL& a, const FIL& b) {
    if (a.ATTRIB != b.ATTRIB) return a.ATTRIB < b.ATTRIB;
    return collate_less(a.NAME.view(), b.NAME.view());
  });
  q.buf.clear();
  window_.set_field(kTotalField, std::to_string(total_));
  window_.set_field(kFilesField, std::to_string(files_));
  if (view_) view_->list_filled();
}

void DirectoryBrowser::show_path() { window_.set_field(kPathField, path_); }

}  // namespace burs
