#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "outputs/ascii_export.h"
#include "outputs/ranked_transfer.h"
#include "outputs/text_listing.h"
#include "outputs_fixture.h"
#include "support/recorder.h"

namespace burs::outputs {
namespace {

namespace fs = std::filesystem;

// The transfer, the name listing and the export read and write in the
// working directory the program was given, not in the process's current
// directory (here the test's folder, which holds only the result file).
class WorkingDirectoryTest : public burs::test::OutputsTest {};

TEST_F(WorkingDirectoryTest, TransferListingAndExportGoToTheWorkingDirectory) {
  const std::string chosen = dir_ + "/secilen/";
  fs::create_directory(chosen);
  p->workdir = chosen;
  add(1, 90, "Şükrü", "Çağlayan");
  add(2, 75);
  ui::Recorder ui;
  {
    auto window = ui.open_progress_window("DEGERLENDIRME", 0, 100, 3);
    RankedTransfer(*p, *window, ui).opened();
  }
  {
    auto window = ui.open_progress_window("İSİM DOKUM", 0, 0, 3);
    TextListing listing(*p, *window, ui);
    EXPECT_EQ(listing.refresh_list(), std::vector<std::string>{"SSONUC.tps"});
    listing.accept_name("SSONUC.tps");
    listing.ok();
    EXPECT_EQ(listing.written(), 2);
  }
  {
    auto window = ui.open_progress_window("ASCII DOSYASI", 0, 100, 3);
    AsciiExport(*p, *window, ui).opened();
  }
  EXPECT_TRUE(ui.messages().empty()) << ui.messages()[0];
  for (const char* name : {"SSONUC.tps", "SSONUCS.TXT", "BILGI.TXT"}) {
    EXPECT_TRUE(fs::is_regular_file(chosen + name)) << name;
    EXPECT_FALSE(fs::exists(dir_ + "/" + name)) << name;
  }
  EXPECT_EQ(lines_of(read_file(chosen + "SSONUCS.TXT")).size(), 3u);
  EXPECT_EQ(lines_of(read_file(chosen + "BILGI.TXT")).size(), 3u);
}

}  // namespace
}  // namespace burs::outputs
