#include "gui/file_opener.h"

#include <gtest/gtest.h>

#include <QTest>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/temp_dir.h"

namespace burs::qt {
namespace {

// The desktop's opener with an xdg-open of the test's own on PATH: a status
// other than 0, or no xdg-open at all, is a file that could not be opened.
TEST(FileOpenerTest, TheDesktopOpenerSaysWhenNothingCouldOpenTheFile) {
  struct Case {
    const char* script;  // nullptr: no xdg-open on PATH
    bool fails;
  };
  const QByteArray path_before = qgetenv("PATH");
  for (const Case& c :
       {Case{"exit 0", false}, Case{"echo 'no method available' >&2; exit 3", true}, Case{nullptr, true}}) {
    SCOPED_TRACE(c.script ? c.script : "none");
    test::TempDir bin;
    const std::string got = bin.file("got");
    if (c.script) {
      const std::string opener = bin.file("xdg-open");
      std::ofstream(opener) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << got << "'\n" << c.script << "\n";
      std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    }
    qputenv("PATH", QByteArray::fromStdString(bin.path()));
    bool failed = false;
    desktop_file_opener()(bin.file("GENEL DOKUM 2026-12-18 14-30-05.xlsx"), [&] { failed = true; });
    // The opener reports later, from the event loop.
    if (c.fails) {
      QTRY_VERIFY_WITH_TIMEOUT(failed, 10000);
    } else {
      QTRY_VERIFY_WITH_TIMEOUT(std::filesystem::exists(got), 10000);
      QTest::qWait(200);
      EXPECT_FALSE(failed);
    }
    if (c.script) {
      EXPECT_EQ(test::read_file(got), bin.file("GENEL DOKUM 2026-12-18 14-30-05.xlsx"));
    }
  }
  qputenv("PATH", path_before);
}

TEST(FileOpenerTest, ARelativeNameIsOpenedByItsFullPath) {
  test::TempDir dir;
  test::CurrentDirGuard back;
  std::filesystem::current_path(dir.path());
  std::string opened;
  QObject context;
  QString said;
  open_written_file([&](const std::string& f, std::function<void()> failed) { opened = f, failed(); },
                    "PUAN AYRINTISI 00000000012.pdf", &context, [&](const QString& t) { said = t; });
  EXPECT_EQ(opened, dir.file("PUAN AYRINTISI 00000000012.pdf"));
  EXPECT_EQ(said.toStdString(), not_opened_text(opened).toStdString());
  EXPECT_NE(said.indexOf(QString::fromUtf8("açılamadı")), -1);
}

// When nothing opens a written file, the text names the package to install
// for its kind.
TEST(FileOpenerTest, TheTextNamesThePackageThatOpensTheKindOfFile) {
  struct Case {
    const char* file;
    const char* package;  // nullptr: none named
  };
  for (const Case& c :
       {Case{"/tmp/GENEL DOKUM 2026-12-18 14-30-05.xlsx", "libreoffice-calc"},
        Case{"/tmp/DENETIM.XLSX", "libreoffice-calc"}, Case{"/tmp/PUAN AYRINTISI 00000000012.pdf", "PDF görüntüleyici"},
        Case{"/tmp/BILGI.TXT", nullptr}}) {
    SCOPED_TRACE(c.file);
    const std::string text = not_opened_text(c.file).toStdString();
    EXPECT_NE(text.find(c.file), std::string::npos) << text;
    if (c.package) {
      EXPECT_NE(text.find(c.package), std::string::npos) << text;
    } else {
      EXPECT_EQ(text.find("kurun"), std::string::npos) << text;
    }
  }
}

}  // namespace
}  // namespace burs::qt
