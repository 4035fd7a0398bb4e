#include "store/layout_version.h"

#include <sqlite3.h>

#include <string>
#include <utility>
#include <vector>

#include "store/indexed_file_impl.h"
#include "store/journal_table.h"
#include "store/record_check.h"

namespace burs::store {

namespace file_internals {

std::string layout_signature(const FileKind& kind) {
  std::string s;
  for (const Field& f : kind.layout->fields) {
    s += f.name;
    s += ':';
    s += std::to_string(static_cast<int>(f.kind));
    s += ':';
    s += std::to_string(f.width);
    s += ';';
  }
  s += '|';
  for (const KeyDef& k : kind.layout->keys) {
    s += k.name;
    s += k.duplicates ? "+d" : "";
    s += ';';
  }
  return s;
}

}  // namespace file_internals

// Version 1 left the case of every collated text to the full tie; version 3
// settles a grouped text's case at once again.
KeyForm key_form_of(int version) {
  if (version < 1) return KeyForm::CaseInEachText;
  return version < 3 ? KeyForm::CaseLast : KeyForm::ByPart;
}

// Brings a file of an earlier version up to date in one transaction: each
// version's step in turn, the keys written anew once when their form has
// changed, then the new version number. A failure leaves the file as it
// was.
Status IndexedFile::Impl::upgrade() {
  const int to = env.layout_version;
  if (version >= to) return Status::ok();
  constexpr const char* kFailed = "Dosya yeni kayıt düzenine getirilemedi";
  if (auto s = exec("BEGIN IMMEDIATE", kFailed); !s) return s;
  auto failed = [&](Status s) {
    // A rollback that fails leaves SQLite to roll back at the next open.
    (void)exec("ROLLBACK", kFailed);
    return s;
  };
  const int from = version;
  for (int v = version + 1; v <= to; ++v) {
    if (auto s = step_to(v); !s) return failed(s);
  }
  if (key_form_of(from) != key_form_of(to)) {
    if (auto s = rewrite_keys(key_form_of(to)); !s) return failed(s);
  }
  // The checksums cover the keys: written once these are today's.
  if (from < 4 && to >= 4) {
    if (auto s = write_checksums(); !s) return failed(s);
  }
  if (kind.journaled && to >= 2) {
    JournalEntry e = entry_now(env);
    e.kind = kEntryUpgrade;
    e.content = "Kayıt düzeni sürüm " + std::to_string(from) + " → sürüm " + std::to_string(to);
    if (auto s = append_entry(*this, std::move(e)); !s) return failed(s);
  }
  if (auto s = exec("PRAGMA user_version=" + std::to_string(to) + ";COMMIT", kFailed); !s) return failed(s);
  version = to;
  key_form = key_form_of(to);
  last_seq = 0;
  fetched_seq = 0;
  return Status::ok();
}

// What version `v` changed besides the form of the keys (versions 1 and 3
// changed only that; 4 added each record's checksum, written by
// write_checksums, and the journal's proven point), made in a file of
// version v - 1.
Status IndexedFile::Impl::step_to(int v) {
  switch (v) {
    case 2:
      return kind.journaled ? create_journal_table(*this) : Status::ok();
    case 4:
      return exec(std::string("ALTER TABLE ") + kRecordsTable +
                      " ADD COLUMN chk INTEGER;"
                      "ALTER TABLE burs_meta ADD COLUMN proven_seq INTEGER;"
                      "ALTER TABLE burs_meta ADD COLUMN proven_hash TEXT",
                  "Dosya yeni kayıt düzenine getirilemedi");
    default:
      return Status::ok();
  }
}

// Every key written anew in `form`, inside upgrade()'s transaction, the
// indexes dropped meanwhile (a key of one form might equal another
// record's key of the other form).
Status IndexedFile::Impl::rewrite_keys(KeyForm form) {
  const auto& defs = kind.layout->keys;
  std::vector<std::pair<long long, std::vector<std::string>>> rows;
  {
    Stmt all;
    if (auto s = prepare(all, select_of(nullptr) + " FROM " + kRecordsTable); !s) return s;
    std::vector<char> rec(kind.layout->record_size);
    int rc;
    while ((rc = sqlite3_step(all.s)) == SQLITE_ROW) {
      read_row(all.s, rec.data(), nullptr, false);
      std::vector<std::string> ks(keys.size());
      for (std::size_t k = 0; k < keys.size(); ++k) encode_key(keys[k], rec.data(), ks[k], form);
      rows.emplace_back(last_seq, std::move(ks));
    }
    if (rc != SQLITE_DONE) return db_err("Dosyanın anahtarları yenilenemedi");
  }
  std::string ddl;
  for (const KeyDef& def : defs) ddl += "DROP INDEX IF EXISTS " + quote_ident(std::string("i_") + def.name) + ";";
  if (auto s = exec(ddl, "Dosyanın anahtarları yenilenemedi"); !s) return s;
  std::string sets;
  for (std::size_t k = 0; k < keys.size(); ++k) {
    if (k) sets += ',';
    sets += key_col(k) + "=?";
  }
  Stmt update;
  if (auto s = prepare(update, std::string("UPDATE ") + kRecordsTable + " SET " + sets + " WHERE seq=?"); !s) return s;
  for (const auto& [seq, ks] : rows) {
    for (std::size_t k = 0; k < ks.size(); ++k)
      sqlite3_bind_blob(update.s, static_cast<int>(k) + 1, ks[k].data(), static_cast<int>(ks[k].size()), SQLITE_STATIC);
    sqlite3_bind_int64(update.s, static_cast<int>(ks.size()) + 1, seq);
    const int rc = sqlite3_step(update.s);
    sqlite3_reset(update.s);
    if (rc != SQLITE_DONE) return db_err("Dosyanın anahtarları yenilenemedi");
  }
  update.reset();
  ddl.clear();
  for (std::size_t k = 0; k < defs.size(); ++k) ddl += index_of(kind, k, key_col(k));
  return exec(ddl, "Dosyanın anahtarları yenilenemedi");
}

// Each record's checksum computed from what it holds, inside upgrade()'s
// transaction: a record damaged before the upgrade gets the checksum of its
// damage, which its key may still show (check_row).
Status IndexedFile::Impl::write_checksums() {
  constexpr const char* kFailed = "Kayıtların sağlamaları yazılamadı";
  const auto& fields = kind.layout->fields;
  std::vector<std::pair<long long, long long>> sums;
  {
    std::string sql = "SELECT seq";
    for (const Field& f : fields) sql += ',' + quote_ident(f.name);
    for (std::size_t k = 0; k < keys.size(); ++k) sql += ',' + key_col(k);
    Stmt all;
    if (auto s = prepare(all, sql + " FROM " + kRecordsTable); !s) return s;
    int rc;
    while ((rc = sqlite3_step(all.s)) == SQLITE_ROW) {
      RecordHash hash;
      int col = 1;
      for (const Field& f : fields) {
        if (is_text(f.kind)) {
          const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(all.s, col));
          hash.text(t ? std::string_view(t, static_cast<std::size_t>(sqlite3_column_bytes(all.s, col)))
                      : std::string_view());
        } else {
          hash.number(sqlite3_column_int64(all.s, col));
        }
        ++col;
      }
      for (std::size_t k = 0; k < keys.size(); ++k, ++col) {
        const auto* b = static_cast<const char*>(sqlite3_column_blob(all.s, col));
        hash.text(b ? std::string_view(b, static_cast<std::size_t>(sqlite3_column_bytes(all.s, col)))
                    : std::string_view());
      }
      sums.emplace_back(sqlite3_column_int64(all.s, 0), hash.value());
    }
    if (rc != SQLITE_DONE) return db_err(kFailed);
  }
  Stmt update;
  if (auto s = prepare(update, std::string("UPDATE ") + kRecordsTable + " SET chk=?1 WHERE seq=?2"); !s) return s;
  for (const auto& [seq, sum] : sums) {
    sqlite3_bind_int64(update.s, 1, sum);
    sqlite3_bind_int64(update.s, 2, seq);
    const int rc = sqlite3_step(update.s);
    sqlite3_reset(update.s);
    if (rc != SQLITE_DONE) return db_err(kFailed);
  }
  return Status::ok();
}

}  // namespace burs::store
