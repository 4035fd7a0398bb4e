#pragma once

// The desktop program's own command line (Qt takes its options, such as
// -platform, before these are read) and the version both programs print.

#include <string>
#include <vector>

namespace burs {

// This build's version: the release, the commits since it and the commit
// ("1.0+57.g1a2b3c4d5e").
std::string program_version();

struct DesktopCommandLine {
  bool help = false;     // --help or -h: print desktop_usage(), open no window
  bool version = false;  // --version
  std::string registry;  // --registry FILE: the connection setting from FILE alone
  std::string error;     // why the words are refused (Turkish); empty when they are good
};

// Reads the words after the program's name. "--registry FILE" and
// "--registry=FILE" both name the file; any other word is refused.
DesktopCommandLine read_desktop_command_line(const std::vector<std::string>& words);

// The desktop's about text: the program's name, what it does and its version.
std::string about_text();

// The short usage, several lines, each ending in a line break.
std::string desktop_usage();

}  // namespace burs
