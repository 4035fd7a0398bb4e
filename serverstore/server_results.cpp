#include "serverstore/server_results.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <set>

#include "records/cp1254.h"
#include "records/layout.h"
#include "serverstore/sql.h"
#include "store/key_codec.h"
#include "store/record_check.h"

namespace burs::serverstore {

namespace {

constexpr int kKeys = 3;
const char* const kKeyColumns[kKeys] = {"NOKEY", "NOTKEY", "KODKEY"};
// The values of one statement. The servers take at most 65,535, but
// MariaDB's driver (3.1) spends a time on a statement that grows faster than
// its values (at 20,000 results 6.6 s in statements of 32,000 values, 4.6 s
// in statements of 8,000, 4.4 s of 2,000, interleaved) and fails to
// allocate them long before the limit. To PostgreSQL each row goes as one
// value, an array of texts: its client library refuses the description of
// more than about 7,500 values, and Debian 12's driver (psqlodbc 13.02)
// breaks its own memory binding more than 32,767.
constexpr std::size_t kMaxValues = 8000;
// The rows of one statement to PostgreSQL (a few megabytes).
constexpr std::size_t kPgRows = 1000;

// A text as an element of PostgreSQL's array literal.
void append_element(std::string& out, std::string_view v) {
  out += '"';
  for (const char c : v) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += '"';
}
constexpr const char* kEntryColumns =
    "SEQ, ENTRY_TIME, USER_NAME, HOST, PROGRAM, STUDENT_NO, KIND, CONTENT, REASON, HASH";

const std::vector<store::ResolvedKeyPart>& resolved(int key) {
  static const std::vector<std::vector<store::ResolvedKeyPart>> keys = [] {
    std::vector<std::vector<store::ResolvedKeyPart>> k;
    for (const KeyDef& def : SON::layout().keys) k.push_back(store::resolve_key(SON::layout(), def));
    return k;
  }();
  return keys[static_cast<std::size_t>(key)];
}

bool ascii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool parse_number(const std::optional<std::string>& text, long long& v) {
  if (!text || text->empty()) return false;
  try {
    std::size_t used = 0;
    v = std::stoll(*text, &used);
    return used == text->size();
  } catch (const std::exception&) {
    return false;
  }
}

std::string text_of(const std::optional<std::string>& v) { return v.value_or(std::string()); }

void read_entry(const sql::Row& row, store::JournalEntry& e) {
  long long seq = 0;
  e.seq = parse_number(row[0], seq) ? seq : 0;
  std::string* fields[] = {&e.time, &e.user, &e.host, &e.program, &e.number, &e.kind, &e.content, &e.reason, &e.hash};
  for (std::size_t i = 0; i < 9; ++i) *fields[i] = text_of(row[i + 1]);
}

}  // namespace

// A result as the tables keep it: each field's value as bound, the keys'
// bytes, the checksum.
struct ServerResults::Encoded {
  std::vector<std::optional<std::string>> values;
  std::string keys[kKeys];
  long long chk = 0;
};

ServerResults::ServerResults(database::OdbcConnection& connection, Dialect dialect, std::string schema)
    : connection_(connection), dialect_(dialect), schema_(std::move(schema)) {}

ServerResults::~ServerResults() {
  if (in_change_) (void)end_change(Status::error(Code::Io, "Değişiklik yarıda kaldı"));
  if (run_connection_) (void)end_run();
}

Status ServerResults::open(std::string_view name) {
  long long id = 0;
  if (auto s = find_result_set(connection_, dialect_, name, id, schema_); !s) return s;
  name_ = name;
  set_id_ = id;
  return Status::ok();
}

std::string ServerResults::where() const { return "sunucudaki '" + name_ + "' sonuç kümesi"; }

Status ServerResults::count(long long& n) {
  sql::Query q(connection_);
  if (auto s =
          q.run("SELECT COUNT(*) FROM " + sql::table(schema_, "RESULTS") + " WHERE SET_ID = " + std::to_string(set_id_),
                {}, "Sonuçlar sayılamadı");
      !s)
    return s;
  sql::Row row;
  if (auto s = q.next(row); !s) return s;
  if (!parse_number(row[0], n)) return sql::failure("Sonuçlar sayılamadı", "sunucu bir sayı vermedi");
  return Status::ok();
}

Status ServerResults::begin_change() {
  if (!is_open()) return Status::error(Code::NotOpen, "Sonuç kümesi açık değil");
  if (in_change_) return sql::failure("Değişiklik başlatılamadı", "bir değişiklik zaten sürüyor");
  if (auto s = connection_.begin(); !s) return s;
  in_change_ = true;
  head_moved_ = false;
  sql::Query q(connection_);
  Status s = q.run("SELECT LAST_SEQ, LAST_HASH FROM " + sql::table(schema_, "JOURNAL_HEADS") +
                       " WHERE SET_ID = " + std::to_string(set_id_) + " FOR UPDATE",
                   {}, "Değişiklik günlüğü kilitlenemedi");
  sql::Row row;
  if (s) s = q.next(row);
  if (s.is(Code::NoRecord)) s = sql::failure("Değişiklik günlüğü kilitlenemedi", "kümenin kilit satırı yok");
  if (s && !parse_number(row[0], head_seq_))
    s = sql::failure("Değişiklik günlüğü kilitlenemedi", "son kaydın numarası okunamadı");
  if (s) head_hash_ = text_of(row[1]);
  if (!s) return end_change(s);
  return Status::ok();
}

Status ServerResults::end_change(Status s) {
  if (!in_change_) return s.is_ok() ? sql::failure("Değişiklik bitirilemedi", "başlamış bir değişiklik yok") : s;
  if (s && head_moved_) {
    sql::Query q(connection_);
    s = q.run("UPDATE " + sql::table(schema_, "JOURNAL_HEADS") + " SET LAST_SEQ = " + std::to_string(head_seq_) +
                  ", LAST_HASH = ? WHERE SET_ID = " + std::to_string(set_id_),
              {head_hash_}, "Değişiklik günlüğüne yazılamadı");
  }
  if (s) s = connection_.commit();
  if (!s) (void)connection_.rollback();
  in_change_ = false;
  return s;
}

std::string ServerResults::key_hex(int key, const SON& rec) const {
  std::string bytes;
  store::encode_key(resolved(key), &rec, bytes);
  return sql::to_hex(bytes);
}

Status ServerResults::encode(const SON& result, Encoded& out) const {
  const auto& fields = SON::layout().fields;
  out.values.assign(fields.size(), std::nullopt);
  store::RecordHash hash;
  // The keys are those of the record as it will be read back: a byte that
  // no letter of the code page stands for does not come back as it was.
  SON keyed = result;
  std::string utf8, back;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const Field& f = fields[i];
    if (is_text(f.kind)) {
      const std::string_view t = field_text(&result, f);
      if (ascii(t)) {
        utf8.assign(t);
      } else {
        to_utf8(t, utf8);
        from_utf8(utf8, back);
        if (back != t) set_field_text(&keyed, f, back);
      }
      hash.text(utf8);
      out.values[i] = utf8;
    } else {
      const long long v = field_int(&result, f);
      hash.number(v);
      out.values[i] = std::to_string(v);
    }
  }
  for (int k = 0; k < kKeys; ++k) {
    store::encode_key(resolved(k), &keyed, out.keys[k]);
    hash.text(out.keys[k]);
  }
  out.chk = hash.value();
  return Status::ok();
}

