#include "printouts/receipt_pdf.h"

#include <dlfcn.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>

#include "printouts/receipt_painter.h"
#include "store/replacement.h"

namespace burs::printouts {

namespace {

constexpr const char* kCaption = "PUAN AYRINTISI";

// Paints through the module of the running program, then writes the page
// into `path`.
Status paint(const evaluation::Receipt& r, const LocalTime& printed, const std::string& path,
             const std::string& shown) {
  PaintReceipt painter = nullptr;
  if (Status s = load_painter(painter_module_path(), shown, painter); !s) return s;
  Status result = Status::error(Code::Io, "PDF dosyası yazılamadı", shown);
  std::string pdf;
  painter(r, printed, pdf, shown, result);
  if (!result) return result;
  return store::write_whole_file(path, pdf, "PDF dosyası yazılamadı", shown);
}

// Painted under a temporary name, then put in place: over an earlier file of
// that name, or only where there is none (`only_new`).
Status write_in_place(const evaluation::Receipt& r, const LocalTime& printed, const std::string& file_name,
                      bool only_new) {
  store::Replacement file(file_name);
  if (!file.status()) return file.status();
  if (Status s = paint(r, printed, file.temp_name(), file_name); !s) return s;
  return only_new ? file.commit_new() : file.commit();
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
  return store::stamped_file_name(std::string(kCaption) + " " + std::string(number), t, copy, ".pdf");
}

Status write_receipt_pdf(const evaluation::Receipt& r, const LocalTime& printed, const std::string& file_name) {
  return write_in_place(r, printed, file_name, false);
}

Status write_new_receipt_pdf(const evaluation::Receipt& r, const Clock& clock, std::string& written,
                             const std::string& dir) {
  const LocalTime t = clock ? clock() : local_now();
  return store::save_under_first_free_name(
      dir, [&](int copy) { return receipt_file_name(r.number, t, copy); }, written,
      [&](const std::string& name) { return write_in_place(r, t, name, true); });
}

}  // namespace burs::printouts
