#pragma once

#include <cstddef>
#include <memory>

#include "database/applicants.h"

namespace burs::database {

// Rows of one page where the driver holds a select's whole result in memory
// before the first row is read (MariaDB's, PostgreSQL's): the program's
// selects of the whole table are then read in pages of the key, in its
// order, so that the memory does not grow with the table.
inline constexpr std::size_t kApplicantPageRows = 1000;

// The applicant table over ODBC; the connection text is the ODBC connection
// string. `page_rows` 0 reads every select in one pass, whatever the driver.
std::unique_ptr<Applicants> make_odbc_applicant_table(std::size_t page_rows = kApplicantPageRows);

}  // namespace burs::database