std::string ServerResults::select_columns() const {
  std::string cols;
  for (const Field& f : SON::layout().fields) {
    if (!cols.empty()) cols += ", ";
    cols += f.name;
  }
  for (const char* k : kKeyColumns) cols += ", " + sql::binary_as_hex(dialect_, k);
  cols += ", CHK, VERSION, ROW_ID";
  return cols;
}

Status ServerResults::read_record(const sql::Row& row, std::size_t first, SON& rec, const store::FieldSet* only,
                                  long long* version) {
  const auto& fields = SON::layout().fields;
  store::RecordHash hash;
  SON whole;
  std::string cp;
  bool sound = row.size() >= first + fields.size() + kKeys + 3;
  for (std::size_t i = 0; sound && i < fields.size(); ++i) {
    const Field& f = fields[i];
    const auto& v = row[first + i];
    if (is_text(f.kind)) {
      const std::string t = text_of(v);
      hash.text(t);
      if (ascii(t)) {
        set_field_text(&whole, f, t);
      } else {
        from_utf8(t, cp);
        set_field_text(&whole, f, cp);
      }
    } else {
      long long n = 0;
      sound = parse_number(v, n);
      hash.number(n);
      set_field_int(&whole, f, n);
    }
  }
  std::string bytes;
  for (int k = 0; sound && k < kKeys; ++k) {
    sound = sql::from_hex(text_of(row[first + fields.size() + static_cast<std::size_t>(k)]), bytes);
    hash.text(bytes);
    // A key rewritten with a checksum to match is still not its record's.
    if (sound)
      sound = bytes == [&] {
        std::string own;
        store::encode_key(resolved(k), &whole, own);
        return own;
      }();
  }
  long long chk = 0, ver = 0;
  if (sound) sound = parse_number(row[first + fields.size() + kKeys], chk) && chk == hash.value();
  if (sound) sound = parse_number(row[first + fields.size() + kKeys + 1], ver);
  if (!sound) {
    std::string number = text_of(row.empty() ? std::nullopt : row[first + 0]);
    return Status::error(Code::Io, "Öğrenci numarası " + number + " olan kayıt bozuk (" + where() +
                                       "): alanları ya da anahtarları kaydın kendisiyle uyuşmuyor. Kayıt "
                                       "okunmadı, hiçbir çıktıya girmez");
  }
  if (version) *version = ver;
  if (!only) {
    rec = whole;
  } else {
    for (const int i : only->indexes()) {
      const Field& f = fields[static_cast<std::size_t>(i)];
      std::memcpy(reinterpret_cast<char*>(&rec) + f.offset, reinterpret_cast<const char*>(&whole) + f.offset, f.size);
    }
  }
  return Status::ok();
}

