#include <string>

#include "cli/commands.h"
#include "lookup/result_loader.h"
#include "lookup/result_sort.h"
#include "records/cp1254.h"

namespace burs::cli {

namespace {

// One field of a line: UTF-8, trailing spaces removed, and control
// characters (which would break the line's columns) as spaces.
std::string column(std::string_view cp1254) {
  std::string s = to_utf8(rtrim(cp1254));
  for (char& ch : s) {
    if (static_cast<unsigned char>(ch) < 0x20) ch = ' ';
  }
  return std::string(rtrim(s));
}

}  // namespace

// Loads the result list as the search screen does, sorts it by one of the
// screen's columns and prints one tab-separated line per result.
int cmd_results(Context& c, const std::vector<std::string>& args) {
  const auto words = c.read(args, {{"--sort", "bir sıralama"}});
  if (!words) return kExitUsage;
  lookup::SortColumn column_to_sort = lookup::SortColumn::Number;
  if (words->has("--sort")) {
    const std::string value = words->value("--sort");
    const auto col = lookup::sort_column_named(value);
    if (!col) return usage_error(c, "Bilinmeyen sıralama: " + value);
    column_to_sort = *col;
  }
  // The opener has already said why the result file is not open.
  if (!c.open_result_file_for_reading()) return kExitStopped;

  Status read;
  if (!lookup::load_result_queue(c.program, c.ui, &read)) return kExitStopped;
  lookup::sort_result_queue(c.program.SONUCQUE, column_to_sort);
  for (const SONUCQUE_ENTRY& e : c.program.SONUCQUE.items()) {
    const std::string line = column(e.OGRNO.view()) + '\t' + column(e.OGRADI.view()) + '\t' + column(e.OGRSOY.view()) +
                             '\t' + column(e.TOPLAM.view()) + '\t' + column(e.RPTKOD.view()) + '\n';
    std::fwrite(line.data(), 1, line.size(), c.out);
  }
  std::fflush(c.out);
  c.program.SONUCQUE.clear();
  // A list cut short by a damaged file is not a success.
  return std::ferror(c.out) || !read ? kExitStopped : kExitOk;
}

}  // namespace burs::cli
