#pragma once

// The demo applicant database: an SQLite file holding the applicant table
// BURS (reached as OGR.BURS once the applicant table has attached it under
// that name) with synthetic applicants: Turkish names, a realistic set of
// units and departments, every answer code the scoring and the code tables
// know, blanks and codes outside the tables, and some applications that are
// not active. A few doubtful cases are planted for the check to find: an
// identity number that is not valid, one under two student numbers, an
// answer that is a code only once its blanks or case change. The same count
// always gives the same applicants.

#include <string>

#include "records/status.h"

namespace burs::database {

inline constexpr const char* kDemoDatabaseName = "ogr_burs.db";
inline constexpr int kDemoApplicants = 2000;
inline constexpr int kDemoApplicantsMax = 9'999'999;

// Writes the database to `path`, replacing a demo database there; a file
// there that is not one is left untouched and reported. The file appears
// whole or not at all.
Status write_demo_database(const std::string& path, int applicants);

// What change_demo_database changed.
struct DemoChanges {
  int answers = 0;    // active applicants who changed one or two answers
  int withdrawn = 0;  // active applications withdrawn (HDUR 0)
  int deleted = 0;    // rows deleted
  int added = 0;      // active applicants added, numbered after the last
};

// Changes the demo database at `path` in place, as applicants would after
// the office evaluated: a few in a thousand of each change of DemoChanges,
// all in one transaction, so that the file holds all of them or none. The
// same database always gets the same changes. A missing file
// (FileNotFound) and one that is not a demo database (NotOurs) are left as
// they are.
Status change_demo_database(const std::string& path, DemoChanges& done);

// The library of the SQLite ODBC driver on this machine; empty when it is
// not installed.
std::string find_sqlite_odbc_driver();

// The connection text that opens the database at `db_path` (absolute)
// through the driver library `driver`.
std::string demo_connection_text(const std::string& driver, const std::string& db_path);

}  // namespace burs::database