Status ServerResults::exists(std::string_view key_hex, bool& found) {
  sql::Query q(connection_);
  if (auto s = q.run("SELECT 1 FROM " + sql::table(schema_, "RESULTS") + " WHERE SET_ID = " + std::to_string(set_id_) +
                         " AND NOKEY = " + std::string(sql::binary(dialect_)),
                     {std::string(key_hex)}, "Sonuç okunamadı");
      !s)
    return s;
  sql::Row row;
  Status s = q.next(row);
  found = s.is_ok();
  return s.is(Code::NoRecord) ? Status::ok() : s;
}

Status ServerResults::insert(const SON& result) {
  std::vector<bool> stored;
  if (auto s = insert_batch(std::span<const SON>(&result, 1), stored); !s) return s;
  if (!stored[0])
    return Status::error(Code::DuplicateKey,
                         "Öğrenci numarası " + std::string(result.OGRNO.value()) + " olan sonuç zaten kayıtlı");
  return Status::ok();
}

Status ServerResults::insert_batch(std::span<const SON> results, std::vector<bool>& stored) {
  stored.assign(results.size(), false);
  if (!in_change_) return sql::failure("Sonuçlar kaydedilemedi", "değişiklik başlatılmadı");
  std::vector<Encoded> rows(results.size());
  for (std::size_t i = 0; i < results.size(); ++i) {
    if (auto s = encode(results[i], rows[i]); !s) return s;
  }
  // The numbers stored already, and those twice in the batch (the first
  // kept). Every writer holds the journal's lock row, so none is stored
  // between this look and the insert.
  std::set<std::string> taken;
  const std::string what = "Sonuçlar kaydedilemedi";
  // PostgreSQL says itself which rows it stored (ON CONFLICT DO NOTHING
  // RETURNING), in the insert's own round trip.
  const bool returning = dialect_ == Dialect::PostgreSql;
  for (std::size_t from = 0; !returning && from < rows.size(); from += 1000) {
    const std::size_t to = std::min(rows.size(), from + 1000);
    std::string text = "SELECT " + sql::binary_as_hex(dialect_, "NOKEY") + " FROM " + sql::table(schema_, "RESULTS") +
                       " WHERE SET_ID = " + std::to_string(set_id_) + " AND NOKEY IN (";
    std::vector<std::optional<std::string>> values;
    for (std::size_t i = from; i < to; ++i) {
      if (i > from) text += ", ";
      text += sql::binary(dialect_);
      values.push_back(sql::to_hex(rows[i].keys[0]));
    }
    text += ")";
    sql::Query q(connection_);
    if (auto s = q.run(text, values, what); !s) return s;
    sql::Row row;
    Status s;
    std::string bytes;
    while ((s = q.next(row))) {
      if (sql::from_hex(text_of(row[0]), bytes)) taken.insert(bytes);
    }
    if (!s.is(Code::NoRecord)) return s;
  }
  std::vector<std::size_t> todo;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (taken.insert(rows[i].keys[0]).second) todo.push_back(i);
  }

  const auto& fields = SON::layout().fields;
  const bool arrays = dialect_ == Dialect::PostgreSql;
  const std::size_t per_row = arrays ? 1 : fields.size() + kKeys + 1;
  const std::size_t per_statement = arrays ? kPgRows : std::max<std::size_t>(1, kMaxValues / per_row);
  std::string head = "INSERT INTO " + sql::table(schema_, "RESULTS") + " (SET_ID";
  for (const Field& f : fields) head += std::string(", ") + f.name;
  head += ", NOKEY, NOTKEY, KODKEY, CHK, VERSION) ";
  std::string one, tail;
  if (arrays) {
    // SELECT the columns out of each row's array, FROM (VALUES (?), ...).
    head += "SELECT " + std::to_string(set_id_);
    int at = 1;
    for (const Field& f : fields) {
      const std::string e = "a[" + std::to_string(at++) + "]";
      head += ", " + (is_text(f.kind) ? e : "CAST(" + e + " AS INTEGER)");
    }
    for (int k = 0; k < kKeys; ++k) head += ", decode(a[" + std::to_string(at++) + "], 'hex')";
    head += ", CAST(a[" + std::to_string(at) + "] AS BIGINT), 1 FROM (VALUES ";
    one = "(CAST(? AS TEXT[]))";
    tail = ") AS v(a) ON CONFLICT DO NOTHING RETURNING encode(NOKEY, 'hex')";
  } else {
    head += "VALUES ";
    one = "(" + std::to_string(set_id_);
    for (const Field& f : fields)
      one += is_text(f.kind) ? std::string(", ?") : ", " + std::string(sql::number(dialect_));
    for (int k = 0; k < kKeys; ++k) one += ", " + std::string(sql::binary(dialect_));
    one += ", " + std::string(sql::number(dialect_)) + ", 1)";
  }
  // The statement of a full chunk is prepared once for the whole batch.
  sql::Query full(connection_);
  std::unique_ptr<sql::Query> last;
  bool full_prepared = false;
  for (std::size_t from = 0; from < todo.size(); from += per_statement) {
    const std::size_t to = std::min(todo.size(), from + per_statement);
    std::vector<std::optional<std::string>> values;
    values.reserve((to - from) * per_row);
    for (std::size_t j = from; j < to; ++j) {
      Encoded& e = rows[todo[j]];
      if (arrays) {
        std::string a = "{";
        for (auto& v : e.values) {
          append_element(a, *v);
          a += ',';
        }
        for (const std::string& k : e.keys) a += sql::to_hex(k) + ',';
        a += std::to_string(e.chk) + '}';
        values.push_back(std::move(a));
        continue;
      }
      for (auto& v : e.values) values.push_back(std::move(v));
      for (const std::string& k : e.keys) values.push_back(sql::to_hex(k));
      values.push_back(std::to_string(e.chk));
    }
    std::string text;
    auto build = [&] {
      text = head;
      for (std::size_t j = from; j < to; ++j) {
        if (j > from) text += ", ";
        text += one;
      }
      text += tail;
    };
    Status s;
    if (to - from == per_statement) {
      if (!full_prepared) {
        build();
        if (!(s = full.prepare(text, what))) return s;
        full_prepared = true;
      }
      s = full.run(values);
    } else {
      build();
      last = std::make_unique<sql::Query>(connection_);
      s = last->run(text, values, what);
    }
    if (!s) return s;
    if (!returning) {
      for (std::size_t j = from; j < to; ++j) stored[todo[j]] = true;
      continue;
    }
    sql::Query& done = to - from == per_statement ? full : *last;
    std::set<std::string> added;
    sql::Row row;
    std::string bytes;
    while ((s = done.next(row))) {
      if (sql::from_hex(text_of(row[0]), bytes)) added.insert(bytes);
    }
    if (!s.is(Code::NoRecord)) return s;
    for (std::size_t j = from; j < to; ++j) stored[todo[j]] = added.count(rows[todo[j]].keys[0]) != 0;
  }
  return Status::ok();
}

