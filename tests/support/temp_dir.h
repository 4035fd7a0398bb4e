#pragma once

// Temporary directories for the tests: TempDir is removed with everything in
// it when it goes; CurrentDirGuard puts the current directory back when it
// goes; TempDirTest makes a fresh directory current for a test.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace burs::test {

class TempDir {
 public:
  // A new directory in the system's temporary directory; its path is
  // canonical, so that it compares equal to what the program shows.
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "burs-test.XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed: " + pattern);
    path_ = std::filesystem::canonical(pattern).string();
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Notes the current directory and makes it current again at the end of its
// scope, whatever the code in between changed.
class CurrentDirGuard {
 public:
  CurrentDirGuard() : saved_(std::filesystem::current_path()) {}
  ~CurrentDirGuard() {
    std::error_code ec;
    std::filesystem::current_path(saved_, ec);
  }
  CurrentDirGuard(const CurrentDirGuard&) = delete;
  CurrentDirGuard& operator=(const CurrentDirGuard&) = delete;

  const std::filesystem::path& saved() const { return saved_; }

 private:
  std::filesystem::path saved_;
};

// A fresh temporary directory, current during the test; afterwards the
// current directory is put back and the directory removed.
class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::current_path(dir_); }

 private:
  TempDir tmp_;
  CurrentDirGuard cwd_;

 protected:
  const std::string dir_ = tmp_.path();
};

inline void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace burs::test
