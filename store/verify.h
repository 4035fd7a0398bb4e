#pragma once

// The whole check of a working directory's result file and ranking file,
// as the batch tool's `verify` and the desktop program's DOĞRULA make it:
// each file's structure, every record against its checksum and keys, and
// the result file's whole journal. Each file is read in one consistent
// state beside a program that may be writing it.

#include <string>
#include <vector>

namespace burs::store {

struct Verdict {
  std::vector<std::string> lines;  // the report, one line per finding
  bool sound = true;               // nothing damaged, the journal's chain whole
};

// The files of the folder `dir`.
Verdict verify_files(const std::string& dir);

}  // namespace burs::store
