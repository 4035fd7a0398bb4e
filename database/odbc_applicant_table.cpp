#include "database/odbc_applicant_table.h"

namespace burs::database {
namespace {

// Placeholder until the ODBC table lands: every open fails.
class Unavailable : public Applicants {
 public:
  Status open(std::string_view) override { return Status::error(Code::Io, "Veritabanı bağlantısı kurulamadı"); }
  void close() override {}
  bool is_open() const override { return false; }
  Status select(std::string_view) override { return Status::error(Code::NotOpen, "Tablo açık değil"); }
  Status select(std::string_view, std::string_view) override { return Status::error(Code::NotOpen, "Tablo açık değil"); }
  Status next(BRS&) override { return Status::error(Code::NotOpen, "Tablo açık değil"); }
};

}  // namespace

std::unique_ptr<Applicants> make_odbc_applicant_table() { return std::make_unique<Unavailable>(); }

}  // namespace burs::database
