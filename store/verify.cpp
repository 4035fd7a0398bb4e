/*
 * Checks the result file and the ranking file of one folder and turns what it finds into report
 * lines and a verdict. Both files pass through the same helper, which appends to a shared Verdict
 * and may turn its `sound` to false but never back to true. The closing line is therefore chosen
 * last, once both files have had their say.
 */
#include "store/verify.h"

#include <filesystem>
#include <string>

#include "records/list_records.h"
#include "records/result_records.h"
#include "store/file_check.h"
#include "store/indexed_file.h"

namespace burs::store {

namespace {

// One file checked whole: its lines added to `v`.
void verify_one(const FileKind& kind, const std::string& path, const std::string& shown, bool needed, Verdict& v) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    if (needed) {
      v.lines.push_back(shown + ": dosya yok");
      v.sound = false;
    } else {
      v.lines.push_back(shown + ": dosya yok (sıralama dosyası henüz yazılmamış)");
    }
    return;
  }
  IndexedFile f(kind);
  f.set_name(path);
  // A file that cannot be opened ends only its own check; verify_files still goes on to the next
  // one.
  if (const Status s = f.open_for_reading(); !s) {
    v.lines.push_back(shown + ": açılamadı: " + s.text());
    v.sound = false;
    return;
  }
  WholeCheck found;
  std::vector<std::string> damaged;
  // The damaged records are gathered first and listed later, because the structure and count lines
  // come before them in the report.
  const Status s = check_whole(f, found, [&](const Status& d) { damaged.push_back(d.text()); });
  v.lines.push_back(shown + ": dosyanın yapısı " +
                    (found.structure ? std::string("sağlam") : "bozuk (" + found.structure.text() + ")"));
  v.lines.push_back(shown + ": " + std::to_string(found.records) + " kayıt okundu, " +
                    std::to_string(found.records - found.damaged) + " sağlam, " + std::to_string(found.damaged) +
                    " bozuk");
  for (const std::string& d : damaged) v.lines.push_back("  " + d);
  // The status gets a line of its own only when the structure and damage lines have not already
  // told of the failure.
  if (!s && found.structure && found.damaged == 0) v.lines.push_back(shown + ": " + s.text());
  if (!s) v.sound = false;
  if (kind.journaled) {
    v.lines.push_back(shown + ": " + found.chain.text());
    // A chain marked `not_yet` is reported but does not count as damage.
    if (!found.chain.not_yet && !found.chain.sound()) v.sound = false;
  }
}

}  // namespace

Verdict verify_files(const std::string& dir) {
  Verdict v;
  // `dir` is joined as it stands, so it must end in a slash: "veri/" gives "veri/Sonuc.tps", but
  // "veri" would give "veriSonuc.tps".
  verify_one(result_file_kind(), dir + "Sonuc.tps", "Sonuc.tps", true, v);
  verify_one(ranking_file_kind(), dir + "SSONUC.tps", "SSONUC.tps", false, v);
  v.lines.push_back(v.sound ? "Doğrulama tamam: dosyalarda bozukluk bulunmadı"
                            : "Doğrulama bozukluk buldu: bozuk kayıtlar hiçbir çıktıya girmez; dosyayı yedeğinden "
                              "geri alın ya da sonuçları yeniden değerlendirin");
  return v;
}

}  // namespace burs::store
