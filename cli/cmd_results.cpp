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

// Prints one tab-separated line per result of the list the search screen
// loads, in the order of one of the screen's columns: walked down a key of
// the file where the column's order is a key's, otherwise loaded and sorted.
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

  const auto print = [&](const SONUCQUE_ENTRY& e) {
    const std::string line = column(e.OGRNO.view()) + '\t' + column(e.OGRADI.view()) + '\t' + column(e.OGRSOY.view()) +
                             '\t' + column(e.TOPLAM.view()) + '\t' + column(e.RPTKOD.view()) + '\n';
    std::fwrite(line.data(), 1, line.size(), c.out);
  };
  Status read;
  if (lookup::has_key_order(column_to_sort)) {
    // A key of the file gives the order: the lines go out as it yields them.
    if (!lookup::walk_results_in_order(c.program, c.ui, column_to_sort, print, &read)) return kExitStopped;
  } else {
    if (!lookup::load_result_queue(c.program, c.ui, &read)) return kExitStopped;
    lookup::sort_result_queue(c.program.SONUCQUE, column_to_sort);
    for (const SONUCQUE_ENTRY& e : c.program.SONUCQUE.items()) print(e);
    c.program.SONUCQUE.clear();
  }
  std::fflush(c.out);
  // A list cut short by a damaged file is not a success.
  return std::ferror(c.out) || !read ? kExitStopped : kExitOk;
}

}  // namespace burs::cli
