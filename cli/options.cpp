#include "cli/options.h"

namespace burs::cli {

std::string ReadWords::value(std::string_view name, std::string otherwise) const {
  const auto it = given.find(name);
  return it == given.end() ? otherwise : it->second;
}

ReadWords read_words(const std::vector<std::string>& words, std::size_t from, std::initializer_list<Option> known,
                     std::size_t most_words, bool stop_at_word) {
  ReadWords r;
  std::size_t i = from;
  for (; i < words.size() && r.error.empty(); ++i) {
    const std::string& w = words[i];
    if (w.size() < 2 || w[0] != '-') {
      if (stop_at_word) break;
      if (r.words.size() == most_words) {
        r.error = "Bilinmeyen argüman: " + w;
      } else {
        r.words.push_back(w);
      }
      continue;
    }
    const auto eq = w.find('=');
    const std::string_view name = std::string_view(w).substr(0, eq);
    const Option* option = nullptr;
    for (const Option& o : known) {
      if (o.name == name) option = &o;
    }
    if (!option) {
      r.error = "Bilinmeyen seçenek: " + w;
    } else if (option->value.empty()) {
      if (eq != std::string::npos) {
        r.error = std::string(name) + " bir değer almaz";
      } else {
        r.given[std::string(name)];
      }
    } else {
      std::string value;
      if (eq != std::string::npos) {
        value = w.substr(eq + 1);
      } else if (i + 1 < words.size()) {
        value = words[++i];
      }
      if (value.empty()) {
        r.error = std::string(name) + " " + std::string(option->value) + " ister";
      } else {
        r.given[std::string(name)] = std::move(value);
      }
    }
  }
  r.end = i;
  return r;
}

}  // namespace burs::cli
