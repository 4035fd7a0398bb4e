#pragma once

// A backup of the result file: a whole copy (results and journal) of one
// consistent state of it, taken through SQLite's online backup beside
// programs that read or write the file, written as a new file and checked
// before it takes its name.

#include <string>

#include "records/clock.h"
#include "records/status.h"
#include "store/environment.h"
#include "store/journal.h"

namespace burs::store {

// What a backup holds.
struct BackupCopied {
  long long results = 0;
  ChainState journal;  // the copy's journal as its check found it
};

// Copies the result file `source` as `target`, a name where no file stands
// yet: under a hidden temporary name beside `target`, then checked (it
// opens as a result file, every page and key sound, its journal's chain
// the same as the source's, as many results as the source held at the
// copy's moment) and only then moved into place, so that a run that fails
// or is killed leaves nothing under `target`. Never over the result file
// itself, its side files, a file the program holds or another store
// (output_may_go_to). `copied` tells what the backup holds. Both files are
// opened in `env`.
Status back_up_result_file(const std::string& source, const std::string& target, BackupCopied& copied,
                           const Environment& env = {});

// The name the desktop program gives a backup in the working directory:
// "Sonuc yedek 2027-01-03 10-53-45.tps" (from the second in the same second
// " (2)" and so on).
std::string backup_file_name(const LocalTime& t, int copy);

}  // namespace burs::store
