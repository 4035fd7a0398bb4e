#include "files/modes.h"

#include <fcntl.h>
#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace burs::files {

namespace {

constexpr mode_t kPrivateFile = S_IRUSR | S_IWUSR;
constexpr mode_t kGroupFile = kPrivateFile | S_IRGRP | S_IWGRP;
constexpr mode_t kPrivateFolder = S_IRWXU;

std::string folder_of(const std::string& name) {
  const std::filesystem::path dir = std::filesystem::path(name).parent_path();
  return dir.empty() ? "." : dir.string();
}

std::string octal(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

std::string owner_name(uid_t uid) {
  if (const passwd* pw = ::getpwuid(uid)) return pw->pw_name;
  return "uid " + std::to_string(uid);
}

bool trusted_owner(uid_t uid) { return uid == 0 || uid == ::geteuid(); }

// The folders where the walk up from a setting file ends: the user's home
// and /etc (they are checked themselves, not what is above them).
bool last_folder(const std::filesystem::path& dir) {
  if (dir == "/etc") return true;
  const char* home = std::getenv("HOME");
  if (home && *home && dir == std::filesystem::path(home).lexically_normal()) return true;
  if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_dir && dir == pw->pw_dir) return true;
  return false;
}

}  // namespace

bool shared_with_group(const std::string& dir) {
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  return (st.st_mode & S_ISGID) != 0 && (st.st_mode & S_IWGRP) != 0;
}

mode_t new_file_mode(const std::string& name) { return shared_with_group(folder_of(name)) ? kGroupFile : kPrivateFile; }

int set_new_file_mode(int fd, const std::string& name) {
  const mode_t wanted = new_file_mode(name);
  struct stat st {};
  if (::fstat(fd, &st) != 0) return errno;
  if ((st.st_mode & 07777) == wanted) return 0;
  return ::fchmod(fd, wanted) == 0 ? 0 : errno;
}

int make_private_directories(const std::string& dir) {
  if (dir.empty()) return 0;
  std::vector<std::filesystem::path> missing;
  std::error_code ec;
  for (std::filesystem::path p = std::filesystem::path(dir).lexically_normal(); !p.empty(); p = p.parent_path()) {
    if (std::filesystem::exists(p, ec)) break;
    missing.push_back(p);
    if (p == p.parent_path()) break;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    const std::string name = it->string();
    if (name.empty() || name == "." || name == "/") continue;
    // mkdir's mode passes through the umask, which may leave bits out but
    // never adds any; the mode is set afresh so that only the owner has any.
    if (::mkdir(name.c_str(), kPrivateFolder) != 0) {
      if (errno == EEXIST) continue;  // made meanwhile by someone else: left as it is
      return errno;
    }
    if (::chmod(name.c_str(), kPrivateFolder) != 0) return errno;
  }
  return 0;
}

std::string untrusted_setting_reason(const std::string& path, const struct stat& st) {
  if (!trusted_owner(st.st_uid)) return "dosyanın sahibi (" + owner_name(st.st_uid) + ") ne bu kullanıcı ne root";
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
    return "dosyaya sahibinden başkası da yazabiliyor (izinler " + octal(st.st_mode) + ")";
  // The folders as they are on disk: a link on the way leads to the folder
  // whose permissions count.
  std::error_code ec;
  std::filesystem::path dir = std::filesystem::canonical(path, ec).parent_path();
  if (ec) return "dosyanın yolu çözülemedi";
  for (;;) {
    struct stat d {};
    if (::stat(dir.c_str(), &d) != 0) return "üstündeki " + dir.string() + " dizini denetlenemedi";
    if (!trusted_owner(d.st_uid))
      return "üstündeki " + dir.string() + " dizininin sahibi (" + owner_name(d.st_uid) + ") ne bu kullanıcı ne root";
    if ((d.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (d.st_mode & S_ISVTX) == 0)
      return "üstündeki " + dir.string() + " dizinine sahibinden başkası da yazabiliyor (izinler " + octal(d.st_mode) +
             ")";
    if (last_folder(dir) || dir == dir.parent_path()) break;
    dir = dir.parent_path();
  }
  return {};
}

}  // namespace burs::files
