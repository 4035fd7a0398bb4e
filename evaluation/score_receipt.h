#pragma once

// The score receipt of one stored result: why its total is what it is,
// criterion by criterion. The result record's answers go through the same
// walk of the same criteria that scored the applicant; each line gives the
// criterion's name, the answer as stored, the words of its code where the
// code tables have them, the points and the running total.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "evaluation/scoring_rules.h"
#include "records/result_records.h"
#include "records/status.h"
#include "store/results.h"

namespace burs::evaluation {

// Every text of a receipt is UTF-8.
struct ReceiptLine {
  int number = 0;      // 1 to 37, the order of scoring
  std::string name;    // the criterion's Turkish name
  std::string answer;  // as stored, trailing spaces removed
  // The words of the answer's code; for an answer that scored nothing only
  // because of blanks or case, why ("\"e\" okunmaz; \"E\" puan alır");
  // empty otherwise.
  std::string text;
  std::int16_t points = 0;
  std::int32_t total = 0;  // running total with this line's points
};

// One entry of the result's journal, as the receipt ends with it: its texts
// as store::visible_text shows them.
struct HistoryLine {
  std::string time;     // local, with its offset
  std::string kind;     // EKLE, DÜZELT, SİL
  std::string who;      // user@computer (program and version)
  std::string content;  // what changed
  std::string reason;   // the reason given, or none
};

struct Receipt {
  std::string number;  // the student number, 11 digits
  std::string first_name, surname, unit, department;
  std::int32_t stored_total = 0;  // SON:TOPLAM as stored
  std::int32_t total = 0;         // the answers scored again
  std::vector<ReceiptLine> lines;
  // The journal's entries for this number, oldest first (with those of its
  // earlier numbers, before it was renumbered).
  std::vector<HistoryLine> history;

  // The stored total was entered or changed by hand.
  bool total_differs() const { return stored_total != total; }
};

// The name of each criterion: the full listing's caption of the field where
// it has one, otherwise a name of the receipt's own.
std::string_view criterion_name(std::size_t index);

// Why `answer` scored nothing when the scoring reads it only once retyped
// (UTF-8); empty otherwise.
std::string retyped_note(const Criterion& c, std::string_view answer);

// The receipt of one result record.
Receipt score_receipt(const SON& son);

// The difference between the stored and the recomputed total in words; empty
// when there is none.
std::string total_difference_text(const Receipt& r);

// The lines above the criteria, as every front end shows them: number, name,
// unit, department and the stored total, and the recomputed total beside it
// when the two differ.
struct HeadingLine {
  std::string caption;
  std::string value;
};
std::vector<HeadingLine> receipt_heading(const Receipt& r);

// The receipt of the result of `number` (11 digits) in the open result file;
// RecordNotFound, with a text that names the number, when none is stored.
Status look_up_receipt(store::Results& results, std::string_view number, Receipt& out);

// The caption above the history.
inline constexpr const char* kHistoryCaption = "DEĞİŞİKLİK GEÇMİŞİ";

// The captions of the receipt's columns, for the front ends that show them.
inline constexpr const char* kReceiptColumns[] = {"No", "Ölçüt", "Yanıt", "Açıklama", "Puan", "Toplam"};

}  // namespace burs::evaluation
