// Guards the layers of the code: every "folder/..." include of the tree must
// point at the file's own folder or at a layer below it; every library must
// link exactly the libraries its files include, all of them PRIVATE, so that
// nothing reaches a library's headers but what links it; the libraries kept
// to one library (SQLite, ODBC, libxlsxwriter) are linked by exactly the
// libraries that include them and included by no header; and every test
// program links exactly the libraries its files (and the test support they
// include) include.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The layers, lowest first. A folder may include its own headers and those
// of any folder on a lower row; folders on one row do not know each other.
const std::map<std::string, int>& layer_rows() {
  static const std::map<std::string, int> rows = {
      {"files", 0},      {"records", 0},                                       // ground
      {"store", 1},      {"database", 1},                                      // storage
      {"ui", 2},         {"serverstore", 2},                                   // interfaces, the server's store
      {"state", 3},                                                            // state
      {"evaluation", 4}, {"lookup", 4},      {"reports", 4},   {"sheets", 4},  // window logic
      {"app", 5},        {"outputs", 5},     {"printouts", 5}, {"audit", 5},   // upper logic
      {"listings", 6},                                                         // listings
      {"gui", 7},        {"cli", 7},                                           // front ends
  };
  return rows;
}

// Headers of the libraries that one library keeps to itself, and the link
// that brings each.
const std::map<std::string, std::string>& private_headers() {
  static const std::map<std::string, std::string> h = {
      {"sqlite3.h", "SQLite::SQLite3"},     {"sql.h", "PkgConfig::ODBC"},
      {"sqlext.h", "PkgConfig::ODBC"},      {"sqltypes.h", "PkgConfig::ODBC"},
      {"sqlucode.h", "PkgConfig::ODBC"},    {"xlsxwriter.h", "PkgConfig::XLSXWRITER"},
      {"openssl/evp.h", "OpenSSL::Crypto"},
  };
  return h;
}

// Folders of the tree that are not libraries.
bool exempt(const std::string& folder) {
  return folder == "tests" || folder == "bench" || folder == "build" || folder.empty() || folder[0] == '.' ||
         folder.rfind("build", 0) == 0;
}

struct Include {
  std::string file;  // relative to the root
  int line;
  std::string target;  // "store/indexed_file.h" or <sqlite3.h>
  bool quoted;
};

struct Folder {
  std::set<std::string> included;  // folders included
  std::set<std::string> external;  // links that its private headers need
};

// `#include "x"` or `#include <x>` on a line: the target and whether it is
// quoted; empty when the line is no include.
std::pair<std::string, bool> include_on(std::string_view line) {
  auto skip = [&] {
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  };
  skip();
  if (line.empty() || line.front() != '#') return {};
  line.remove_prefix(1);
  skip();
  if (line.substr(0, 7) != "include") return {};
  line.remove_prefix(7);
  skip();
  if (line.empty() || (line.front() != '"' && line.front() != '<')) return {};
  const char close = line.front() == '"' ? '"' : '>';
  const auto end = line.find(close, 1);
  if (end == std::string_view::npos) return {};
  return {std::string(line.substr(1, end - 1)), close == '"'};
}

std::vector<Include> includes_of(const fs::path& root, const fs::path& file) {
  std::vector<Include> out;
  std::ifstream in(file);
  std::string text;
  int n = 0;
  while (std::getline(in, text)) {
    ++n;
    auto [target, quoted] = include_on(text);
    if (!target.empty()) out.push_back({fs::relative(file, root).generic_string(), n, std::move(target), quoted});
  }
  return out;
}

// The links declared by calls of `function` (burs_library or burs_test) in
// a CMakeLists.txt: `function(NAME folder [PRIVATE] links...)`, by folder.
struct Links {
  std::set<std::string> libraries;  // folders of the burs_ libraries
  std::set<std::string> external;   // the other targets
  bool passed_on = false;           // some of them PUBLIC or INTERFACE
};

std::map<std::string, Links> declared_links(const fs::path& cmake, const std::string& function) {
  std::ifstream in(cmake);
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string text = ss.str();
  std::map<std::string, Links> out;
  const std::string call = function + "(";
  for (auto at = text.find(call); at != std::string::npos; at = text.find(call, at + 1)) {
    if (at > 0 && (std::isalnum(static_cast<unsigned char>(text[at - 1])) || text[at - 1] == '_')) continue;
    const auto close = text.find(')', at);
    if (close == std::string::npos) break;
    std::istringstream args(text.substr(at + call.size(), close - at - call.size()));
    std::string name, folder, word;
    args >> name >> folder;
    if (name == "name") continue;  // the function's own definition
    Links links;
    while (args >> word) {
      if (word == "PUBLIC" || word == "INTERFACE") {
        links.passed_on = true;
      } else if (word.rfind("burs_", 0) == 0) {
        links.libraries.insert(word.substr(5));
      } else if (word.find("::") != std::string::npos) {
        links.external.insert(word);
      }
    }
    out[folder] = links;
  }
  return out;
}

