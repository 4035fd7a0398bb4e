#pragma once

#include <memory>

#include "database/applicants.h"

namespace burs::database {

// The applicant table over ODBC; the connection text is the ODBC connection
// string.
std::unique_ptr<Applicants> make_odbc_applicant_table();

}  // namespace burs::database
