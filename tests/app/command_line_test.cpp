/*
 * Tests how the desktop program reads its command line and what its usage and about texts contain.
 * The reader is a plain function from a list of words to a result, so a table of cases covers it
 * without starting the program.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace burs {
namespace {

TEST(DesktopCommandLine, ReadsItsOptionsAndRefusesEverythingElse) {
  struct Case {
    std::vector<std::string> words;
    bool help, version;
    const char* registry;
    const char* error;
  };
  // Each row states the whole result, so a refused word must also leave the help, version and
  // registry fields unset.
  for (const Case& c : {
           Case{{}, false, false, "", ""},
           Case{{"--help"}, true, false, "", ""},
           Case{{"-h"}, true, false, "", ""},
           Case{{"--version"}, false, true, "", ""},
           Case{{"--registry", "demo/registry.reg"}, false, false, "demo/registry.reg", ""},
           Case{{"--registry=demo/registry.reg"}, false, false, "demo/registry.reg", ""},
           Case{{"--registry"}, false, false, "", "--registry bir dosya adı ister"},
           Case{{"--registry="}, false, false, "", "--registry bir dosya adı ister"},
           Case{{"--regisrty", "x"}, false, false, "", "Bilinmeyen seçenek: --regisrty"},
           Case{{"Sonuc.tps"}, false, false, "", "Bilinmeyen argüman: Sonuc.tps"},
       }) {
    // The row with no words needs its own label, since words[0] does not exist there.
    SCOPED_TRACE(c.words.empty() ? "(none)" : c.words[0]);
    const DesktopCommandLine r = read_desktop_command_line(c.words);
    EXPECT_EQ(r.help, c.help);
    EXPECT_EQ(r.version, c.version);
    EXPECT_EQ(r.registry, c.registry);
    EXPECT_EQ(r.error, c.error);
  }
}

TEST(DesktopCommandLine, UsageAndAboutNameWhatTheyShould) {
  const std::string usage = desktop_usage();
  for (const char* word : {"--registry DOSYA", "--version", "--help", "burs-batch"}) {
    EXPECT_NE(usage.find(word), std::string::npos) << word;
  }
  EXPECT_NE(about_text().find("Sürüm " + program_version()), std::string::npos) << about_text();
  // Checked apart, because an empty version would still let the search for "Sürüm " above succeed.
  EXPECT_FALSE(program_version().empty());
}

}  // namespace
}  // namespace burs
