#pragma once

// The four groups of answer codes that have words: the settlement of the
// family home, where the student stays, the parents' situation (mother,
// father, together or apart) and the family's monthly income band. Every
// other coded answer is passed through as stored.

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace burs {

// One entry: the code as a field holds it and its text, both Windows-1254.
struct CodeText {
  std::string code;
  std::string text;
};

class CodeTable {
 public:
  // Entries as (code, UTF-8 text), in the order they are compared.
  CodeTable(std::initializer_list<std::pair<std::string_view, std::string_view>> entries);

  // The text of the first entry whose code is the whole field, byte for byte
  // (a field "1 " does not match "01"); nullptr when none is.
  const std::string* text_of(std::string_view field) const;
  const std::vector<CodeText>& entries() const { return entries_; }

 private:
  std::vector<CodeText> entries_;
};

// SON:AYERLESIM: "1" to "3", province centre, district town, village.
const CodeTable& settlement_codes();
// SON:KALYER: "1" to "7", from the university dormitory to a house or flat.
const CodeTable& stay_codes();
// SON:ANNEDUR: "1" to "3"; the text begins the parents' text.
const CodeTable& mother_codes();
// SON:BABADUR: "1" to "5"; each text begins with a space and is appended.
const CodeTable& father_codes();
// SON:ANNEBABA: "01" together, "02" apart; each text begins with a space and
// is appended.
const CodeTable& together_codes();
// SON:GELIR: "01" to "10", the monthly income bands.
const CodeTable& income_codes();

}  // namespace burs
