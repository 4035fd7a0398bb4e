#include "printouts/receipt_pdf.h"

#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>

#include "printouts/receipt_painter.h"
#include "store/replacement.h"

namespace burs::printouts {

namespace {

constexpr const char* kCaption = "PUAN AYRINTISI";

std::string in_dir(const std::string& dir, const std::string& name) {
  return dir.empty() ? name : (std::filesystem::path(dir) / name).string();
}

// Paints through the module of the running program into `path`.
Status paint(const evaluation::Receipt& r, const LocalTime& printed, const std::string& path,
             const std::string& shown) {
  PaintReceipt painter = nullptr;
  if (Status s = load_painter(painter_module_path(), shown, painter); !s) return s;
  Status result = Status::error(Code::Io, "PDF dosyası yazılamadı", shown);
  painter(r, printed, path, shown, result);
  return result;
}

}  // namespace

std::string painter_module_path() {
  std::error_code ec;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
  // (Never a name relative to the current folder: code is loaded from it.)
  if (ec || !program.is_absolute()) return {};
  return (program.parent_path().parent_path() / BURS_PAINTER_MODULE).string();
}

Status load_painter(const std::string& module, const std::string& shown, PaintReceipt& paint) {
  // Each module once; a module that would not load is tried again next time.
  static std::mutex mutex;
  static std::map<std::string, PaintReceipt> loaded;
  const std::lock_guard<std::mutex> lock(mutex);
  if (const auto it = loaded.find(module); it != loaded.end()) {
    paint = it->second;
    return Status::ok();
  }
  auto failed = [&](const char* why) {
    std::string text = "PDF yazıcısı yüklenemedi";
    if (!module.empty()) text += " (" + module + ")";
    if (why && *why) text += std::string(": ") + why;
    return Status::error(Code::Io, text, shown);
  };
  if (module.empty()) return failed("programın yeri okunamadı");
  // Never unloaded: Qt keeps state of its own for the whole process.
  void* handle = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return failed(::dlerror());
  void* entry = ::dlsym(handle, kPainterEntry);
  if (!entry) return failed(::dlerror());
  paint = reinterpret_cast<PaintReceipt>(entry);
  loaded.emplace(module, paint);
  return Status::ok();
}

std::string receipt_file_name(std::string_view number, const LocalTime& t, int copy) {
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, " %04d-%02d-%02d %02d-%02d-%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  std::string name = std::string(kCaption) + " " + std::string(number) + stamp;
  if (copy > 1) name += " (" + std::to_string(copy) + ")";
  return name + ".pdf";
}

Status write_receipt_pdf(const evaluation::Receipt& r, const LocalTime& printed, const std::string& file_name) {
  store::Replacement file(file_name);
  if (!file.status()) return file.status();
  if (Status s = paint(r, printed, file.temp_name(), file_name); !s) return s;
  return file.commit();
}

Status write_new_receipt_pdf(const evaluation::Receipt& r, const Clock& clock, std::string& written,
                             const std::string& dir) {
  const LocalTime t = clock ? clock() : local_now();
  for (int copy = 1; copy <= 9999; ++copy) {
    const std::string name = in_dir(dir, receipt_file_name(r.number, t, copy));
    std::error_code ec;
    const auto type = std::filesystem::symlink_status(name, ec).type();
    if (type != std::filesystem::file_type::not_found && type != std::filesystem::file_type::none) continue;
    store::Replacement file(name);
    if (!file.status()) return file.status();
    if (Status s = paint(r, t, file.temp_name(), name); !s) return s;
    Status s = file.commit_new();
    if (s.is(Code::DuplicateKey)) continue;  // made by someone else meanwhile
    if (s) written = name;
    return s;
  }
  return Status::error(Code::Io, "Dosyaya yeni bir ad bulunamadı", in_dir(dir, receipt_file_name(r.number, t)));
}

}  // namespace burs::printouts
