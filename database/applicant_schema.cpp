#include "database/applicant_schema.h"

#include "records/result_records.h"

namespace burs::database {

std::string column_type(Dialect dialect, int field_index) {
  const Field& f = BRS::layout().fields[static_cast<std::size_t>(field_index)];
  const std::string w = std::to_string(f.width);
  switch (f.kind) {
    case Kind::Text:
      return "CHAR(" + w + ")";
    case Kind::CStr:
    case Kind::Pic:
      return (dialect == Dialect::Oracle ? "VARCHAR2(" : "VARCHAR(") + w + ")";
    case Kind::Date:
      return "DATE";
    case Kind::U8:
      return dialect == Dialect::Oracle ? "NUMBER(3)" : "SMALLINT";
    case Kind::I16:
      return dialect == Dialect::Oracle ? "NUMBER(5)" : "SMALLINT";
    case Kind::I32:
      return dialect == Dialect::Oracle ? "NUMBER(10)" : "INTEGER";
  }
  return "VARCHAR(1)";
}

std::string create_table_sql(Dialect dialect) {
  std::string sql = "CREATE TABLE ";
  sql += dialect == Dialect::Sqlite ? "BURS" : (dialect == Dialect::PostgreSql ? "ogr.burs" : "OGR.BURS");
  sql += " (\n";
  const auto fields = BRS::layout().fields;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    sql += "  ";
    sql += fields[i].name;
    sql += ' ';
    sql += column_type(dialect, static_cast<int>(i));
    if (std::string_view(fields[i].name) == "OGRNO") sql += " NOT NULL";
    sql += ",\n";
  }
  sql += "  CONSTRAINT PK_BURS PRIMARY KEY (OGRNO)\n)";
  return sql;
}

}  // namespace burs::database
