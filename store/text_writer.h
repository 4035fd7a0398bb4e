#pragma once

// Line-oriented text writer: create, open, append one line, close. Lines are
// written as given (Windows-1254 bytes) and end in CR LF.

#include <cstdio>
#include <string>
#include <string_view>

#include "records/status.h"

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
  // Opens the file for appending; FileNotFound when it does not exist.
  Status open();
  Status append(std::string_view line);
  Status close();
  bool is_open() const { return f_ != nullptr; }

 private:
  std::string name_;
  std::FILE* f_ = nullptr;
};

}  // namespace burs::store
