#pragma once

// Line-oriented text writer: create, open, append one line, close. Lines are
// written as given (Windows-1254 bytes), control characters in them as
// blanks, and end in CR LF. The file is readable by its owner only; a name
// held by a link, or by a store, is refused.

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "records/status.h"
#include "store/replacement.h"

namespace burs::store {

class TextWriter {
 public:
  TextWriter() = default;
  ~TextWriter();
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;

  void set_name(std::string name) { name_ = std::move(name); }
  const std::string& name() const { return name_; }

  // Creates the file empty (replacing an existing one); does not open it.
  Status create();
  // Opens the file for appending; FileNotFound when it does not exist. An
  // append starts on a whole line: a file whose last line was cut (a full
  // disk, a kill) loses that cut line first; a last line that lacks only
  // its LF gets it; a tail longer than any line (not a line of this
  // program's) is ended with CR LF rather than removed.
  Status open();
  Status append(std::string_view line);
  Status close();
  bool is_open() const { return f_ != nullptr; }

 private:
  // Puts the end of the open file on a line's start (see open()).
  Status start_on_whole_line();

  std::string name_;
  std::FILE* f_ = nullptr;
  std::string line_;  // the line as written
  std::unique_ptr<HeldFile> held_;
};

}  // namespace burs::store
