#include "outputs/text_listing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "outputs_fixture.h"
#include "support/recorder.h"

namespace burs::outputs {
namespace {

class FocusLog : public TextListingView {
 public:
  void focus(Control c) override { seen.push_back(c); }
  std::vector<Control> seen;
};

class TextListingTest : public burs::test::OutputsTest {
 protected:
  void SetUp() override {
    OutputsTest::SetUp();
    window = ui.open_progress_window("İSİM DOKUM", 0, 0, 3);
    rec = static_cast<ui::RecordingWindow*>(window.get());
    listing = std::make_unique<TextListing>(*p, *window, ui, &focus);
  }
  void TearDown() override {
    listing.reset();
    window.reset();
    OutputsTest::TearDown();
  }

  // A ranking file of `n` records, totals going down from 900.
  static void write_ranking(const std::string& name, int n) {
    store::File<RAP> f(store::ranking_file_kind());
    f.set_name(name);
    ASSERT_TRUE(f.create());
    ASSERT_TRUE(f.open());
    for (int i = 0; i < n; ++i) {
      RAP r;
      r.OGRNO.set_number(1000 + i);
      r.OGRAD = from_utf8(i == 0 ? "Şükrü" : "Ali");
      r.OGRSOYAD = from_utf8(i == 0 ? "Çağlayan" : "Kaya");
      r.TOPLAM = 900 - i;
      r.RPTKOD = from_utf8("FEN FAKÜLTESİ FİZİK");
      ASSERT_TRUE(f.add(r));
    }
  }

  ui::Recorder ui;
  std::unique_ptr<ui::Window> window;
  ui::RecordingWindow* rec = nullptr;
  FocusLog focus;
  std::unique_ptr<TextListing> listing;
};

TEST_F(TextListingTest, WritesAHeaderAndOneLinePerRecord) {
  write_ranking("SSONUC.tps", 20);
  listing->accept_name("SSONUC.tps");
  EXPECT_EQ(rec->zone(1), "SSONUC.tps");
  listing->ok();

  std::string rest;
  const auto lines = lines_of(read_file("SSONUCS.TXT"), &rest);
  EXPECT_EQ(rest, "");
  ASSERT_EQ(lines.size(), 21u);
  for (const auto& l : lines) EXPECT_EQ(l.size(), 140u);
  EXPECT_EQ(lines[0], text_listing_header());
  EXPECT_EQ(lines[1], std::string("   100000001000\xDE\xFCkr\xFC") + std::string(15, ' ') +
                          "\xC7"
                          "a\xF0layan" +
                          std::string(12, ' ') + "900 " + from_utf8("FEN FAKÜLTESİ FİZİK") + std::string(62, ' '));
  EXPECT_EQ(lines[7].substr(0, 15), "   700000001006");
  EXPECT_EQ(lines[20].substr(0, 4), "  20");
  EXPECT_EQ(lines[20].substr(55, 4), "881 ");

  EXPECT_EQ(rec->zone(1), "20");
  EXPECT_EQ(ui.zone_texts("İSİM DOKUM", 3), (std::vector<std::string>{"SSONUC.tps", "YENI DOSYA ACILIYOR"}));
  EXPECT_EQ(focus.seen, std::vector<TextListingView::Control>{TextListingView::Control::Yeni});
  EXPECT_EQ(listing->output_name(), "SSONUCS.TXT");
  EXPECT_FALSE(p->RAPOR.is_open());
  EXPECT_TRUE(ui.stops().empty());
}

TEST_F(TextListingTest, SecondRunAppendsItsOwnHeaderAndBlock) {
  write_ranking("SSONUC.tps", 3);
  listing->accept_name("SSONUC.tps");
  listing->ok();
  listing->yeni();
  EXPECT_EQ(p->GLO.I, 0);
  listing->ok();
  const auto lines = lines_of(read_file("SSONUCS.TXT"));
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0], text_listing_header());
  EXPECT_EQ(lines[4], text_listing_header());
  EXPECT_EQ(lines[5].substr(0, 4), "   1");
  EXPECT_EQ(ui.zone_texts("İSİM DOKUM", 3).back(), "SSONUCS.TXT DOSYASI ACILIYOR");
  EXPECT_EQ(focus.seen,
            (std::vector<TextListingView::Control>{TextListingView::Control::Yeni, TextListingView::Control::FileName,
                                                   TextListingView::Control::Yeni}));
}

