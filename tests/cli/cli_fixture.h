#pragma once

// The batch tool run in-process for the tests: its standard input given as a
// text, its standard output and error captured, the current directory put
// back afterwards; temporary directories for it to work in.

#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/commands.h"
#include "support/temp_dir.h"

namespace burs::test {

struct Outcome {
  int rc;
  std::string out;
  std::string err;
};

// Everything written to a temporary stream, which is then closed.
inline std::string drain(std::FILE* f) {
  std::string s;
  std::rewind(f);
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) s.append(buf, n);
  std::fclose(f);
  return s;
}

// `burs-batch words...` with `input` as its standard input.
// The tool's files are opened in `files` (a test's hooks).
inline Outcome run_batch(std::vector<std::string> words, std::string_view input = {},
                         const store::Environment& files = {}) {
  words.insert(words.begin(), "burs-batch");
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  std::FILE* in = std::tmpfile();
  if (!input.empty()) std::fwrite(input.data(), 1, input.size(), in);
  std::rewind(in);
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  int rc;
  {
    CurrentDirGuard cwd;
    rc = cli::run(static_cast<int>(words.size()), argv.data(), in, out, err, files);
  }
  std::fclose(in);
  return {rc, drain(out), drain(err)};
}

// The same working in `dir` with the registry file dir/registry.reg, so that
// the machine's setting is never read.
inline Outcome run_batch_in(const std::string& dir, std::vector<std::string> words) {
  words.insert(words.begin(), {"--dir", dir, "--registry", dir + "/registry.reg"});
  return run_batch(std::move(words));
}

}  // namespace burs::test
