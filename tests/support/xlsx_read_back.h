#pragma once

// A written workbook read back by an independent reader: openpyxl, through
// tests/sheets/read_xlsx.py, one fact a line.

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace burs::test {

// A Python that has openpyxl: the one on the path, else the system's own.
inline std::string python_with_openpyxl() {
  for (const char* p : {"python3", "/usr/bin/python3"}) {
    const std::string probe = std::string(p) + " -c 'import openpyxl' >/dev/null 2>&1";
    if (std::system(probe.c_str()) == 0) return p;
  }
  return {};
}

inline std::string output_of(const std::string& command) {
  std::string out;
  FILE* f = ::popen(command.c_str(), "r");
  if (!f) return out;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
  ::pclose(f);
  return out;
}

inline std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> out;
  std::string f;
  std::istringstream in(line);
  while (std::getline(in, f, '\t')) out.push_back(f);
  if (!line.empty() && line.back() == '\t') out.emplace_back();
  return out;
}

// What the reader printed: every line's fields after the first, by the
// first; cells by their reference.
struct ReadBack {
  std::multimap<std::string, std::vector<std::string>> facts;
  std::map<std::string, std::vector<std::string>> cells;  // kind, value, font, size, h, v, wrap, borders

  std::vector<std::string> all(const std::string& kind) const {
    std::vector<std::string> out;
    for (auto [it, end] = facts.equal_range(kind); it != end; ++it) {
      std::string joined;
      for (const auto& f : it->second) joined += (joined.empty() ? "" : " ") + f;
      out.push_back(joined);
    }
    return out;
  }
};

// Reads the sheet `sheet` (its name; the first sheet when empty) of `file`,
// the cells of A1 to (rows, columns).
inline ReadBack read_back(const std::string& python, const std::string& file, int rows, int columns,
                          const std::string& sheet = {}) {
  const std::string script = std::string(BURS_TEST_DATA) + "/../sheets/read_xlsx.py";
  std::string command =
      python + " '" + script + "' '" + file + "' " + std::to_string(rows) + " " + std::to_string(columns);
  if (!sheet.empty()) command += " '" + sheet + "'";
  const std::string out = output_of(command);
  ReadBack rb;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    auto f = fields(line);
    if (f.empty()) continue;
    const std::string kind = f[0];
    f.erase(f.begin());
    if (kind == "cell" && !f.empty()) {
      const std::string ref = f[0];
      f.erase(f.begin());
      rb.cells[ref] = f;
    } else {
      rb.facts.emplace(kind, f);
    }
  }
  return rb;
}

}  // namespace burs::test