// An append starts on a whole line: a run cut short (a full disk, a kill)
// leaves a last line without its end; the next run first removes that cut
// line, or only ends a line that lacks its LF, and never removes more than
// a line of the program's could be.
TEST_F(TextListingTest, AppendAfterACutLastLineStartsOnAWholeLine) {
  write_ranking("SSONUC.tps", 3);
  listing->accept_name("SSONUC.tps");
  listing->ok();
  const std::string whole = read_file("SSONUCS.TXT");  // header and 3 lines
  const std::string first_run = whole.substr(0, whole.size() - 142);
  const std::string cut_line = whole.substr(whole.size() - 142, 70);
  const std::string foreign(5000, 'x');  // no line end in the last 4 KiB
  struct Case {
    const char* what;
    std::string before;
    std::string kept;  // what stays before the next run's header
  } cases[] = {
      {"a line cut in its middle", first_run + cut_line, first_run},
      {"a line cut before its LF", first_run + whole.substr(whole.size() - 142, 141),
       first_run + whole.substr(whole.size() - 142)},
      {"the header cut", text_listing_header().substr(0, 30), ""},
      {"a text that is no line of ours", first_run + foreign, first_run + foreign + "\r\n"},
      {"whole lines", whole, whole},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::write_file("SSONUCS.TXT", c.before);
    listing->yeni();
    listing->ok();
    const std::string after = read_file("SSONUCS.TXT");
    ASSERT_GE(after.size(), c.kept.size());
    EXPECT_EQ(after.substr(0, c.kept.size()), c.kept);
    // The run's own block follows whole: its header, then three lines.
    EXPECT_EQ(after.substr(c.kept.size()), whole);
  }
}

TEST_F(TextListingTest, StopsAfterAThousandLines) {
  write_ranking("SSONUC.tps", 1003);
  listing->accept_name("SSONUC.tps");
  listing->ok();
  const auto lines = lines_of(read_file("SSONUCS.TXT"));
  ASSERT_EQ(lines.size(), 1001u);
  EXPECT_EQ(lines.back().substr(0, 4), "1000");
  EXPECT_EQ(listing->written(), 1000);
}

TEST_F(TextListingTest, BareNameOpensTheRankingFileAndGivesTheShortOutputName) {
  write_ranking("SSONUC.tps", 2);
  listing->accept_name("SSONUC");
  listing->ok();
  EXPECT_EQ(lines_of(read_file("SSS.TXT")).size(), 3u);
  EXPECT_FALSE(std::filesystem::exists("SSONUCS.TXT"));
}

TEST_F(TextListingTest, RankingFileThatCannotBeOpenedIsReportedOnceAndNothingIsWritten) {
  write_ranking("SSONUC.tps", 2);
  listing->accept_name("SSONUC.tps");
  listing->ok();
  const std::string before = read_file("SSONUCS.TXT");
  struct Case {
    const char* name;
  } cases[] = {{"SSYOK.tps"}, {"SSONUCS.TXT"}};  // a name typed wrongly, a text file picked
  for (const auto& c : cases) {
    ui.events.clear();
    listing->accept_name(c.name);
    listing->ok();
    ASSERT_EQ(ui.stops().size(), 1u) << c.name;
    EXPECT_NE(ui.stops()[0].find(c.name), std::string::npos) << ui.stops()[0];
    EXPECT_EQ(read_file("SSONUCS.TXT"), before);
  }
  EXPECT_FALSE(std::filesystem::exists("SSYOS.TXT"));
}

TEST_F(TextListingTest, ListOffersThePlainSsFilesSortedByName) {
  write_ranking("SSONUC.tps", 1);
  for (const char* f : {"ssabc.txt", "SSONUCS.TXT", "SA.txt", "Sonuc.tps.bak", "XSS"}) std::ofstream(f) << "x";
  std::filesystem::create_directory("SSDIR");
  const auto names = listing->refresh_list();
  EXPECT_EQ(names, (std::vector<std::string>{"ssabc.txt", "SSONUC.tps", "SSONUCS.TXT"}));
  ASSERT_EQ(p->FIL.count(), 3u);
  EXPECT_EQ(p->FIL[1].NAME.value(), "SSONUC.tps");
  EXPECT_EQ(p->FIL[2].SIZE, 1);
  // Filled afresh each time.
  std::filesystem::remove("ssabc.txt");
  EXPECT_EQ(listing->refresh_list().size(), 2u);
  EXPECT_EQ(p->FIL.count(), 2u);
}

TEST_F(TextListingTest, IptalClosesTheWindow) {
  listing->iptal();
  EXPECT_TRUE(rec->closed());
}

}  // namespace
}  // namespace burs::outputs
