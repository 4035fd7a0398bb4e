#include "app/result_file_opener.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "files/new_file.h"

namespace burs {

namespace {

// Whether this user may write in the folder of `file`.
bool may_write_folder(const std::string& file) {
  std::error_code ec;
  const std::filesystem::path path = std::filesystem::absolute(file, ec);
  if (ec) return true;
  return ::access(path.parent_path().string().c_str(), W_OK) == 0;
}

// Whether this user may write in the folder of `file` and the file itself,
// where it exists.
bool may_write(const std::string& file) {
  if (!may_write_folder(file)) return false;
  std::error_code ec;
  const std::filesystem::path path = std::filesystem::absolute(file, ec);
  return ec || !std::filesystem::exists(path, ec) || ::access(path.c_str(), W_OK) == 0;
}

}  // namespace

void open_or_create_result_file(Program& p, ui::Window& frame, ui::Prompts& prompts) {
  store::ResultFile* file = p.local_results();
  // Results kept elsewhere than in a file of the folder have nothing to open here.
  if (!file) return;
  // What a run killed in this folder earlier left half-written goes first.
  files::remove_leftover_temporaries(p.workdir.empty() ? "." : p.workdir);
  // A file open already keeps its name: opened again, it says so.
  if (!file->is_open()) file->set_name_in(p.workdir, store::kResultFileName);
  Status s = file->open();
  if (s.is(Code::AlreadyOpen)) {
    // The file opened by an earlier "Dizin" stays in use, as it was.
    prompts.message(with_file(s));
  } else {
    p.result_file = {};
    p.result_file.tried = true;
    if (s) {
      frame.set_zone(1, "SONUÇ DOSYASI AÇILIYOR");
      frame.redraw();
    } else if (s.is(Code::FileNotFound)) {
      frame.set_zone(1, "YENİ SONUÇ DOSYASI YARATILIYOR");
      frame.redraw();
      // A failure to create or then open the new file is reported: leaving it
      // silent would let the user work on with no result file.
      s = file->create();
      if (s) s = file->open();
      if (!s) prompts.message(with_file(s));
    } else if (!s.is(Code::InUse) && !s.is(Code::NotOurs) && !may_write(file->file_name())) {
      // The results can still be read; writing them is refused.
      const Status reading = file->open_for_reading();
      p.result_file.read_only = reading.is_ok();
      prompts.message(with_file(reading ? s : reading));
    } else {
      prompts.message(with_file(s));
    }
    if (!s) p.result_file.failure = s;
    // A broken journal is said, never a reason to refuse the results.
    if (file->is_open() && !file->chain_at_open().sound())
      prompts.message(file->chain_at_open().text() + " : " + file->file_name());
  }
  frame.set_zone(1, " ");
  frame.redraw();
}

std::string result_file_problem(const Program& p) {
  const Program::ResultFileState& state = p.result_file;
  if (p.SONUC.is_open() && !state.read_only) return "";
  if (!state.tried && !p.SONUC.is_open()) {
    return "Sonuç dosyası açık değil: henüz çalışma dizini seçilmedi. Önce \"Dizin\" (Ctrl+D) ile çalışma dizinini "
           "seçin.";
  }
  const std::string name = state.failure.file().empty() ? p.in_workdir(store::kResultFileName) : state.failure.file();
  if (state.read_only) {
    return std::string("Sonuç dosyası yalnız okumak için açık: ") +
           (may_write_folder(name) ? "bu dosyaya yazma izni yok" : "bu dizine yazma izni yok") +
           ". Sonuçlar okunabilir, değiştirilemez (" + name + ").";
  }
  if (state.failure.is(Code::InUse)) {
    return "Sonuç dosyası açık değil: " + name +
           " başka bir program tarafından kullanılıyor (aynı dizinde açık başka bir BURS programı olabilir).";
  }
  // A file of the folder that may not be written or read says why itself.
  if (!may_write_folder(name)) return "Sonuç dosyası açık değil: bu dizine yazma izni yok (" + name + ").";
  if (state.failure.is_ok()) return "Sonuç dosyası açık değil.";
  return "Sonuç dosyası açık değil: " + with_file(state.failure);
}

}  // namespace burs