// The folders of the libraries that `file` includes, following the
// includes of test support (a file under tests/) to what they include.
void libraries_included(const fs::path& root, const fs::path& file, std::set<std::string>& libraries,
                        std::set<fs::path>& seen) {
  if (!seen.insert(file).second) return;
  for (const Include& inc : includes_of(root, file)) {
    if (!inc.quoted) continue;
    const fs::path support = root / "tests" / inc.target;
    const fs::path beside = file.parent_path() / inc.target;
    if (fs::is_regular_file(support)) {
      libraries_included(root, support, libraries, seen);
    } else if (fs::is_regular_file(beside)) {
      libraries_included(root, beside, libraries, seen);
    } else if (const auto slash = inc.target.find('/'); slash != std::string::npos) {
      libraries.insert(inc.target.substr(0, slash));
    }
  }
}

std::string join(const std::set<std::string>& s) {
  std::string r;
  for (const auto& x : s) r += (r.empty() ? "" : " ") + x;
  return r.empty() ? "(none)" : r;
}

// Every breach of the layers in the tree at `root`, one line each.
std::vector<std::string> layer_breaches(const fs::path& root) {
  std::vector<std::string> out;
  const auto& rows = layer_rows();
  std::map<std::string, Folder> folders;
  std::vector<fs::path> files;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const fs::path rel = fs::relative(it->path(), root);
    const std::string top = rel.begin()->string();
    if (exempt(top)) {
      if (it->is_directory()) it.disable_recursion_pending();
      continue;
    }
    const std::string ext = it->path().extension().string();
    if (it->is_regular_file() && (ext == ".h" || ext == ".cpp")) files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    const std::string rel = fs::relative(file, root).generic_string();
    const std::string own = rel.substr(0, rel.find('/'));
    if (!rows.count(own)) {
      out.push_back(rel + ": folder " + own + " is in no layer");
      continue;
    }
    const bool header = file.extension() == ".h";
    // The programs' main files belong to their front end but are no library.
    const bool program = rel.find("/main/") != std::string::npos;
    for (const Include& inc : includes_of(root, file)) {
      const std::string where = inc.file + ":" + std::to_string(inc.line) + ": ";
      if (!inc.quoted) {
        const auto lib = private_headers().find(inc.target);
        if (lib == private_headers().end()) continue;
        if (header) out.push_back(where + "header includes <" + inc.target + ">, which is private to one library");
        if (!program) folders[own].external.insert(lib->second);
        continue;
      }
      const auto slash = inc.target.find('/');
      if (slash == std::string::npos) continue;
      const std::string to = inc.target.substr(0, slash);
      if (to == own) continue;
      const auto row = rows.find(to);
      if (row == rows.end()) {
        out.push_back(where + "includes \"" + inc.target + "\" from " + to + ", which is in no layer");
        continue;
      }
      if (row->second >= rows.at(own)) {
        out.push_back(where + "includes \"" + inc.target + "\": " + own + " may not use " + to +
                      (row->second == rows.at(own) ? " (same layer)" : " (a higher layer)"));
        continue;
      }
      if (!program) folders[own].included.insert(to);
    }
    if (!program) folders[own];
  }
  // Links declared against includes made.
  const auto links = declared_links(root / "CMakeLists.txt", "burs_library");
  std::set<std::string> kept;  // the links that private headers need
  for (const auto& [header, lib] : private_headers()) kept.insert(lib);
  for (const auto& [name, f] : folders) {
    const auto l = links.find(name);
    if (l == links.end()) {
      out.push_back("CMakeLists.txt: no burs_library for folder " + name);
      continue;
    }
    if (f.included != l->second.libraries)
      out.push_back("CMakeLists.txt: " + name + " links " + join(l->second.libraries) + " but its files include " +
                    join(f.included));
    if (l->second.passed_on)
      out.push_back("CMakeLists.txt: " + name + " passes links on (PUBLIC), so what links it reaches more");
    std::set<std::string> linked;
    for (const auto& lib : l->second.external)
      if (kept.count(lib)) linked.insert(lib);
    if (f.external != linked)
      out.push_back("CMakeLists.txt: " + name + " links " + join(linked) + " but its files include the headers of " +
                    join(f.external));
  }
  // Each test program against the includes of its files.
  const fs::path tests = root / "tests";
  for (const auto& [folder, l] : declared_links(tests / "CMakeLists.txt", "burs_test")) {
    std::set<std::string> used;
    std::set<fs::path> seen;
    if (fs::is_directory(tests / folder))
      for (const auto& entry : fs::directory_iterator(tests / folder))
        if (entry.path().extension() == ".cpp" || entry.path().extension() == ".h")
          libraries_included(root, entry.path(), used, seen);
    if (used != l.libraries)
      out.push_back("tests/CMakeLists.txt: tests/" + folder + " links " + join(l.libraries) +
                    " but its files include " + join(used));
  }
  return out;
}

