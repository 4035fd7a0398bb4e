#pragma once

// The applicant table's definition, derived from the applicant record's
// layout: one column per field, named as the field, with the types an Oracle
// table would give them (fixed-width texts CHAR, NUL-terminated texts
// VARCHAR, the application date DATE, the state a small number), OGRNO the
// key. Used by the tests' tables and by the demo database.

#include <string>

namespace burs::database {

enum class Dialect {
  Oracle,
  PostgreSql,  // table ogr.burs
  MariaDb,     // table BURS of the database OGR (names of tables keep their case)
  Sqlite,      // table BURS of its own file, reached as OGR.BURS once attached
};

// The column type of each field of BRS, in the field's order.
std::string column_type(Dialect dialect, int field_index);

// CREATE TABLE statement of the applicant table.
std::string create_table_sql(Dialect dialect);

}  // namespace burs::database
