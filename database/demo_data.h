#pragma once

// The demo applicant database: an SQLite file holding the applicant table
// BURS (reached as OGR.BURS once the applicant table has attached it under
// that name) with synthetic applicants: Turkish names, a realistic set of
// units and departments, every answer code the scoring and the code tables
// know, blanks and codes outside the tables, and some applications that are
// not active. The same count always gives the same applicants.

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

// The library of the SQLite ODBC driver on this machine; empty when it is
// not installed.
std::string find_sqlite_odbc_driver();

// The connection text that opens the database at `db_path` (absolute)
// through the driver library `driver`.
std::string demo_connection_text(const std::string& driver, const std::string& db_path);

}  // namespace burs::database