std::string lines(const std::vector<std::string>& v) {
  std::string r;
  for (const auto& s : v) r += s + "\n";
  return r;
}

TEST(Layers, TheTreeKeepsItsLayers) {
  const auto breaches = layer_breaches(BURS_SOURCE_DIR);
  EXPECT_TRUE(breaches.empty()) << lines(breaches);
}

// A small source tree of a test's own, written file by file.
struct SmallTree {
  burs::test::TempDir dir;
  fs::path root = dir.path();
  void write(const std::string& rel, const std::string& text) const {
    fs::create_directories((root / rel).parent_path());
    std::ofstream(root / rel) << text;
  }
};

// A small tree with one breach of each kind: each is named with its file and
// line, and a sound tree gives none.
TEST(Layers, EachBreachIsNamedWithItsFileAndLine) {
  SmallTree tree;
  const fs::path& root = tree.root;
  tree.write("CMakeLists.txt",
             "burs_library(burs_records records)\n"
             "burs_library(burs_store store PRIVATE burs_records SQLite::SQLite3)\n"
             "burs_library(burs_outputs outputs PRIVATE burs_store burs_records burs_lookup)\n");
  tree.write("records/a.h", "#pragma once\n");
  tree.write("store/b.h", "#pragma once\n#include \"records/a.h\"\n");
  tree.write("store/b.cpp", "#include \"store/b.h\"\n#include <sqlite3.h>\n");
  tree.write("outputs/c.h", "#pragma once\n#include \"store/b.h\"\n");
  tree.write("outputs/c.cpp", "#include \"outputs/c.h\"\n#include \"records/a.h\"\n");
  tree.write("tests/t.cpp", "#include \"outputs/c.h\"\n");
  EXPECT_EQ(lines(layer_breaches(root)),
            "CMakeLists.txt: outputs links lookup records store but its files include records store\n");

  tree.write("store/b.cpp", "#include \"store/b.h\"\n\n#include \"outputs/c.h\"\n");
  tree.write("store/b.h", "#pragma once\n#include <sqlite3.h>\n#include \"records/a.h\"\n");
  tree.write("records/d.cpp", "#include \"records/a.h\"\n#include \"store/b.h\"\n");
  tree.write("outputs/c.cpp",
             "#include \"outputs/c.h\"\n#include \"records/a.h\"\n#include \"app/e.h\"\n#include \"misc/g.h\"\n");
  tree.write("extra/f.cpp", "\n");
  const std::string got = lines(layer_breaches(root));
  for (const char* expected : {
           "extra/f.cpp: folder extra is in no layer\n",
           "outputs/c.cpp:3: includes \"app/e.h\": outputs may not use app (same layer)\n",
           "outputs/c.cpp:4: includes \"misc/g.h\" from misc, which is in no layer\n",
           "records/d.cpp:2: includes \"store/b.h\": records may not use store (a higher layer)\n",
           "store/b.cpp:3: includes \"outputs/c.h\": store may not use outputs (a higher layer)\n",
           "store/b.h:2: header includes <sqlite3.h>, which is private to one library\n",
       })
    EXPECT_NE(got.find(expected), std::string::npos) << "missing: " << expected << "in:\n" << got;
}

// The links themselves: one passed on, one to a private library that no file
// needs and one missing, and a test program that reaches a library through
// its support files without linking it.
TEST(Layers, LinksPassedOnOrAmissAreNamed) {
  SmallTree tree;
  const fs::path& root = tree.root;
  tree.write("CMakeLists.txt",
             "burs_library(burs_records records)\n"
             "burs_library(burs_store store PUBLIC burs_records PRIVATE SQLite::SQLite3)\n"
             "burs_library(burs_database database PRIVATE burs_records PkgConfig::ODBC)\n");
  tree.write("records/a.h", "#pragma once\n");
  tree.write("store/b.h", "#pragma once\n#include \"records/a.h\"\n");
  tree.write("store/b.cpp", "#include \"store/b.h\"\n#include <sqlite3.h>\n");
  tree.write("database/c.cpp", "#include \"records/a.h\"\n#include <sqlite3.h>\n");
  tree.write("tests/CMakeLists.txt", "burs_test(test_store store burs_records)\nburs_test(test_x x burs_store)\n");
  tree.write("tests/support/s.h", "#pragma once\n#include \"store/b.h\"\n");
  tree.write("tests/store/b_test.cpp", "#include \"support/s.h\"\n#include \"records/a.h\"\n");
  EXPECT_EQ(lines(layer_breaches(root)),
            "CMakeLists.txt: database links PkgConfig::ODBC but its files include the headers of SQLite::SQLite3\n"
            "CMakeLists.txt: store passes links on (PUBLIC), so what links it reaches more\n"
            "tests/CMakeLists.txt: tests/store links records but its files include records store\n"
            "tests/CMakeLists.txt: tests/x links store but its files include (none)\n");
}

}  // namespace
