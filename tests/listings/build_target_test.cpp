#include "listings/build_target.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "support/automation_recorder.h"
#include "support/temp_dir.h"

namespace burs::listings {
namespace {

// A workbook that writes the values it was given, one a line; an assignment
// to a path beginning with "?" is one it cannot carry out.
class FakeBook : public sheets::AutomationRecorder {
 public:
  void set(std::string_view path, const sheets::Value& v) override {
    if (!path.empty() && path[0] == '?') {
      if (errors_++ == 0) first_ = path;
      return;
    }
    AutomationRecorder::set(path, v);
  }
  Status save(const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    for (const sheets::Assignment& a : log) out << a.value << '\n';
    out.close();
    if (!out) {
      std::error_code ec;
      std::filesystem::remove(path, ec);
      return Status::error(Code::Io, "yazılamadı", path);
    }
    return Status::ok();
  }
  // Taken names are refused as the store's no-replace commit refuses them;
  // `meanwhile` runs first, as another program making files would.
  Status save_new(const std::string& path) const {
    if (meanwhile) meanwhile(path);
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(path, ec)))
      return Status::error(Code::DuplicateKey, "var", path);
    return const_cast<FakeBook*>(this)->save(path);
  }
  static inline std::function<void(const std::string&)> meanwhile;
  std::int64_t error_count() const { return errors_; }
  std::string first_error() const { return first_; }

 private:
  std::int64_t errors_ = 0;
  std::string first_;
};

const LocalTime kAt = {{2026, 1, 7}, 9, 5, 3};

TEST(BuildTargetTest, FileNamesSayTheListingAndTheMoment) {
  EXPECT_EQ(listing_file_name("GENEL DOKUM", kAt), "GENEL DOKUM 2026-01-07 09-05-03.xlsx");
  EXPECT_EQ(listing_file_name("PUAN DOKUM", {{2026, 12, 18}, 14, 30, 5}), "PUAN DOKUM 2026-12-18 14-30-05.xlsx");
}

// Builds in the same second get new names; a file already there, even a
// dangling link, is never written over.
TEST(BuildTargetTest, EveryBuildGetsANewFileAndIsHandedToTheOpener) {
  test::TempDir dir;
  test::write_file(dir.file("GENEL DOKUM 2026-01-07 09-05-03.xlsx"), "eski\n");
  std::filesystem::create_symlink(dir.file("yok"), dir.file("GENEL DOKUM 2026-01-07 09-05-03 (3).xlsx"));
  std::vector<std::string> opened;
  WorkbookTarget<FakeBook> target(
      {dir.path(), "", [] { return kAt; }, [&](const std::string& f) { opened.push_back(f); }});

  std::vector<std::string> files;
  for (const char* value : {"bir", "iki"}) {
    target.begin().set_text("A", value);
    const BuildResult r = target.finish("GENEL DOKUM");
    EXPECT_TRUE(r.saved) << r.saved.text();
    EXPECT_EQ(r.errors, 0);
    files.push_back(r.file);
    EXPECT_EQ(test::read_file(r.file), std::string(value) + "\n");
  }
  EXPECT_EQ(files, (std::vector<std::string>{dir.file("GENEL DOKUM 2026-01-07 09-05-03 (2).xlsx"),
                                             dir.file("GENEL DOKUM 2026-01-07 09-05-03 (4).xlsx")}));
  EXPECT_EQ(opened, files);
  EXPECT_EQ(test::read_file(dir.file("GENEL DOKUM 2026-01-07 09-05-03.xlsx")), "eski\n");

  // A file made under the chosen name while the build was written stays.
  FakeBook::meanwhile = [&](const std::string& f) {
    if (f == dir.file("GENEL DOKUM 2026-01-07 09-05-03 (5).xlsx")) test::write_file(f, "başkası\n");
  };
  target.begin().set_text("A", "üç");
  const BuildResult r = target.finish("GENEL DOKUM");
  FakeBook::meanwhile = nullptr;
  EXPECT_TRUE(r.saved) << r.saved.text();
  EXPECT_EQ(r.file, dir.file("GENEL DOKUM 2026-01-07 09-05-03 (6).xlsx"));
  EXPECT_EQ(test::read_file(dir.file("GENEL DOKUM 2026-01-07 09-05-03 (5).xlsx")), "başkası\n");
}

TEST(BuildTargetTest, ErrorsAndFailedSavesComeBackAndNothingIsOpened) {
  test::TempDir dir;
  std::vector<std::string> opened;
  const auto opener = [&](const std::string& f) { opened.push_back(f); };

  WorkbookTarget<FakeBook> fixed({dir.path(), dir.file("liste.xlsx"), [] { return kAt; }, opener});
  sheets::Automation& a = fixed.begin();
  a.set_text("?bir", "x");
  a.set_text("B", "iki");
  a.set_text("?üç", "y");
  BuildResult r = fixed.finish("GENEL DOKUM");
  EXPECT_EQ(r.errors, 2);
  EXPECT_EQ(r.first_error, "?bir");
  EXPECT_EQ(r.file, dir.file("liste.xlsx"));
  EXPECT_EQ(test::read_file(r.file), "iki\n");

  // A new build starts from an empty workbook.
  fixed.begin();
  r = fixed.finish("GENEL DOKUM");
  EXPECT_EQ(r.errors, 0);
  EXPECT_EQ(test::read_file(r.file), "");

  WorkbookTarget<FakeBook> nowhere({dir.file("yok"), "", [] { return kAt; }, opener});
  nowhere.begin().set_text("A", "x");
  r = nowhere.finish("GENEL DOKUM");
  EXPECT_FALSE(r.saved);
  EXPECT_EQ(r.saved.file(), dir.file("yok/GENEL DOKUM 2026-01-07 09-05-03.xlsx"));
  EXPECT_EQ(r.file, "");
  EXPECT_EQ(opened, std::vector<std::string>(2, dir.file("liste.xlsx")));
}

}  // namespace
}  // namespace burs::listings