Status ServerResults::fetch(std::string_view number, SON& found, long long& version) {
  if (!is_open()) return Status::error(Code::NotOpen, "Sonuç kümesi açık değil");
  SON probe;
  probe.OGRNO = number;
  sql::Query q(connection_);
  if (auto s = q.run("SELECT " + select_columns() + " FROM " + sql::table(schema_, "RESULTS") + " WHERE SET_ID = " +
                         std::to_string(set_id_) + " AND NOKEY = " + std::string(sql::binary(dialect_)),
                     {key_hex(0, probe)}, "Sonuç okunamadı");
      !s)
    return s;
  sql::Row row;
  Status s = q.next(row);
  if (s.is(Code::NoRecord))
    return Status::error(Code::RecordNotFound, "Öğrenci numarası " + std::string(number) + " olan sonuç yok");
  if (!s) return s;
  SON rec;
  if (auto r = read_record(row, 0, rec, nullptr, &version); !r) return r;
  found = rec;
  return Status::ok();
}

Status ServerResults::refusal(std::string_view number, bool gone) {
  // The journal's last entry of that number says whose change came first.
  std::string text = "Öğrenci numarası " + std::string(number) + " olan sonuç siz okuduktan sonra ";
  text += gone ? "silinmiş" : "değiştirilmiş";
  sql::Query q(connection_);
  Status s = q.run(std::string("SELECT ") + kEntryColumns + " FROM " + sql::table(schema_, "JOURNAL") +
                       " WHERE SET_ID = " + std::to_string(set_id_) + " AND STUDENT_NO = ? ORDER BY SEQ DESC" +
                       sql::limit(dialect_, 1),
                   {std::string(number)}, "Değişiklik günlüğü okunamadı");
  sql::Row row;
  if (s) s = q.next(row);
  if (s) {
    store::JournalEntry e;
    read_entry(row, e);
    text += " (" + e.kind + ": " + e.user + ", " + e.host + " bilgisayarında, " + e.time + ")";
  }
  text += "; değişikliğiniz kaydedilmedi. Sonucu yeniden okuyun.";
  return Status::error(gone ? Code::RecordNotFound : Code::InUse, text);
}

