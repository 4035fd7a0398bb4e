#include "records/answer_codes.h"

#include "records/cp1254.h"

namespace burs {

CodeTable::CodeTable(std::initializer_list<std::pair<std::string_view, std::string_view>> entries) {
  entries_.reserve(entries.size());
  for (const auto& [code, text] : entries) entries_.push_back({from_utf8(code), from_utf8(text)});
}

const std::string* CodeTable::text_of(std::string_view field) const {
  for (const CodeText& e : entries_) {
    if (field == e.code) return &e.text;
  }
  return nullptr;
}

const CodeTable& settlement_codes() {
  static const CodeTable t{{"1", "İl"}, {"2", "İlçe"}, {"3", "Köy"}};
  return t;
}

const CodeTable& stay_codes() {
  static const CodeTable t{{"1", "Üniversite Yurdu"},
                           {"2", "Yurt-Kur Yurdu"},
                           {"3", "Özel Yurt"},
                           {"4", "Pansiyon"},
                           {"5", "Otel"},
                           {"6", "Aile Yanı"},
                           {"7", "Ev"}};
  return t;
}

const CodeTable& mother_codes() {
  static const CodeTable t{{"1", "Anne Sağ"}, {"2", "Anne Ölü"}, {"3", "Anne Engelli"}};
  return t;
}

const CodeTable& father_codes() {
  static const CodeTable t{
      {"1", " Baba Sağ"}, {"2", " Baba Ölü"}, {"3", " Baba Şehit"}, {"4", " Baba Gazi"}, {"5", " Baba Engelli"}};
  return t;
}

const CodeTable& together_codes() {
  static const CodeTable t{{"01", " Anne baba birlikte yaşıyor"}, {"02", " Anne ve baba ayrı yaşıyor"}};
  return t;
}

const CodeTable& income_codes() {
  static const CodeTable t{{"01", "150-250"},  {"02", "251-350"},      {"03", "351-450"}, {"04", "451-550"},
                           {"05", "551-650"},  {"06", "651-750"},      {"07", "751-850"}, {"08", "851-950"},
                           {"09", "951-1050"}, {"10", "1051 ve üzeri"}};
  return t;
}

}  // namespace burs
