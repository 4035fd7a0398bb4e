#pragma once

// Outcome of a file or database operation: a code callers can test, a text
// for people (Turkish, UTF-8) and the name of the file concerned. Cheap when
// all is well.

#include <memory>
#include <string>
#include <string_view>

namespace burs {

enum class Code {
  Ok,
  FileNotFound,    // open: the file does not exist
  NoRecord,        // read next: no record available (end of the rows)
  RecordNotFound,  // look-up by key: no such record
  DuplicateKey,    // add: a record with that unique key exists
  AlreadyOpen,
  NotOpen,
  NotOurs,  // a file that is not of this kind or layout
  InUse,    // held open for writing by another program
  Changed,  // correct or remove: the record changed since it was read
  Io,       // any other failure of the file system or the database
};

class [[nodiscard]] Status {
 public:
  Status() = default;
  static Status ok() { return {}; }
  static Status error(Code code, std::string text, std::string file = {});

  bool is_ok() const { return !rep_; }
  explicit operator bool() const { return is_ok(); }
  Code code() const { return rep_ ? rep_->code : Code::Ok; }
  const std::string& text() const;
  const std::string& file() const;
  bool is(Code c) const { return code() == c; }

 private:
  struct Rep {
    Code code;
    std::string text;
    std::string file;
  };
  std::shared_ptr<const Rep> rep_;
};

// The usual Turkish text of a code, used when a layer has nothing better.
const char* default_text(Code c);

// The status's text followed by " : " and its file, or the text alone when
// no file is named: the form in which file failures are shown.
std::string with_file(const Status& s);

}  // namespace burs