Status ServerResults::replace(std::string_view number, long long version, const SON& now) {
  if (!in_change_) return sql::failure("Sonuç düzeltilemedi", "değişiklik başlatılmadı");
  SON probe;
  probe.OGRNO = number;
  const std::string old_key = key_hex(0, probe);
  Encoded e;
  if (auto s = encode(now, e); !s) return s;
  if (sql::to_hex(e.keys[0]) != old_key) {
    bool taken = false;
    if (auto s = exists(sql::to_hex(e.keys[0]), taken); !s) return s;
    if (taken)
      return Status::error(Code::DuplicateKey,
                           "Öğrenci numarası " + std::string(now.OGRNO.value()) + " olan sonuç zaten kayıtlı");
  }
  const auto& fields = SON::layout().fields;
  std::string text = "UPDATE " + sql::table(schema_, "RESULTS") + " SET ";
  std::vector<std::optional<std::string>> values;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    text += std::string(fields[i].name) + " = " + (is_text(fields[i].kind) ? "?" : std::string(sql::number(dialect_))) +
            ", ";
    values.push_back(std::move(e.values[i]));
  }
  for (int k = 0; k < kKeys; ++k) {
    text += std::string(kKeyColumns[k]) + " = " + std::string(sql::binary(dialect_)) + ", ";
    values.push_back(sql::to_hex(e.keys[k]));
  }
  text += "CHK = " + std::string(sql::number(dialect_)) +
          ", VERSION = VERSION + 1 WHERE SET_ID = " + std::to_string(set_id_) +
          " AND NOKEY = " + std::string(sql::binary(dialect_)) + " AND VERSION = " + std::string(sql::number(dialect_));
  values.push_back(std::to_string(e.chk));
  values.push_back(old_key);
  values.push_back(std::to_string(version));
  sql::Query q(connection_);
  if (auto s = q.run(text, values, "Sonuç düzeltilemedi"); !s) return s;
  long long changed = 0;
  if (auto s = q.rows_changed(changed); !s) return s;
  if (changed == 1) return Status::ok();
  bool still = false;
  if (auto s = exists(old_key, still); !s) return s;
  return refusal(number, !still);
}

