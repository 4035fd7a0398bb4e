#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <string>

#include "records/list_records.h"
#include "records/result_records.h"
#include "store/indexed_file.h"
#include "store/replacement.h"
#include "store/text_writer.h"
#include "support/temp_dir.h"

namespace burs::store {
namespace {

namespace fs = std::filesystem;
using test::TempDirTest;

// Every file under `dir` with its bytes.
std::map<std::string, std::string> contents(const std::string& dir) {
  std::map<std::string, std::string> all;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (e.is_regular_file()) all[e.path().string()] = test::read_file(e.path().string());
  }
  return all;
}

SON result(long long no) {
  SON r;
  r.OGRNO.set_number(no);
  r.TOPLAM = static_cast<std::int32_t>(no);
  return r;
}

// No output goes over a store or in the place of one of its side files:
// the result file held open by the program (its name, a second name of the
// same file, its journal), a closed ranking file, a result file in another
// directory, a seal's name. Each is refused before anything is written,
// and every file stays as it was, byte for byte.
TEST_F(TempDirTest, AnOutputOverAStoreOrItsSideFilesIsRefused) {
  File<SON> results(result_file_kind());
  results.set_name("Sonuc.tps");
  ASSERT_TRUE(results.create());
  ASSERT_TRUE(results.open());
  for (int i = 1; i <= 5; ++i) ASSERT_TRUE(results.add(result(i)));
  ASSERT_TRUE(results.commit());
  ASSERT_TRUE(fs::exists("Sonuc.tps-wal"));
  fs::create_hard_link("Sonuc.tps", "kopya.xlsx");
  {
    File<RAP> ranking(ranking_file_kind());
    ranking.set_name("SSONUC.tps");
    ASSERT_TRUE(ranking.create());
  }
  fs::create_directory("other");
  {
    File<SON> elsewhere(result_file_kind());
    elsewhere.set_name("other/Sonuc.tps");
    ASSERT_TRUE(elsewhere.create());
  }
  const auto before = contents(".");

  const char* names[] = {"Sonuc.tps",         "kopya.xlsx",         "Sonuc.tps-wal",      "Sonuc.tps-shm",
                         "Sonuc.tps-checked", "SSONUC.tps",         "SSONUC.tps-wal",     "SSONUC.tps-journal",
                         "other/Sonuc.tps",   "other/../Sonuc.tps", "other/Sonuc.tps-shm"};
  for (const std::string name : names) {
    SCOPED_TRACE(name);
    const Status guard = output_may_go_to(name);
    EXPECT_FALSE(guard);
    EXPECT_EQ(guard.text().rfind("Dosya yazılmadı: ", 0), 0u) << guard.text();
    EXPECT_EQ(guard.file(), name);
    Replacement out(name);
    EXPECT_FALSE(out.status());
    EXPECT_TRUE(out.temp_name().empty());
    TextWriter text;
    text.set_name(name);
    EXPECT_FALSE(text.create());
    EXPECT_FALSE(text.open());
  }
  EXPECT_EQ(contents("."), before);
  // Names beside them are free.
  for (const std::string name : {"Sonuc.xlsx", "Sonuc.tps.pdf", "other/GENEL.xlsx"}) {
    EXPECT_TRUE(output_may_go_to(name)) << name;
  }
  // A store's own replacement is the store's affair: a new ranking file
  // still replaces the earlier one.
  File<RAP> ranking(ranking_file_kind());
  ranking.set_name("SSONUC.tps");
  EXPECT_TRUE(ranking.create());
}

// A final name as long as the file system allows still gets its temporary
// name beside it (cut to fit), and the file takes the final name.
TEST_F(TempDirTest, TheTemporaryNameFitsWheneverTheFinalNameDoes) {
  for (const std::size_t length : {240u, 250u, 255u}) {
    SCOPED_TRACE(length);
    const std::string name = std::string(length - 5, 'a') + ".xlsx";
    Replacement out(name);
    ASSERT_TRUE(out.status()) << out.status().text();
    EXPECT_LE(fs::path(out.temp_name()).filename().string().size(), 255u);
    EXPECT_EQ(out.temp_name().front(), '.');
    ASSERT_TRUE(out.commit());
    EXPECT_TRUE(fs::exists(name));
  }
}

// A failure to make the temporary file names the user's file, in Turkish,
// with the system's own text only as the reason after it.
TEST_F(TempDirTest, AFailedTemporaryFileIsToldOfTheUsersFile) {
  Replacement out("yok/Sonuc.xlsx");
  ASSERT_FALSE(out.status());
  EXPECT_EQ(out.status().text(), "Dosya yaratılamadı: dizin ya da dosya yok (No such file or directory)");
  EXPECT_EQ(with_file(out.status()),
            "Dosya yaratılamadı: dizin ya da dosya yok (No such file or directory) : yok/Sonuc.xlsx");
  EXPECT_EQ(system_reason(EACCES), "izin yok (Permission denied)");
  EXPECT_EQ(system_reason(ENOSPC), "diskte yer kalmadı (No space left on device)");
}

// A library's scratch files go into a hidden directory beside the file,
// which goes with everything in it.
TEST_F(TempDirTest, AScratchDirectoryIsHiddenAndGoesWithItsFiles) {
  std::string made;
  {
    ScratchDir scratch("GENEL DOKUM.xlsx");
    ASSERT_FALSE(scratch.path().empty());
    made = scratch.path();
    EXPECT_EQ(fs::path(made).filename().string().rfind(".GENEL DOKUM.xlsx.", 0), 0u) << made;
    EXPECT_EQ(fs::status(made).permissions() & fs::perms::all, fs::perms::owner_all);
    std::FILE* f = std::fopen((made + "/tmp.abc").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
  }
  EXPECT_FALSE(fs::exists(made));
  EXPECT_TRUE(ScratchDir("yok/x.xlsx").path().empty());
}

}  // namespace
}  // namespace burs::store
