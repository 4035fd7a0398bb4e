#include "app/result_file_opener.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "ui/recorder.h"

namespace burs {
namespace {

namespace fs = std::filesystem;

// What the working directory holds before "Sonuc.tps" is opened there.
enum class Before { Nothing, ResultFile, ForeignFile, CreateFails };

struct OpenCase {
  const char* name;
  Before before;
  std::vector<std::string> zone1;  // texts zone 1 takes, in order
  const char* message;             // part of the message box text, "" for none
  bool open;
};

// The three outcomes of opening, with the messages of zone 1 in order; a
// failed create is reported as well.
TEST(ResultFileOpener, MessagesAndOutcomeOfEachCase) {
  const OpenCase cases[] = {
      {"no file yet", Before::Nothing, {"YENİ SONUÇ DOSYASI YARATILIYOR", " "}, "", true},
      {"existing result file", Before::ResultFile, {"SONUÇ DOSYASI AÇILIYOR", " "}, "", true},
      {"not a result file", Before::ForeignFile, {" "}, "Dosya bu programın dosyası değil", false},
      {"create fails", Before::CreateFails, {"YENİ SONUÇ DOSYASI YARATILIYOR", " "}, "Dosya yaratılamadı", false},
  };
  for (const OpenCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    test::CurrentDirGuard cwd;
    fs::current_path(dir.path());
    const std::string foreign = "bir tablo dosyası değil\n";
    switch (c.before) {
      case Before::Nothing:
        break;
      case Before::ResultFile: {
        Program earlier;
        earlier.SONUC.set_name("Sonuc.tps");
        ASSERT_TRUE(earlier.SONUC.create());
        ASSERT_TRUE(earlier.SONUC.open());
        earlier.son.OGRNO.set_number(12345);
        earlier.son.TOPLAM = 321;
        ASSERT_TRUE(earlier.SONUC.add(earlier.son));
        break;
      }
      case Before::ForeignFile:
        std::ofstream("Sonuc.tps", std::ios::binary) << foreign;
        break;
      case Before::CreateFails:
        // A link into a folder that does not exist: there is no file, and
        // none can be made.
        fs::create_symlink(dir.path() + "/yok/Sonuc.tps", "Sonuc.tps");
        break;
    }

    Program p;
    ui::Recorder rec;
    ui::RecordingWindow frame(rec, "frame");
    open_or_create_result_file(p, frame, rec);

    EXPECT_EQ(rec.zone_texts("frame", 1), c.zone1);
    // The frame redraws after each change of zone 1.
    std::vector<ui::Event::Type> types;
    for (const ui::Event& e : rec.events) {
      if (e.type != ui::Event::Type::Message) types.push_back(e.type);
    }
    ASSERT_EQ(types.size(), 2 * c.zone1.size());
    for (std::size_t i = 0; i < types.size(); i += 2) {
      EXPECT_EQ(types[i], ui::Event::Type::Zone);
      EXPECT_EQ(types[i + 1], ui::Event::Type::Redraw);
    }
    if (*c.message) {
      ASSERT_EQ(rec.messages().size(), 1u);
      EXPECT_NE(rec.messages()[0].find(c.message), std::string::npos) << rec.messages()[0];
      EXPECT_EQ(rec.events.back().type, ui::Event::Type::Redraw) << "zone 1 holds one space after the report";
    } else {
      EXPECT_TRUE(rec.messages().empty());
    }
    EXPECT_EQ(p.SONUC.is_open(), c.open);

    if (c.before == Before::ResultFile) {
      // The records stored there are available at once.
      p.son.clear();
      p.son.OGRNO.set_number(12345);
      ASSERT_TRUE(p.SONUC.get(store::NOKEY, p.son));
      EXPECT_EQ(p.son.TOPLAM, 321);
    }
    if (c.before == Before::ForeignFile) {
      EXPECT_EQ(test::read_file(dir.path() + "/Sonuc.tps"), foreign) << "left as it was";
    }
    p.SONUC.close();
  }
}

}  // namespace
}  // namespace burs
