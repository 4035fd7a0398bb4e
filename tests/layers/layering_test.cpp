// Guards the layers of the code: every "folder/..." include of the tree must
// point at the file's own folder or at a layer below it, every library must
// link exactly the libraries its files include (PUBLIC those its headers
// include), and no header includes the database or spreadsheet libraries that
// are private to one library.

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
      {"records", 0},                                                         // ground
      {"store", 1},      {"database", 1},                                     // storage
      {"state", 2},                                                           // state
      {"ui", 3},                                                              // interfaces
      {"evaluation", 4}, {"lookup", 4},   {"reports", 4},  {"sheets", 4},     // window logic
      {"app", 5},        {"outputs", 5},  {"listings", 5}, {"printouts", 5},  // upper logic
      {"gui", 6},        {"cli", 6},                                          // front ends
  };
  return rows;
}

// Headers of libraries that one library keeps to itself.
const std::set<std::string>& private_headers() {
  static const std::set<std::string> h = {"sqlite3.h", "sql.h", "sqlext.h", "sqltypes.h", "xlsxwriter.h"};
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
  std::set<std::string> from_headers, from_sources;  // folders included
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

// The library links declared in CMakeLists.txt: folder -> (public, private)
// folders, from burs_library(NAME folder [PUBLIC ...] [PRIVATE ...]).
struct Links {
  std::set<std::string> pub, priv;
};

std::map<std::string, Links> declared_links(const fs::path& cmake) {
  std::ifstream in(cmake);
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string text = ss.str();
  std::map<std::string, Links> out;
  const std::string call = "burs_library(";
  for (auto at = text.find(call); at != std::string::npos; at = text.find(call, at + 1)) {
    if (at > 0 && (std::isalnum(static_cast<unsigned char>(text[at - 1])) || text[at - 1] == '_')) continue;
    const auto close = text.find(')', at);
    if (close == std::string::npos) break;
    std::istringstream args(text.substr(at + call.size(), close - at - call.size()));
    std::string name, folder, word;
    args >> name >> folder;
    if (name == "name") continue;  // the function's own definition
    std::set<std::string>* into = nullptr;
    Links links;
    while (args >> word) {
      if (word == "PUBLIC") {
        into = &links.pub;
      } else if (word == "PRIVATE") {
        into = &links.priv;
      } else if (into && word.rfind("burs_", 0) == 0) {
        into->insert(word.substr(5));
      }
    }
    out[folder] = links;
  }
  return out;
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
        if (header && private_headers().count(inc.target))
          out.push_back(where + "header includes <" + inc.target + ">, which is private to one library");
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
      if (!program) (header ? folders[own].from_headers : folders[own].from_sources).insert(to);
    }
    if (!program) folders[own];
  }
  // Links declared against includes made.
  const auto links = declared_links(root / "CMakeLists.txt");
  for (const auto& [name, f] : folders) {
    const auto l = links.find(name);
    if (l == links.end()) {
      out.push_back("CMakeLists.txt: no burs_library for folder " + name);
      continue;
    }
    std::set<std::string> used = f.from_headers, linked = l->second.pub;
    used.insert(f.from_sources.begin(), f.from_sources.end());
    linked.insert(l->second.priv.begin(), l->second.priv.end());
    if (used != linked)
      out.push_back("CMakeLists.txt: " + name + " links " + join(linked) + " but its files include " + join(used));
    for (const auto& h : f.from_headers)
      if (!l->second.pub.count(h))
        out.push_back("CMakeLists.txt: " + name + "'s headers include " + h + ", which it links PRIVATE");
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

// A small tree with one breach of each kind: each is named with its file and
// line, and a sound tree gives none.
TEST(Layers, EachBreachIsNamedWithItsFileAndLine) {
  burs::test::TempDir dir;
  const fs::path root = dir.path();
  auto write = [&](const std::string& rel, const std::string& text) {
    fs::create_directories((root / rel).parent_path());
    std::ofstream(root / rel) << text;
  };
  write("CMakeLists.txt",
        "burs_library(burs_records records)\n"
        "burs_library(burs_store store PUBLIC burs_records PRIVATE SQLite::SQLite3)\n"
        "burs_library(burs_outputs outputs PUBLIC burs_store PRIVATE burs_records burs_lookup)\n");
  write("records/a.h", "#pragma once\n");
  write("store/b.h", "#pragma once\n#include \"records/a.h\"\n");
  write("store/b.cpp", "#include \"store/b.h\"\n#include <sqlite3.h>\n");
  write("outputs/c.h", "#pragma once\n#include \"store/b.h\"\n");
  write("outputs/c.cpp", "#include \"outputs/c.h\"\n#include \"records/a.h\"\n");
  write("tests/t.cpp", "#include \"outputs/c.h\"\n");
  EXPECT_EQ(lines(layer_breaches(root)),
            "CMakeLists.txt: outputs links lookup records store but its files include records store\n");

  write("store/b.cpp", "#include \"store/b.h\"\n\n#include \"outputs/c.h\"\n");
  write("store/b.h", "#pragma once\n#include <sqlite3.h>\n#include \"records/a.h\"\n");
  write("records/d.cpp", "#include \"records/a.h\"\n#include \"store/b.h\"\n");
  write("outputs/c.cpp",
        "#include \"outputs/c.h\"\n#include \"records/a.h\"\n#include \"app/e.h\"\n#include \"misc/g.h\"\n");
  write("extra/f.cpp", "\n");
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

}  // namespace
