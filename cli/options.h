#pragma once

// The batch tool's option reader, the same for the tool's own options and
// for every command's: an option takes its value as the next word or after
// "=" ("--out F" or "--out=F"), a flag takes none, and every other word is
// passed on in order.

#include <cstddef>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace burs::cli {

struct Option {
  std::string_view name;  // "--out"
  // What its value is, for the message when it is missing ("bir dosya adı");
  // empty for a flag, which takes no value.
  std::string_view value = {};
};

struct ReadWords {
  std::map<std::string, std::string, std::less<>> given;  // option -> value ("" for a flag)
  std::vector<std::string> words;                         // the words that are no option, in order
  std::size_t end = 0;                                    // the index after the last word read
  std::string error;  // why the words are refused (Turkish); empty when they are good

  bool has(std::string_view name) const { return given.find(name) != given.end(); }
  // The option's value, or `otherwise` when it is not given.
  std::string value(std::string_view name, std::string otherwise = {}) const;
};

// Reads `words` from `from` on. An option given twice keeps its last value;
// an empty value counts as missing. With `stop_at_word` reading ends before
// the first word that is no option (the tool's options before the command).
// At most `most_words` words may be passed on.
ReadWords read_words(const std::vector<std::string>& words, std::size_t from, std::initializer_list<Option> known,
                     std::size_t most_words, bool stop_at_word = false);

}  // namespace burs::cli