Status ServerResults::erase(std::string_view number, long long version) {
  if (!in_change_) return sql::failure("Sonuç silinemedi", "değişiklik başlatılmadı");
  SON probe;
  probe.OGRNO = number;
  const std::string key = key_hex(0, probe);
  sql::Query q(connection_);
  if (auto s = q.run("DELETE FROM " + sql::table(schema_, "RESULTS") + " WHERE SET_ID = " + std::to_string(set_id_) +
                         " AND NOKEY = " + std::string(sql::binary(dialect_)) +
                         " AND VERSION = " + std::string(sql::number(dialect_)),
                     {key, std::to_string(version)}, "Sonuç silinemedi");
      !s)
    return s;
  long long changed = 0;
  if (auto s = q.rows_changed(changed); !s) return s;
  if (changed == 1) return Status::ok();
  bool still = false;
  if (auto s = exists(key, still); !s) return s;
  return refusal(number, !still);
}

Status ServerResults::append_entry(std::string_view kind, std::string_view number, std::string_view content,
                                   std::string_view reason) {
  constexpr const char* kFailed = "Değişiklik günlüğüne yazılamadı";
  if (!in_change_) return sql::failure(kFailed, "değişiklik başlatılmadı");
  store::JournalEntry e = store::file_internals::entry_now();
  e.seq = head_seq_ + 1;
  e.kind = kind;
  e.number = number;
  e.content = content;
  e.reason = reason;
  e.hash = store::file_internals::entry_hash(e, head_hash_);
  if (e.hash.empty()) return sql::failure(kFailed);
  sql::Query q(connection_);
  if (auto s = q.run("INSERT INTO " + sql::table(schema_, "JOURNAL") + " (SET_ID, " + kEntryColumns + ") VALUES (" +
                         std::to_string(set_id_) + ", " + std::to_string(e.seq) + ", ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                     {e.time, e.user, e.host, e.program, e.number, e.kind, e.content, e.reason, e.hash}, kFailed);
      !s)
    return s;
  head_seq_ = e.seq;
  head_hash_ = e.hash;
  head_moved_ = true;
  return Status::ok();
}

Status ServerResults::read_entries(std::string_view number,
                                   const std::function<void(const store::JournalEntry&)>& each) {
  if (!is_open()) return Status::error(Code::NotOpen, "Sonuç kümesi açık değil");
  std::string text = std::string("SELECT ") + kEntryColumns + " FROM " + sql::table(schema_, "JOURNAL") +
                     " WHERE SET_ID = " + std::to_string(set_id_);
  std::vector<std::optional<std::string>> values;
  if (!number.empty()) {
    text += " AND STUDENT_NO = ?";
    values.emplace_back(std::string(number));
  }
  text += " ORDER BY SEQ";
  sql::Query q(connection_);
  if (auto s = q.run(text, values, "Değişiklik günlüğü okunamadı"); !s) return s;
  sql::Row row;
  store::JournalEntry e;
  Status s;
  while ((s = q.next(row))) {
    read_entry(row, e);
    each(e);
  }
  return s.is(Code::NoRecord) ? Status::ok() : s;
}

Status ServerResults::check_journal(store::ChainState& state) {
  state = {};
  if (auto s = count(state.results); !s) return s;
  long long head_seq = 0;
  std::string head_hash;
  {
    sql::Query q(connection_);
    if (auto s = q.run("SELECT LAST_SEQ, LAST_HASH FROM " + sql::table(schema_, "JOURNAL_HEADS") +
                           " WHERE SET_ID = " + std::to_string(set_id_),
                       {}, "Değişiklik günlüğü okunamadı");
        !s)
      return s;
    sql::Row row;
    if (auto s = q.next(row); !s) return s;
    if (!parse_number(row[0], head_seq)) return sql::failure("Değişiklik günlüğü okunamadı");
    head_hash = text_of(row[1]);
  }
  std::string previous;
  long long expected = 1;
  Status s = read_entries({}, [&](const store::JournalEntry& e) {
    ++state.entries;
    // An entry removed or put in shows as a gap in the numbers or as a hash
    // that does not follow from the one before.
    if (state.first_bad == 0 && (e.seq != expected || e.hash != store::file_internals::entry_hash(e, previous)))
      state.first_bad = e.seq;
    previous = e.hash;
    expected = e.seq + 1;
  });
  if (!s) return s;
  // The lock row keeps the chain's end: entries cut off at the end, or one
  // put after it, show against it.
  if (state.first_bad == 0 && (expected - 1 != head_seq || previous != head_hash))
    state.first_bad = std::min(expected, head_seq + 1);
  if (state.entries == 0 && state.results > 0) state.lost = store::ChainState::Lost::Emptied;
  return Status::ok();
}

Status ServerResults::for_each(int key, const SON& from, const store::FieldSet* only, const Each& each, int page) {
  if (!is_open()) return Status::error(Code::NotOpen, "Sonuç kümesi açık değil");
  if (key < store::kRecordOrder || key >= kKeys) return sql::failure("Sonuçlar okunamadı", "böyle bir anahtar yok");
  const std::string table = sql::table(schema_, "RESULTS");
  const std::string base =
      "SELECT " + select_columns() + " FROM " + table + " WHERE SET_ID = " + std::to_string(set_id_);
  const std::string bin(sql::binary(dialect_)), num(sql::number(dialect_));
  const bool by_row = key == store::kRecordOrder;
  const char* column = by_row ? "ROW_ID" : kKeyColumns[key];
  // Equal keys of the total's key come in the order of addition.
  const bool ties = !by_row && SON::layout().keys[static_cast<std::size_t>(key)].duplicates;
  const std::string order = by_row ? " ORDER BY ROW_ID" : std::string(" ORDER BY ") + column + ", ROW_ID";
  const std::string first_text = base + (by_row ? std::string() : std::string(" AND ") + column + " >= " + bin) +
                                 order + sql::limit(dialect_, page);
  std::string next_text;
  if (by_row) {
    next_text = base + " AND ROW_ID > " + num;
  } else if (ties) {
    next_text = base + " AND (" + column + " > " + bin + " OR (" + column + " = " + bin + " AND ROW_ID > " + num + "))";
  } else {
    next_text = base + " AND " + column + " > " + bin;
  }
  next_text += order + sql::limit(dialect_, page);

  const std::size_t fields = SON::layout().fields.size();
  sql::Query first(connection_), next(connection_);
  Status s = first.prepare(first_text, "Sonuçlar okunamadı");
  if (s) s = next.prepare(next_text, "Sonuçlar okunamadı");
  if (s) s = by_row ? first.run({}) : first.run({key_hex(key, from)});
  if (!s) return s;
  sql::Query* current = &first;
  SON rec = from;
  std::string last_key;
  std::string last_row;
  for (;;) {
    int read = 0;
    sql::Row row;
    while ((s = current->next(row))) {
      ++read;
      if (auto r = read_record(row, 0, rec, only, nullptr); !r) return r;
      last_key = text_of(row[fields + static_cast<std::size_t>(by_row ? 0 : key)]);
      last_row = text_of(row[fields + kKeys + 2]);
      if (!each(rec)) return Status::ok();
    }
    if (!s.is(Code::NoRecord)) return s;
    if (read < page) return Status::error(Code::NoRecord, "Kayıt yok");
    current->close();
    current = &next;
    if (by_row) {
      s = next.run({last_row});
    } else if (ties) {
      s = next.run({last_key, last_key, last_row});
    } else {
      s = next.run({last_key});
    }
    if (!s) return s;
  }
}

Status ServerResults::begin_run(database::OdbcConnection& own) {
  if (!is_open()) return Status::error(Code::NotOpen, "Sonuç kümesi açık değil");
  if (run_connection_) return sql::failure("Değerlendirme başlatılamadı", "bu bağlantıda zaten sürüyor");
  Status s = own.begin();
  if (s) {
    sql::Query q(own);
    s = q.run("SELECT SET_ID FROM " + sql::table(schema_, "RUNS") + " WHERE SET_ID = " + std::to_string(set_id_) +
                  " FOR UPDATE NOWAIT",
              {}, "Değerlendirme kilidi alınamadı");
    sql::Row row;
    if (s) s = q.next(row);
  }
  if (!s) {
    (void)own.rollback();
    // Who holds it, as that run wrote it when it began.
    sql::Query q(connection_);
    Status r = q.run("SELECT RUN_USER, RUN_HOST, RUN_PROGRAM, RUN_SINCE FROM " + sql::table(schema_, "SETS") +
                         " WHERE SET_ID = " + std::to_string(set_id_),
                     {}, "Değerlendirme kilidi okunamadı");
    sql::Row row;
    if (r) r = q.next(row);
    std::string text = "Bu sonuç kümesinde başka bir değerlendirme sürüyor";
    if (r && row[0]) {
      text += ": " + text_of(row[0]) + ", " + text_of(row[1]) + " bilgisayarında, " + text_of(row[3]) +
              " zamanından beri (" + text_of(row[2]) + ")";
    }
    text += ". Değerlendirme başlatılmadı.";
    return Status::error(Code::InUse, text);
  }
  run_connection_ = &own;
  const store::JournalEntry who = store::file_internals::entry_now();
  sql::Query q(connection_);
  s = q.run(
      "UPDATE " + sql::table(schema_, "SETS") +
          " SET RUN_USER = ?, RUN_HOST = ?, RUN_PROGRAM = ?, RUN_SINCE = ? WHERE SET_ID = " + std::to_string(set_id_),
      {who.user, who.host, who.program, who.time}, "Değerlendirme kilidi yazılamadı");
  if (!s) (void)end_run();
  return s;
}

Status ServerResults::end_run() {
  if (!run_connection_) return Status::ok();
  sql::Query q(connection_);
  Status s = q.run("UPDATE " + sql::table(schema_, "SETS") +
                       " SET RUN_USER = NULL, RUN_HOST = NULL, RUN_PROGRAM = NULL, RUN_SINCE = NULL WHERE SET_ID = " +
                       std::to_string(set_id_),
                   {}, "Değerlendirme kilidi bırakılamadı");
  Status r = run_connection_->rollback();
  run_connection_ = nullptr;
  return s ? r : s;
}

}  // namespace burs::serverstore
