#include "cli/listing_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/cli_fixture.h"
#include "support/recording_target.h"
#include "support/result_file.h"

namespace burs::cli {
namespace {

using test::Outcome;

const ListingCommand& listing_named(const std::string& name) {
  for (const ListingCommand& l : listing_commands()) {
    if (l.name == name) return l;
  }
  throw std::out_of_range(name);
}

class ListingCommandTest : public burs::test::ResultFileTest {
 protected:
  void SetUp() override {
    ResultFileTest::SetUp();
    add(1, "Can", "B", 70);
    add(2, "Ece", "Z", 95);
    p.SONUC.close();  // the command opens the file itself
  }
  // The command's run into `target`, in-process, in the test's directory.
  Outcome run_into(listings::BuildTarget& target, const std::string& listing) {
    std::FILE* in = std::tmpfile();
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    int rc;
    {
      Program program;
      program.workdir = dir_ + "/";
      TerminalFrontend ui(err, false, false);
      const Command* cmd = nullptr;
      for (const Command& c : commands()) {
        if (std::string(c.name) == "listing") cmd = &c;
      }
      Context c{program, ui, out, err, in, cmd, dir_};
      rc = run_listing(c, listing_named(listing), target);
      program.close_files();
    }
    std::fclose(in);
    return {rc, test::drain(out), test::drain(err)};
  }
};

TEST_F(ListingCommandTest, OneBuildOfTheLoadedResultsAndTheFileNamePrinted) {
  listings::RecordingTarget target;
  target.answer.file = dir_ + "/GENEL DOKUM 2026-12-18 14-30-05.xlsx";
  const Outcome r = run_into(target, "general");
  EXPECT_EQ(r.rc, kExitOk) << r.err;
  EXPECT_EQ(r.out, target.answer.file + "\n");
  EXPECT_EQ(r.err, "");
  ASSERT_EQ(target.builds.size(), 1u);
  EXPECT_EQ(target.finished, std::vector<std::string>{"GENEL DOKUM"});
  // Best score first.
  EXPECT_EQ(target.builds[0].to("Application.Worksheets(1).Cells(4,3).Value").at(0).value, "Ece Z");
  EXPECT_EQ(target.builds[0].to("Application.Worksheets(1).Cells(5,3).Value").at(0).value, "Can B");
}

// Each listing of the table: its own load, one build under its own stem.
TEST_F(ListingCommandTest, EachListingBuildsUnderItsOwnName) {
  ASSERT_TRUE(p.local_results()->open());
  SON part_time = test::result_record(3, "Pınar", "Kısmi", 50, "FEN FAKÜLTESİ", "MATEMATİK");
  part_time.CGUN2 = "X";
  ASSERT_TRUE(p.SONUC.add(part_time));
  p.SONUC.close();
  struct Case {
    const char* listing;
    const char* stem;
    std::string row4_name;  // column 3 of the first data row
  };
  const std::vector<Case> cases = {
      {"department", "BOLUM DOKUM", "Ece Z"},
      {"surname", "ISIM DOKUM", "Can B" + std::string(36, ' ')},
      {"parttime", "KISMI ZAMANLI DOKUM", "Pınar Kısmi"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.listing);
    listings::RecordingTarget target;
    target.answer.file = dir_ + "/" + c.stem + " 2026-12-18 14-30-05.xlsx";
    const Outcome r = run_into(target, c.listing);
    EXPECT_EQ(r.rc, kExitOk) << r.err;
    EXPECT_EQ(r.out, target.answer.file + "\n");
    EXPECT_EQ(r.err, "");
    ASSERT_EQ(target.builds.size(), 1u);
    EXPECT_EQ(target.finished, std::vector<std::string>{c.stem});
    EXPECT_EQ(target.builds[0].to("Application.Worksheets(1).Cells(4,3).Value").at(0).value, c.row4_name);
  }
}

TEST_F(ListingCommandTest, AFileNotWrittenOrWrittenWithErrorsIsAFailure) {
  struct Case {
    listings::BuildResult answer;
    std::string out;
    std::string err;
  };
  const std::string file = dir_ + "/a.xlsx";
  const std::vector<Case> cases = {
      {{0, "", Status::error(Code::Io, "Erişim engellendi", file), ""},
       "",
       "TABLO DOSYASI YAZILAMADI...: Erişim engellendi : " + file + "\n"},
      {{2, "P", Status::ok(), file}, file + "\n", "TABLO HATASI...: 2 özellik atanamadı; ilki: P\n"},
  };
  for (const Case& c : cases) {
    listings::RecordingTarget target;
    target.answer = c.answer;
    const Outcome r = run_into(target, "general");
    EXPECT_EQ(r.rc, kExitStopped);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
  }
}

// Bad words are usage errors, before any file is touched.
TEST(ListingCommandUsageTest, BadWordsAreUsageErrors) {
  test::TempDir dir;
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{{},
                                                                                    {"genel"},
                                                                                    {"general", "full"},
                                                                                    {"department", "surname"},
                                                                                    {"general", "--out"},
                                                                                    {"--out=", "general"},
                                                                                    {"parttime", "-x"}}) {
    std::vector<std::string> words = {"listing"};
    words.insert(words.end(), args.begin(), args.end());
    const Outcome r = test::run_batch_in(dir.path(), words);
    EXPECT_EQ(r.rc, kExitUsage) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("Kullanım: burs-batch [--dir DIZIN] [--registry DOSYA] [--go-on] listing "
                         "general|department|surname|parttime|full"),
              std::string::npos)
        << r.err;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.file("Sonuc.tps")));
}

}  // namespace
}  // namespace burs::cli
