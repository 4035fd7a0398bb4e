#pragma once

// Program-wide state. main owns one Program; every window's logic gets it by
// reference. Tests make a fresh one. What it holds, and who shares it:
//
//   SONUC      the result file "Sonuc.tps" (store::Results): opened by
//              "Dizin", written by DEGERLENDIRME and SONUC ARAMA (EKLE,
//              DÜZELT, SİL), read by the listings, SONUC AKTARMA, &ASCII and
//              the score receipt. Every change and every pass goes through it.
//   RAPOR      the ranking file: written by SONUC AKTARMA, read by &TEXT.
//   BURS()     the applicant table: DEGERLENDIRME, DENETİM and &ASCII.
//   GLO.I      the shared counter: what the evaluation, the search screen, the
//              listings, the transfer and the exports count, and what the
//              report window shows.
//   FIL        the directory browser's list ("Dizin", the frame, &TEXT).
//   KONQUE     the evaluation's list rows (DEGERLENDIRME's window, the frame).
//   SONUCQUE   the result list: SONUC ARAMA, the listings, the frame, the
//              batch tool's results.
//   SONUC1QUE  the surname listing's second list (the frame clears it).
//   workdir, result_file, registry_file, end_requested: below.
//
// Nothing else is shared: each job reads into record buffers of its own,
// and what needs only one of these (the result file, the counter, the end
// requested) is given only that.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "database/applicants.h"
#include "records/list_records.h"
#include "records/result_records.h"
#include "store/environment.h"
#include "store/indexed_file.h"
#include "store/results.h"

namespace burs {

struct Globals {
  // The shared counter. 64 bits: a count of results never wraps.
  std::int64_t I = 0;
};

class Program {
 public:
  // Uses the real applicant table over ODBC.
  Program();
  // The same, its files opened in `files` (a test's probe, clock, hooks).
  explicit Program(const store::Environment& files);
  // Uses the given applicant table (tests), the files in `files`.
  explicit Program(std::unique_ptr<database::Applicants> applicants, const store::Environment& files = {});
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  Globals GLO;

  // Queues.
  FileQueue FIL;
  KonQueue KONQUE;
  SonucQueue SONUCQUE;
  SonucQueue SONUC1QUE;

  // The result file "Sonuc.tps" and the ranking file "SSONUC".
  store::Results SONUC;
  store::File<RAP> RAPOR;

  // The applicant table.
  database::Applicants& BURS() { return *applicants_; }

  // The working directory last chosen ("" before the first choice).
  std::string workdir;

  // How the last "Dizin" left the result file: whether one was tried, whether
  // it is open for reading only (a folder that cannot be written), and the
  // failure that keeps it closed or read-only.
  struct ResultFileState {
    bool tried = false;
    bool read_only = false;
    Status failure;
  };
  ResultFileState result_file;

  // Where the connection setting is read from: empty for the usual places
  // (system-wide, then the user's), or one registry file given by the user.
  std::string registry_file;

  // Set when the user chose to end the program at a stop prompt; windows
  // return at once and the front end ends the program.
  bool end_requested = false;

  // Closes the applicant table, then the result file (as the frame does when
  // it closes, and before the program ends at a stop prompt).
  void close_files();
  // The same when a job was cut short (a stop signal, memory run out), once
  // it has stopped: what was kept, for the line that tells the user ("...
  // Sonuc.tps kapatıldı, içinde 120 sonuç kayıtlı; yarım kalan dosya
  // bırakılmadı.").
  std::string close_files_saying_what_was_kept();
  // The line after a stop signal named `signal` ("SIGTERM").
  std::string close_files_after_stop(std::string_view signal);

 private:
  std::unique_ptr<database::Applicants> applicants_;
  std::string closed_;  // what an early close kept, for the last line
};

}  // namespace burs
