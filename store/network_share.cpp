#include <sys/vfs.h>

#include <filesystem>
#include <string>

#include "store/indexed_file.h"

namespace burs::store {

namespace {

FileSystemProbe& file_system_probe() {
  static FileSystemProbe probe;
  return probe;
}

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

void set_file_system_probe(FileSystemProbe probe) { file_system_probe() = std::move(probe); }

const char* network_share_of(const std::string& path) {
  const std::string dir = directory_holding(path);
  const FileSystemProbe& probe = file_system_probe();
  return network_file_system_name(probe ? probe(dir) : statfs_type(dir));
}

Status writable_here(const std::string& path, const std::string& shown) {
  const char* share = network_share_of(path);
  if (!share) return Status::ok();
  return Status::error(Code::Io,
                       std::string("Dosyaya yazılmaz: çalışma dizini bir ağ paylaşımında (") + share +
                           "); orada iki bilgisayar aynı dosyaya birlikte yazıp onu bozabilir. Yazmak için bu "
                           "bilgisayarın diskinde bir dizin seçin; okumak her yerde olur",
                       shown);
}

}  // namespace burs::store
