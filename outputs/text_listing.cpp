#include "outputs/text_listing.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "outputs/ranked_transfer.h"
#include "records/collation.h"
#include "records/cp1254.h"
#include "store/file_entry.h"
#include "store/indexed_file.h"
#include "ui/stop_prompt.h"

namespace burs::outputs {

namespace {

constexpr std::string_view kOpeningText = " DOSYASI ACILIYOR";

bool starts_with_ss(std::string_view name) {
  return name.size() >= 2 && (name[0] == 'S' || name[0] == 's') && (name[1] == 'S' || name[1] == 's');
}

}  // namespace

std::string text_listing_name(std::string_view ranking_name) {
  std::string_view s = rtrim(ranking_name);
  // Removes four characters from the end; a UTF-8 character is its lead
  // byte and the continuation bytes after it.
  for (int removed = 0; removed < 4 && !s.empty(); ++removed) {
    std::size_t n = s.size() - 1;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    s = s.substr(0, n);
  }
  return std::string(s) + "S.TXT";
}

std::string text_listing_header() {
  TXT txt;
  set_titles(&txt, TXT::layout(), txt_titles());
  return fixed_width_line(&txt, TXT::layout());
}

void form_text_line(std::int64_t sequence, const RAP& rap, TXT& txt) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%4lld", static_cast<long long>(sequence));
  txt.SIR_NUM = std::string_view(buf);
  txt.OGRNO.set_number(rap.OGRNO.number());
  txt.AD = rap.OGRAD.view();
  txt.SOYAD = rap.OGRSOYAD.view();
  txt.PUAN = std::to_string(rap.TOPLAM);  // a longer number keeps its first four
  txt.RPTKOD = rap.RPTKOD.view();
}

std::vector<std::string> list_ranking_candidates(const std::string& dir, FileQueue& fil) {
  fil.clear();
  std::vector<std::pair<FIL, std::string>> found;
  std::error_code ec;
  std::filesystem::directory_iterator it(dir.empty() ? "." : dir, ec);
  for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    std::string name = it->path().filename().string();
    // Plain files only: no directories, devices or hidden items (a name
    // beginning with "SS" is never hidden).
    if (!starts_with_ss(name)) continue;
    struct stat st {};
    if (::stat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    FIL e;
    store::fill_file_entry(e, name, st);
    found.emplace_back(e, std::move(name));
  }
  std::stable_sort(found.begin(), found.end(),
                   [](const auto& a, const auto& b) { return collate_less(a.first.NAME.view(), b.first.NAME.view()); });
  std::vector<std::string> names;
  for (auto& [e, name] : found) {
    fil.append(e);
    names.push_back(std::move(name));
  }
  return names;
}

TextListing::TextListing(Program& p, ui::Window& window, ui::Prompts& prompts, TextListingView* view)
    : p_(p), window_(window), prompts_(prompts), view_(view) {}

const std::vector<std::string>& TextListing::refresh_list() {
  names_ = list_ranking_candidates(".", p_.FIL);
  return names_;
}

void TextListing::accept_name(std::string name) {
  name_ = std::move(name);
  window_.set_zone(1, name_);
  window_.redraw();
}

void TextListing::ok() {
  run();
  p_.RAPOR.close();
  // The last lines reach the disk at the close: a failed close is a failed
  // write, and none of the run's lines can be counted as written.
  if (file_.is_open()) {
    if (const Status closed = file_.close(); !closed) {
      written_ = 0;
      if (failures_ == 0) report(closed);  // a failed append has been reported
    }
  }
  if (p_.end_requested) return;
  window_.redraw();
  focus(TextListingView::Control::Yeni);
}

void TextListing::run() {
  p_.GLO.I = 0;
  written_ = 0;
  failures_ = 0;
  p_.RAPOR.close();
  // A file left open by an earlier run has been closed and reported there.
  (void)file_.close();

  const std::string name(rtrim(name_));
  p_.RAPOR.set_name(name);
  Status s = p_.RAPOR.open();
  window_.set_zone(3, name);
  window_.redraw();
  // Without its ranking file the run has nothing to list: it ends after the
  // report instead of writing a header and failing on every read.
  if (!s) return report(s);

  output_name_ = text_listing_name(name);
  file_.set_name(output_name_);
  s = file_.open();
  if (s.is(Code::FileNotFound)) {
    s = file_.create();
    if (s) s = file_.open();
    if (s) window_.set_zone(3, kNewFileText);
  } else if (s) {
    window_.set_zone(3, output_name_ + std::string(kOpeningText));
  }
  // Any other failure to open leaves an existing file as it is.
  if (!s) return report(s);
  window_.redraw();

  s = file_.append(text_listing_header());
  if (!s) return report(s);

  RAP rap;
  s = p_.RAPOR.set(store::kRecordOrder, rap);
  while (s) {
    s = p_.RAPOR.next(rap);
    if (s.is(Code::NoRecord)) return;
    if (!s) break;
    form_text_line(p_.GLO.I + 1, rap, txt_);
    ++p_.GLO.I;
    window_.set_zone(1, std::to_string(p_.GLO.I));
    window_.redraw();
    // Asked to stop: the lines written so far are whole, and stay.
    if (p_.end_requested) return;
    const Status appended = file_.append(fixed_width_line(&txt_, TXT::layout()));
    if (!appended) return report(appended);
    ++written_;
    if (p_.GLO.I == kListingLimit) return;
  }
  // A failed read ends the run: the lines written so far stay in the file.
  report(s);
}

void TextListing::report(const Status& s) {
  ++failures_;
  stop_prompt(p_.end_requested, prompts_, with_file(s));
}

void TextListing::yeni() {
  (void)file_.close();  // closed and reported at the end of every run
  p_.RAPOR.close();
  p_.GLO.I = 0;
  focus(TextListingView::Control::FileName);
}

void TextListing::iptal() { window_.close(); }

void TextListing::focus(TextListingView::Control c) {
  if (view_) view_->focus(c);
}

}  // namespace burs::outputs
