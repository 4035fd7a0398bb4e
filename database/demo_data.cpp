#include "database/demo_data.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "database/applicant_schema.h"
#include "files/new_file.h"
#include "records/best_answers.h"
#include "records/fields.h"
#include "records/identity_number.h"
#include "records/result_records.h"

namespace burs::database {
namespace {

namespace fs = std::filesystem;

// A small generator of our own (splitmix64), so the data never depends on
// the standard library's engines or distributions.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : s_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (s_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
  bool chance(int percent) { return below(100) < percent; }

 private:
  std::uint64_t s_;
};

constexpr std::uint64_t kSeed = 0x4255525344454D4FULL;

using List = std::vector<const char*>;

// Answer codes: those the scoring or the code tables know first, then
// blanks ("") and codes outside the tables. None is a look-alike of a code
// (a case or a blank away from it): those are planted on their own, below.
const List kYesNo = {"E", "H", "", "X"};
const List kSettlement = {"1", "2", "3", "", "4"};
const List kStay = {"1", "2", "3", "4", "5", "6", "7", "", "8", "0"};
const List kFather = {"1", "2", "3", "4", "5", "", "6"};
const List kMother = {"1", "2", "3", "", "4"};
const List kTogether = {"01", "02", "", "1", "03"};
const List kEducation = {"01", "02", "03", "04", "05", "", "06", "5"};
const List kOccupation = {"01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "11", "12",
                          "13", "14", "15", "16", "17", "18", "19", "20", "21", "22", "23", "24",
                          "25", "26", "27", "28", "29", "30", "31", "",   "32", "4"};
const List kHomeKind = {"1", "2", "3", "", "4"};
const List kRent = {"01", "02", "03", "04", "05", "06", "07", "", "08", "1"};
const List kSecurity = {"01", "02", "03", "04", "05", "06", "", "07"};
const List kSiblings = {"01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "11", "12", "", "13", "4"};
const List kSupports = {"1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "10", "11", "12", "13", "14",
                        "15", "16", "01", "02", "03", "04", "05", "06", "07", "08", "09", "",   "17", "99"};
const List kMarital = {"01", "02", "03", "", "2"};
const List kJob = {"HAYIR", "Öğrenci", "İşçi", "Memur", "Serbest", "", "Çalışmıyor", "HAYIR."};
const List kIncome = {"01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "", "00", "1"};
const List kTick = {"1", "", "0"};
const List kMonthly = {"01", "02", "03", "04", "05", "06", "07", "", "08"};
const List kSex = {"E", "K"};
const List kLanguage = {"01", "02", "03", "04", "05"};
const List kLevel = {"01", "02", "03"};
const List kProgram = {"01", "02", "03", "04", "05", "06"};
const List kWeekday = {"", "E", "", "H"};

// Look-alikes, planted in one applicant of kLookAlikeEvery, one criterion
// each, in turn: answers the scoring reads only once blanks are trimmed or
// the case changed. A sibling's job is planted where that sibling exists.
struct Planted {
  const char* field;
  const char* answer;
};
constexpr int kLookAlikeEvery = 80;
const std::vector<Planted> kLookAlikes = {{"OZDUR", "e"},    {"K1IS", "hayır"}, {"KIRA", " 4"},  {"DENE", "e"},
                                          {"K2IS", "hayır"}, {"EV", "e"},       {"KIRA", " 12"}, {"AENGEL", "e"}};

const List kWomen = {"Ayşe",  "Fatma", "Emine", "Hatice", "Zeynep", "Elif",  "Şule",  "Gülşen", "Çiğdem",
                     "Özlem", "Büşra", "İrem",  "Ebru",   "Sevgül", "Merve", "Derya", "Nurgül", "Tuğba",
                     "Gökçe", "Ilgın", "Şeyma", "Dilek",  "Hülya",  "Aslı",  "Öykü"};
const List kMen = {"Mehmet", "Mustafa", "Ahmet", "Ali",   "Hüseyin", "Hasan",  "İbrahim", "İsmail", "Ömer",
                   "Osman",  "Çağlar",  "Uğur",  "Şükrü", "Gökhan",  "Oğuz",   "Barış",   "Doğan",  "Ercüment",
                   "Yiğit",  "Ilgaz",   "Tolga", "Onur",  "Emre",    "Serkan", "Kürşat"};
const List kSurnames = {"Yılmaz",  "Kaya",    "Demir",   "Şahin",     "Çelik",   "Yıldız", "Yıldırım", "Öztürk",
                        "Aydın",   "Özdemir", "Arslan",  "Doğan",     "Kılıç",   "Aslan",  "Çetin",    "Kara",
                        "Koç",     "Kurt",    "Özkan",   "Şimşek",    "Polat",   "Öz",     "Korkmaz",  "Çakır",
                        "Erdoğan", "Güneş",   "Akgül",   "Işık",      "Bozkurt", "Uçar",   "Türkmen",  "Gündüz",
                        "Ünal",    "Sönmez",  "Ağaoğlu", "Karabıyık", "Tekin",   "Eroğlu"};

struct City {
  const char* name;
  const char* code;
};
const std::vector<City> kCities = {
    {"İstanbul", "34"},  {"Ankara", "06"}, {"İzmir", "35"},    {"Şanlıurfa", "63"}, {"Diyarbakır", "21"},
    {"Muğla", "48"},     {"Çorum", "19"},  {"Iğdır", "76"},    {"Eskişehir", "26"}, {"Kırşehir", "40"},
    {"Gümüşhane", "29"}, {"Ağrı", "04"},   {"Düzce", "81"},    {"Çanakkale", "17"}, {"Kahramanmaraş", "46"},
    {"Bingöl", "12"},    {"Niğde", "51"},  {"Tekirdağ", "59"}, {"Van", "65"},       {"Trabzon", "61"}};

struct Unit {
  const char* name;
  List departments;
};
const std::vector<Unit> kUnits = {
    {"Mühendislik Fakültesi",
     {"Bilgisayar Mühendisliği", "İnşaat Mühendisliği", "Elektrik-Elektronik Mühendisliği", "Makine Mühendisliği",
      "Gıda Mühendisliği"}},
    {"Fen-Edebiyat Fakültesi", {"Türk Dili ve Edebiyatı", "Matematik", "Tarih", "Kimya", "Sosyoloji"}},
    {"İktisadi ve İdari Bilimler Fakültesi", {"İşletme", "İktisat", "Kamu Yönetimi", "Uluslararası İlişkiler"}},
    {"Eğitim Fakültesi", {"Sınıf Öğretmenliği", "Okul Öncesi Öğretmenliği", "Türkçe Öğretmenliği"}},
    {"Tıp Fakültesi", {"Tıp"}},
    {"Ziraat Fakültesi", {"Bahçe Bitkileri", "Tarla Bitkileri", "Zootekni"}},
    {"Sağlık Yüksekokulu", {"Hemşirelik", "Ebelik"}},
    {"Meslek Yüksekokulu", {"Bilgisayar Programcılığı", "Muhasebe ve Vergi Uygulamaları", "Çocuk Gelişimi"}},
};

const List kStreets = {"Atatürk Cad.",   "Cumhuriyet Mah.", "İnönü Sok.", "Gazi Bulvarı",  "Çarşı Cad.",
                       "Yeşilyurt Mah.", "Şehitler Sok.",   "Gül Sok.",   "Değirmen Yolu", "Köprübaşı Mah."};
const List kIllness = {"Astım", "Şeker hastalığı", "Epilepsi", "Kalp rahatsızlığı"};
const List kDisability = {"Görme engeli", "İşitme engeli", "Ortopedik engel"};
const List kCars = {"Fiat", "Renault", "Toyota", "Ford", "Hyundai"};
const List kWork = {"Kafede garson", "Özel ders", "Çağrı merkezi", "Kütüphanede yarı zamanlı", "Tarlada mevsimlik"};

std::string two_digits(int n) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", n);
  return buf;
}

// One applicant: the value of every column (UTF-8), nothing for NULL.
class ApplicantRow {
 public:
  ApplicantRow() : values_(BRS::layout().fields.size()) {}
  void set(const char* name, std::optional<std::string> value) { values_[index(name)] = std::move(value); }
  const std::optional<std::string>& get(const char* name) const { return values_[index(name)]; }
  const std::vector<std::optional<std::string>>& values() const { return values_; }

 private:
  static std::size_t index(const char* name) {
    static const std::unordered_map<std::string, std::size_t> map = [] {
      std::unordered_map<std::string, std::size_t> m;
      const auto fields = BRS::layout().fields;
      for (std::size_t i = 0; i < fields.size(); ++i) m.emplace(fields[i].name, i);
      return m;
    }();
    return map.at(name);
  }
  std::vector<std::optional<std::string>> values_;
};

class Generator {
 public:
  explicit Generator(std::uint64_t seed = kSeed) : rng_(seed) {}

  ApplicantRow make(int i) {
    i_ = i;
    ApplicantRow r;
    const bool woman = rng_.chance(52);
    const City& born = kCities[static_cast<std::size_t>(rng_.below(static_cast<int>(kCities.size())))];
    const City& home =
        rng_.chance(60) ? born : kCities[static_cast<std::size_t>(rng_.below(static_cast<int>(kCities.size())))];
    const Unit& unit = kUnits[static_cast<std::size_t>(rng_.below(static_cast<int>(kUnits.size())))];
    const int year = 2020 + rng_.below(5);

    char ogrno[16];
    std::snprintf(ogrno, sizeof ogrno, "%04d%07d", year, i + 1);
    r.set("OGRNO", ogrno);
    r.set("OGRADI", any(woman ? kWomen : kMen));
    r.set("OGRSOY", any(kSurnames));
    r.set("DOGYERAD", born.name);
    r.set("DOGTAR", two_digits(1 + rng_.below(28)) + "." + two_digits(1 + rng_.below(12)) + "." +
                        std::to_string(year - 18 - rng_.below(4)));
    r.set("BIRADI", unit.name);
    r.set("BOLADI", any(unit.departments));
    r.set("MEMADR", address(home.name));
    r.set("MEMTLF", phone());
    r.set("MEMKODU", home.code);
    r.set("SRDADR", rng_.chance(70) ? address("Merkez") : "");
    r.set("SRDTLF", phone());
    r.set("SRDTLF1", rng_.chance(30) ? std::optional<std::string>(phone()) : std::nullopt);
    r.set("OGRCINS", woman ? "K" : "E");
    // Valid identity numbers, with a few doubtful ones planted: one whose
    // tenth digit is wrong, one that the applicant before also gives.
    std::string identity = identity_number_from(100000000LL + static_cast<long long>(rng_.next() % 900000000LL));
    if (i % 97 == 11) identity[9] = static_cast<char>('0' + (identity[9] - '0' + 1) % 10);
    if (i % 89 == 5 && !last_identity_.empty()) identity = last_identity_;
    last_identity_ = identity;
    r.set("TCKIMLIKNO", identity);
    r.set("BABAADI", any(kMen));

    r.set("ANNEBABA", code(kTogether));
    r.set("BABAEGT", code(kEducation));
    r.set("BABAMESLEK", code(kOccupation));
    r.set("ANNEEGT", code(kEducation));
    r.set("ANNEMESLEK", code(kOccupation));
    r.set("SOSGUV", code(kSecurity));
    r.set("KARDES", code(kSiblings));
    siblings(r);

    r.set("GELIR", code(kIncome));
    for (const char* f : {"GEL1", "GEL2", "GEL3", "GEL4", "GEL5", "GEL6", "G7"}) r.set(f, code(kTick));
    r.set("GELDIG", rng_.chance(15) ? "Tarla geliri" : "");
    for (const char* f : {"GID1", "GID2", "GID3", "GID4"}) r.set(f, rng_.chance(20) ? "1" : "");
    for (const char* f : {"GID1MIK", "GID2MIK", "GID3MIK", "GID4MIK"}) r.set(f, rng_.chance(10) ? "250" : "");
    r.set("DGID", rng_.chance(20) ? two_digits(1 + rng_.below(3)) : "");
    r.set("AYLIK", code(kMonthly));
    for (const char* f : {"PARA1", "PARA2", "PARA3", "PARA4", "PARA5", "PARA6", "PARA7", "PARA8", "PARA9", "PARA10"}) {
      r.set(f, code(kTick));
    }
    r.set("OBURS", rng_.chance(10) ? "Vakıf bursu" : "");
    r.set("DIGPARA", rng_.chance(5) ? "Harçlık" : "");

    const bool works = rng_.chance(20);
    r.set("ISI", works ? "E" : "H");
    r.set("ISAD", works ? any(kWork) : "");
    r.set("ISSURE", works ? std::to_string(1 + rng_.below(24)) + " ay" : "");
    r.set("OGRBILGI", works && rng_.chance(50) ? "Yaz döneminde staj yaptı" : "");
    r.set("YDIL", rng_.chance(60) ? "E" : "H");
    r.set("YDILAD", any(kLanguage));
    r.set("YDILDUZEY", any(kLevel));
    r.set("BILG", rng_.chance(70) ? "E" : "H");
    r.set("BILPROG", any(kProgram));
    r.set("BILDUZEY", any(kLevel));

    // Part-time work: some answer for at least one weekday.
    const bool part_time = rng_.chance(30);
    const char* days[] = {"CGUN1", "CGUN2", "CGUN3", "CGUN4", "CGUN5"};
    const char* hours[] = {"CGUN11", "CGUN22", "CGUN33", "CGUN44", "CGUN55"};
    for (int d = 0; d < 5; ++d) {
      const std::string answer = part_time ? any(kWeekday) : "";
      r.set(days[d], answer);
      r.set(hours[d], answer == "E" ? "13:00-17:00" : "");
    }
    r.set("ODURUM", rng_.chance(10) ? "Ailesiyle birlikte kalıyor" : "");
    r.set("KABUL", rng_.chance(50) ? "E" : "");
    r.set("BASTAR", "2024-09-" + two_digits(2 + rng_.below(28)));

    r.set("OZDUR", code(kYesNo));
    r.set("OZNED", rng_.chance(8) ? any(kDisability) : "");
    r.set("DENE", code(kYesNo));
    r.set("DENENED", rng_.chance(8) ? any(kIllness) : "");
    r.set("AENGEL", code(kYesNo));
    r.set("AENGELNED", rng_.chance(8) ? any(kDisability) : "");
    r.set("AYERLESIM", code(kSettlement));
    r.set("KALYER", code(kStay));
    r.set("BABADUR", code(kFather));
    r.set("BABADUR1", rng_.chance(5) ? "Emekli" : "");
    r.set("ANNEDUR", code(kMother));
    r.set("ANNEDUR1", rng_.chance(5) ? "Ev hanımı" : "");
    r.set("HASTDUR", rng_.chance(10) ? "E" : "H");
    r.set("HASTNED", "");

    r.set("EV", code(kYesNo));
    r.set("EVDEG", code(kRent));
    r.set("GM", code(kHomeKind));
    r.set("GMC1", rng_.chance(30) ? "1" : "");
    r.set("GMC2", rng_.chance(30) ? "Müstakil" : "Apartman");
    r.set("GMC3", rng_.chance(30) ? "1" : "");
    r.set("GMDEG", rng_.chance(20) ? "04" : "");
    r.set("GMC33", "");
    r.set("KIRA", code(kSupports));
    const bool car = rng_.chance(15);
    r.set("OTO", car ? "E" : "H");
    r.set("OTOMARKA", car ? any(kCars) : "");
    r.set("OTOMODEL", car ? "Sedan" : "");
    r.set("OTOYILI", car ? std::to_string(1995 + rng_.below(25)) : "");

    // The state of the application: most are active.
    std::optional<std::string> state = "1";
    if (i % 25 == 7) state = "0";
    if (i % 40 == 13) state = "2";
    if (i % 50 == 21) state = std::nullopt;
    r.set("HDUR", state);
    r.set("HNED", state && *state == "2" ? "Belgeler eksik" : "");

    if (i % kLookAlikeEvery == kLookAlikeEvery / 2) {
      const Planted& p = kLookAlikes[static_cast<std::size_t>(i / kLookAlikeEvery) % kLookAlikes.size()];
      if (r.get(p.field)) {
        r.set(p.field, p.answer);
      } else {
        r.set("EV", "e");
      }
    }

    // The first applicant gives the answer of the most points in every
    // criterion, and the application is active.
    if (i == 0) {
      for (const Answer& a : best_answers()) r.set(a.field, a.code);
      r.set("HDUR", "1");
    }
    return r;
  }

 private:
  const char* any(const List& list) {
    return list[static_cast<std::size_t>(rng_.below(static_cast<int>(list.size())))];
  }

  // A code: the first applicants run through every code of the list in
  // turn, so that each occurs; later ones mostly take a known code, now and
  // then a blank or one outside the table.
  std::optional<std::string> code(const List& list) {
    const int r = rng_.below(100);
    std::string v;
    if (i_ > 0 && static_cast<std::size_t>(i_) <= list.size()) {
      v = list[static_cast<std::size_t>(i_ - 1)];
    } else {
      v = list[static_cast<std::size_t>(rng_.below(static_cast<int>(list.size())))];
    }
    if (v.empty() && r < 50) return std::nullopt;  // a blank answer, sometimes NULL
    return v;
  }

  std::string phone() {
    char buf[24];
    std::snprintf(buf, sizeof buf, "0%03d %03d %04d", 212 + rng_.below(280), 200 + rng_.below(800), rng_.below(10000));
    return buf;
  }

  std::string address(const char* town) {
    return std::string(any(kStreets)) + " No:" + std::to_string(1 + rng_.below(120)) + " " + town;
  }

  void siblings(ApplicantRow& r) {
    const int count = rng_.below(9);
    for (int k = 1; k <= 8; ++k) {
      const std::string p = 'K' + std::to_string(k);
      const bool has = k <= count;
      r.set((p + "AD").c_str(), has ? std::optional<std::string>(any(rng_.chance(50) ? kWomen : kMen)) : std::nullopt);
      r.set((p + "YAS").c_str(), has ? std::optional<std::string>(two_digits(3 + rng_.below(30))) : std::nullopt);
      r.set((p + "EGT").c_str(), has ? code(kEducation) : std::nullopt);
      r.set((p + "IS").c_str(), has ? std::optional<std::string>(code(kJob).value_or("")) : std::nullopt);
      r.set((p + "MED").c_str(), has ? code(kMarital) : std::nullopt);
    }
  }

  Rng rng_;
  int i_ = 0;
  std::string last_identity_;  // the identity number of the applicant before
};

class Db {
 public:
  ~Db() {
    if (stmt_) sqlite3_finalize(stmt_);
    if (db_) sqlite3_close(db_);
  }
  sqlite3* db_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;  // the INSERT of an applicant
};

// One statement of a change, finalized when it goes.
class Statement {
 public:
  Statement(sqlite3* db, const std::string& sql) { sqlite3_prepare_v2(db, sql.c_str(), -1, &s_, nullptr); }
  ~Statement() { sqlite3_finalize(s_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  sqlite3_stmt* get() const { return s_; }
  // Runs it once more with the row id (and a text) bound; true when it ran.
  bool run(sqlite3_int64 rowid, const std::string* text = nullptr) {
    return s_ && sqlite3_reset(s_) == SQLITE_OK && sqlite3_bind_int64(s_, 1, rowid) == SQLITE_OK &&
           (!text ||
            sqlite3_bind_text(s_, 2, text->c_str(), static_cast<int>(text->size()), SQLITE_TRANSIENT) == SQLITE_OK) &&
           sqlite3_step(s_) == SQLITE_DONE;
  }

 private:
  sqlite3_stmt* s_ = nullptr;
};

// True when the file is an SQLite database with a table BURS.
bool is_demo_database(const std::string& path) {
  Db d;
  if (sqlite3_open_v2(path.c_str(), &d.db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return false;
  if (sqlite3_prepare_v2(d.db_, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND upper(name) = 'BURS'", -1,
                         &d.stmt_, nullptr) != SQLITE_OK) {
    return false;
  }
  return sqlite3_step(d.stmt_) == SQLITE_ROW;
}

Status failed(const std::string& path, sqlite3* db) {
  return Status::error(
      Code::Io, "Örnek veritabanı yazılamadı: " + path + " (" + (db ? sqlite3_errmsg(db) : "bellek yok") + ")", path);
}

Status not_ours(const std::string& path) {
  return Status::error(Code::NotOurs, "Bu dosya bir örnek başvuru veritabanı değil; dokunulmadı: " + path, path);
}

bool prepare_insert(Db& d) {
  std::string insert = "INSERT INTO BURS VALUES (";
  for (std::size_t i = 0; i < BRS::layout().fields.size(); ++i) insert += i ? ", ?" : "?";
  insert += ")";
  return sqlite3_prepare_v2(d.db_, insert.c_str(), -1, &d.stmt_, nullptr) == SQLITE_OK;
}

// Inserts one applicant through the statement of prepare_insert.
bool insert(Db& d, const ApplicantRow& row) {
  const auto fields = BRS::layout().fields;
  const auto& values = row.values();
  bool ok = true;
  for (std::size_t k = 0; ok && k < values.size(); ++k) {
    const int col = static_cast<int>(k) + 1;
    if (!values[k]) {
      ok = sqlite3_bind_null(d.stmt_, col) == SQLITE_OK;
    } else if (fields[k].kind == Kind::U8) {
      ok = sqlite3_bind_int(d.stmt_, col, std::stoi(*values[k])) == SQLITE_OK;
    } else {
      ok = sqlite3_bind_text(d.stmt_, col, values[k]->c_str(), static_cast<int>(values[k]->size()), SQLITE_TRANSIENT) ==
           SQLITE_OK;
    }
  }
  return ok && sqlite3_step(d.stmt_) == SQLITE_DONE && sqlite3_reset(d.stmt_) == SQLITE_OK;
}

// The answers a change after the evaluation touches: scoring criteria, each
// with the list its codes come from.
struct Changeable {
  const char* field;
  const List& codes;
};
const std::vector<Changeable> kChangeable = {{"OZDUR", kYesNo},
                                             {"DENE", kYesNo},
                                             {"AYERLESIM", kSettlement},
                                             {"KALYER", kStay},
                                             {"BABADUR", kFather},
                                             {"ANNEDUR", kMother},
                                             {"ANNEBABA", kTogether},
                                             {"AENGEL", kYesNo},
                                             {"BABAEGT", kEducation},
                                             {"BABAMESLEK", kOccupation},
                                             {"ANNEEGT", kEducation},
                                             {"ANNEMESLEK", kOccupation},
                                             {"EV", kYesNo},
                                             {"GM", kHomeKind},
                                             {"EVDEG", kRent},
                                             {"SOSGUV", kSecurity},
                                             {"KARDES", kSiblings},
                                             {"KIRA", kSupports},
                                             {"GELIR", kIncome},
                                             {"GEL3", kTick},
                                             {"GEL4", kTick},
                                             {"PARA1", kTick},
                                             {"PARA4", kTick},
                                             {"PARA9", kTick},
                                             {"AYLIK", kMonthly}};

// Of the rows in the order they were written, one in kDeleteEvery is
// deleted; of the active ones, one in kAnswersEvery changes answers and one
// in kWithdrawEvery is withdrawn. One applicant in kAddEvery is added.
constexpr std::size_t kDeleteEvery = 500;
constexpr std::size_t kAnswersEvery = 250;
constexpr std::size_t kWithdrawEvery = 300;
constexpr std::size_t kAddEvery = 500;
constexpr std::uint64_t kChangesSeed = kSeed ^ 0x4348414E474553ULL;
constexpr long long kFirstNumber = 20240000001LL;  // of an empty table
constexpr long long kLastNumber = 99999999999LL;

class Changer {
 public:
  explicit Changer(sqlite3* db) : db_(db) {}

  // One or two answers of the row changed, each to another code of its list.
  bool change_answers(sqlite3_int64 rowid) {
    const std::size_t first = static_cast<std::size_t>(rng_.below(static_cast<int>(kChangeable.size())));
    const int count = 1 + rng_.below(2);
    for (int j = 0; j < count; ++j) {
      const Changeable& c = kChangeable[(first + static_cast<std::size_t>(j) * 7) % kChangeable.size()];
      Statement read(db_, std::string("SELECT ") + c.field + " FROM BURS WHERE rowid = ?");
      if (!read.get() || sqlite3_bind_int64(read.get(), 1, rowid) != SQLITE_OK ||
          sqlite3_step(read.get()) != SQLITE_ROW) {
        return false;
      }
      const auto* text = sqlite3_column_text(read.get(), 0);
      const std::string now = text ? reinterpret_cast<const char*>(text) : "";
      std::string answer;
      do {
        answer = c.codes[static_cast<std::size_t>(rng_.below(static_cast<int>(c.codes.size())))];
      } while (rtrim(answer) == rtrim(now));
      Statement write(db_, std::string("UPDATE BURS SET ") + c.field + " = ?2 WHERE rowid = ?1");
      if (!write.run(rowid, &answer)) return false;
    }
    return true;
  }

 private:
  sqlite3* db_;
  Rng rng_{kChangesSeed};
};

}  // namespace

Status write_demo_database(const std::string& path, int applicants) {
  std::error_code ec;
  if (fs::exists(path, ec) && !is_demo_database(path)) return not_ours(path);
  // Made readable by its owner only before anything is written: it holds
  // (made-up) personal data, as a real table would.
  files::NewFile out(path);
  if (out.error() != 0)
    return Status::error(Code::Io, "Örnek veritabanı yazılamadı: " + path + " (" + std::strerror(out.error()) + ")",
                         path);
  const std::string& tmp = out.temp_name();
  {
    Db d;
    if (sqlite3_open_v2(tmp.c_str(), &d.db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
      return failed(path, d.db_);
    }
    const std::string create = create_table_sql(Dialect::Sqlite);
    bool ok = sqlite3_exec(d.db_, create.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK &&
              sqlite3_exec(d.db_, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK && prepare_insert(d);
    Generator gen;
    for (int i = 0; ok && i < applicants; ++i) ok = insert(d, gen.make(i));
    ok = ok && sqlite3_exec(d.db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ok) return failed(path, d.db_);
  }
  bool opened = false;
  int err = out.sync(opened);
  if (err == 0) err = out.replace();
  if (err != 0)
    return Status::error(Code::Io, "Örnek veritabanı yazılamadı: " + path + " (" + std::strerror(err) + ")", path);
  return Status::ok();
}

Status change_demo_database(const std::string& path, DemoChanges& done) {
  done = {};
  std::error_code ec;
  if (!fs::exists(path, ec)) return Status::error(Code::FileNotFound, "Örnek başvuru veritabanı yok: " + path, path);
  if (!is_demo_database(path)) return not_ours(path);
  Db d;
  if (sqlite3_open_v2(path.c_str(), &d.db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return failed(path, d.db_);
  if (sqlite3_exec(d.db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return failed(path, d.db_);

  // Every row in the order written, whether it is active, and the last number.
  struct Row {
    sqlite3_int64 rowid;
    bool active;
  };
  std::vector<Row> rows;
  long long last = kFirstNumber - 1;
  {
    Statement all(d.db_, "SELECT rowid, HDUR = 1 FROM BURS ORDER BY rowid");
    int rc = SQLITE_ERROR;
    while (all.get() && (rc = sqlite3_step(all.get())) == SQLITE_ROW)
      rows.push_back({sqlite3_column_int64(all.get(), 0), sqlite3_column_int(all.get(), 1) == 1});
    if (rc != SQLITE_DONE) return failed(path, d.db_);
    Statement most(d.db_, "SELECT max(CAST(OGRNO AS INTEGER)) FROM BURS");
    if (!most.get() || sqlite3_step(most.get()) != SQLITE_ROW) return failed(path, d.db_);
    if (sqlite3_column_type(most.get(), 0) != SQLITE_NULL) last = sqlite3_column_int64(most.get(), 0);
  }

  Statement remove(d.db_, "DELETE FROM BURS WHERE rowid = ?1");
  const std::string withdrawn = "Başvurusunu geri çekti";
  Statement withdraw(d.db_, "UPDATE BURS SET HDUR = 0, HNED = ?2 WHERE rowid = ?1");
  Changer changer(d.db_);
  std::size_t active = 0;
  bool ok = true;
  for (std::size_t k = 0; ok && k < rows.size(); ++k) {
    if (k % kDeleteEvery == kDeleteEvery / 2 + 1) {
      ok = remove.run(rows[k].rowid);
      ++done.deleted;
      continue;
    }
    if (!rows[k].active) continue;
    const std::size_t a = active++;
    if (a % kAnswersEvery == 3) {
      ok = changer.change_answers(rows[k].rowid);
      ++done.answers;
    } else if (a % kWithdrawEvery == kWithdrawEvery / 2) {
      ok = withdraw.run(rows[k].rowid, &withdrawn);
      ++done.withdrawn;
    }
  }

  // New applicants, active, their numbers after the last.
  const std::size_t adding = (rows.size() + kAddEvery - 1) / kAddEvery;
  if (last + static_cast<long long>(adding) > kLastNumber) {
    return Status::error(
        Code::Io,
        "Örnek veritabanına yeni başvuru eklenemez: son öğrenci numarası " + std::to_string(last) + " (" + path + ")",
        path);
  }
  ok = ok && prepare_insert(d);
  Generator gen(kChangesSeed);
  for (std::size_t j = 0; ok && j < adding; ++j) {
    ApplicantRow row = gen.make(static_cast<int>(rows.size() + j));
    row.set("OGRNO", std::to_string(last + 1 + static_cast<long long>(j)));
    row.set("HDUR", "1");
    row.set("HNED", "");
    ok = insert(d, row);
    ++done.added;
  }
  ok = ok && sqlite3_exec(d.db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
  if (!ok) {
    done = {};
    return failed(path, d.db_);
  }
  return Status::ok();
}

std::string find_sqlite_odbc_driver() {
  const char* lib = "libsqlite3odbc.so";
#if defined(__x86_64__)
  const char* triplet = "x86_64-linux-gnu";
#elif defined(__aarch64__)
  const char* triplet = "aarch64-linux-gnu";
#elif defined(__i386__)
  const char* triplet = "i386-linux-gnu";
#elif defined(__arm__)
  const char* triplet = "arm-linux-gnueabihf";
#elif defined(__powerpc64__)
  const char* triplet = "powerpc64le-linux-gnu";
#elif defined(__s390x__)
  const char* triplet = "s390x-linux-gnu";
#elif defined(__riscv)
  const char* triplet = "riscv64-linux-gnu";
#else
  const char* triplet = "";
#endif
  std::vector<fs::path> dirs;
  if (*triplet) dirs.push_back(fs::path("/usr/lib") / triplet / "odbc");
  for (const char* d :
       {"/usr/lib/odbc", "/usr/lib64/odbc", "/usr/local/lib/odbc", "/usr/lib64", "/usr/lib", "/usr/local/lib"}) {
    dirs.emplace_back(d);
  }
  for (const fs::path& d : dirs) {
    std::error_code ec;
    const fs::path p = d / lib;
    if (fs::exists(p, ec)) return p.string();
  }
  return {};
}

std::string demo_connection_text(const std::string& driver, const std::string& db_path) {
  auto attribute = [](const std::string& v) {
    if (v.find_first_of(";{}") == std::string::npos) return v;
    std::string out = "{";
    for (char c : v) out += c == '}' ? std::string("}}") : std::string(1, c);
    return out + "}";
  };
  // StepAPI=1: the driver hands over the rows as SQLite steps through them,
  // instead of first copying the whole result into memory (90 MB of the
  // evaluation's 103 at 20,000 applicants).
  return "Driver=" + attribute(driver) + ";Database=" + attribute(db_path) + ";StepAPI=1";
}

}  // namespace burs::database
