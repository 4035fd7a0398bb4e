#pragma once

// What to do about a driver's failure that the driver's own text does not
// say: recognised by the text, said in Turkish.

#include <string>
#include <string_view>

namespace burs::database {

// The advice for a diagnostic text of the applicant table's driver, or ""
// when there is none. PostgreSQL's ANSI driver (psqlodbca.so) fails at the
// first read of the table's texts with "Received an unsupported type from
// Postgres": the Unicode driver (psqlodbcw.so) is the one to name.
std::string driver_hint(std::string_view diagnostics);

}  // namespace burs::database
