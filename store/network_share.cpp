#include "store/network_share.h"

#include <sys/vfs.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace burs::store {

namespace {

// File systems whose files other computers may write at the same time.
const char* network_file_system_name(long type) {
  switch (static_cast<unsigned long>(type) & 0xFFFFFFFFul) {
    case 0x6969:
      return "NFS";
    case 0x517B:
    case 0xFF534D42:
    case 0xFE534D42:
      return "SMB";
    case 0x73757245:
      return "Coda";
    case 0x5346414F:
    case 0x6B414653:
      return "AFS";
    case 0x00C36400:
      return "Ceph";
    case 0x01021997:
      return "9P";
    case 0x564C:
      return "NCP";
    case 0x01161970:
      return "GFS2";
    case 0x7461636F:
      return "OCFS2";
    case 0x0BD00BD0:
      return "Lustre";
    case 0x47504653:
      return "GPFS";
    default:
      return nullptr;
  }
}

// FUSE file systems whose files live on another computer, by their type in
// the mount table ("fuse." and the helper's name). Any other FUSE type is
// taken as local: bindfs, mergerfs, an encrypted folder (gocryptfs, encfs)
// or a disk through ntfs-3g keep their files on this computer, and an office
// whose home is such a folder must still be able to write there. The
// helpers that reach other computers are few and known.
const char* fuse_network_name(std::string_view type) {
  struct Known {
    std::string_view type;
    const char* shown;
  };
  static constexpr Known kKnown[] = {
      {"fuse.sshfs", "SSHFS"},
      {"fuse.gvfsd-fuse", "GVFS"},
      {"fuse.rclone", "rclone"},
      {"fuse.davfs", "WebDAV"},
      {"davfs", "WebDAV"},
      {"fuse.davfs2", "WebDAV"},
      {"fuse.s3fs", "S3"},
      {"fuse.goofys", "S3"},
      {"fuse.smbnetfs", "SMB"},
      {"fuse.curlftpfs", "FTP"},
      {"fuse.glusterfs", "GlusterFS"},
      {"fuse.ceph-fuse", "Ceph"},
      {"fuse.ceph", "Ceph"},
      {"fuse.gcsfuse", "Cloud Storage"},
      {"fuse.blobfuse", "Azure"},
      {"fuse.blobfuse2", "Azure"},
      {"fuse.juicefs", "JuiceFS"},
      {"fuse.afpfs", "AFP"},
  };
  for (const Known& k : kKnown) {
    if (k.type == type) return k.shown;
  }
  return nullptr;
}

// A field of the mount table with its escapes ("\040" for a space, "\011",
// "\012", "\134") undone.
std::string unescaped(std::string_view field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    const auto octal = [&](std::size_t at, char most) { return field[at] >= '0' && field[at] <= most; };
    if (field[i] == '\\' && field.size() - i >= 4 && octal(i + 1, '3') && octal(i + 2, '7') && octal(i + 3, '7')) {
      out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

// Whether the mount point `mount` holds `path` (both absolute): the same
// folder or one below it, never a name that only begins the same
// ("/mnt/a" does not hold "/mnt/ab").
bool holds(const std::string& mount, const std::string& path) {
  if (mount == "/") return true;
  if (path.compare(0, mount.size(), mount) != 0) return false;
  return path.size() == mount.size() || path[mount.size()] == '/';
}

std::string read_mount_table() {
  std::ifstream in("/proc/self/mountinfo");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

long statfs_type(const std::string& path) {
  struct statfs fs {};
  if (::statfs(path.c_str(), &fs) != 0) return 0;
  return static_cast<long>(fs.f_type);
}

// The directory that holds `path` (the file may not exist yet).
std::string directory_holding(const std::string& path) {
  const std::filesystem::path dir = std::filesystem::path(path).parent_path();
  return dir.empty() ? "." : dir.string();
}

}  // namespace

const char* fuse_network_share(std::string_view mountinfo, const std::string& real_path) {
  std::size_t best = 0;
  bool found = false;
  std::string best_type;
  while (!mountinfo.empty()) {
    const std::size_t eol = mountinfo.find('\n');
    const std::string_view line = mountinfo.substr(0, eol);
    mountinfo = eol == std::string_view::npos ? std::string_view() : mountinfo.substr(eol + 1);
    // "ID PARENT MAJ:MIN ROOT MOUNTPOINT OPTIONS [TAGS...] - TYPE SOURCE OPTIONS"
    std::vector<std::string_view> fields;
    for (std::size_t at = 0; at < line.size();) {
      const std::size_t end = std::min(line.find(' ', at), line.size());
      if (end > at) fields.push_back(line.substr(at, end - at));
      at = end + 1;
    }
    std::size_t dash = 6;
    while (dash < fields.size() && fields[dash] != "-") ++dash;
    if (fields.size() < 5 || dash + 1 >= fields.size()) continue;
    const std::string mount = unescaped(fields[4]);
    // The longest mount point that holds the path; of two at the same
    // point, the later one, mounted over the earlier.
    if (!holds(mount, real_path) || (found && mount.size() < best)) continue;
    best = mount.size();
    found = true;
    best_type = unescaped(fields[dash + 1]);
  }
  return found ? fuse_network_name(best_type) : nullptr;
}

const char* network_share_of(const std::string& path, const FileSystemProbe& probe) {
  const std::string dir = directory_holding(path);
  if (const char* name = network_file_system_name(probe ? probe(dir) : statfs_type(dir))) return name;
  // A share mounted through FUSE is known only by its type in the mount
  // table, found for the folder's real path (links resolved).
  std::error_code ec;
  const std::filesystem::path real = std::filesystem::weakly_canonical(std::filesystem::absolute(dir, ec), ec);
  if (ec) return nullptr;
  return fuse_network_share(read_mount_table(), real.string());
}

Status writable_here(const std::string& path, const std::string& shown, const FileSystemProbe& probe) {
  const char* share = network_share_of(path, probe);
  if (!share) return Status::ok();
  return Status::error(Code::Io,
                       std::string("Dosyaya yazılmaz: çalışma dizini bir ağ paylaşımında (") + share +
                           "); orada iki bilgisayar aynı dosyaya birlikte yazıp onu bozabilir. Yazmak için bu "
                           "bilgisayarın diskinde bir dizin seçin; okumak her yerde olur",
                       shown);
}

}  // namespace burs::store
