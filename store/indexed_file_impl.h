#pragma once

// The inside of IndexedFile, shared by the files that make it up:
// indexed_file.cpp (creating, opening and the record operations),
// indexed_file_impl.cpp (statements, binding and reading rows, the lock),
// file_check.cpp (the checks of a file), layout_version.cpp (layout
// versions and bringing a file up to date), staging.cpp (a file written
// anew under a temporary name), next_all.cpp (the gathered read),
// indexed_file_identity.cpp (whether the name still leads to the open
// file), journal.cpp (the journal's table) and backup.cpp (the copy of an
// open file). Only these include it; SQLite's own header stays in the .cpp
// files.

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "records/cp1254.h"
#include "store/environment.h"
#include "store/indexed_file.h"
#include "store/indexed_file_identity.h"
#include "store/key_codec.h"
#include "store/layout_version.h"
#include "store/replacement.h"

// SQLite's handles, whose library only the store's .cpp files include.
struct sqlite3;
struct sqlite3_stmt;

namespace burs::store {
namespace file_internals {

inline constexpr int kApplicationId = 0x42525331;  // "BRS1": marks the program's files
inline constexpr const char* kRecordsTable = "records";
// The earliest version that a reader reads as it is; one before it must be
// brought up to date by a writer first.
inline constexpr int kEarliestReadAsIs = 0;

// The signature of a kind's fields and keys, kept in burs_meta.
std::string layout_signature(const FileKind& kind);

// `s` as an SQL string ('') or name ("").
std::string quote_string(std::string_view s);
std::string quote_ident(std::string_view s);
// The index of key `k`, on its column `key_col`.
std::string index_of(const FileKind& kind, std::size_t k, const std::string& key_col);

// Statement that finalizes itself.
struct Stmt {
  sqlite3_stmt* s = nullptr;
  Stmt() = default;
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;
  ~Stmt() { reset(); }
  void reset();
};

inline bool ascii(std::string_view s) {
  for (unsigned char b : s) {
    if (b >= 0x80) return false;
  }
  return true;
}

}  // namespace file_internals

using namespace file_internals;

struct IndexedFile::Impl {
  const FileKind& kind;
  // The file's environment: its probe, clock, hooks and the layout version
  // it writes.
  const Environment& env;
  std::string path;
  // The name messages give: a staged file is known by the name it will take.
  std::string shown;
  sqlite3* db = nullptr;
  int lock_fd = -1;
  bool read_only = false;
  // A staged file: written in one transaction, without syncs, that its
  // publication ends (the file is synced before it takes its name).
  bool whole = false;
  bool whole_lost = false;  // that transaction was rolled back: the file is incomplete
  // The file that is open and its journal's side files, as the file system
  // knows them (device and inode), recorded at an open for writing: before
  // each change the name must still lead to that file (still_named).
  FileIdentity file_id, wal_id, shm_id;
  std::string full_path;  // the name as an absolute path, from the open
  // Set once the name no longer leads to the open file: every later change
  // is refused with it, and the close leaves the name's side files alone.
  Status lost;
  bool copy_pending = false;  // its content is still to be saved (keep_copy)
  // The change under way is committed with a sync (synchronous=FULL until
  // it ends).
  bool synced_change = false;
  // While open, the file is one that no output may be written over.
  std::unique_ptr<HeldFile> held;
  // The file's layout version (its user_version) and the form of its keys.
  int version = env.layout_version;
  KeyForm key_form = key_form_of(env.layout_version);
  std::vector<std::vector<ResolvedKeyPart>> keys;
  Stmt insert, update, erase;
  // The look-up of each key.
  std::vector<std::unique_ptr<Stmt>> equal;
  // The walks of one set of columns: per key, then record order last, from
  // a start key and from just after a record.
  struct Walks {
    std::vector<std::unique_ptr<Stmt>> from, after;
  };
  Walks every_field;
  std::map<std::vector<int>, Walks> some_fields;
  // Position: key in use, whether the next read is the first after set(),
  // the start key, and the last record read.
  int pos_key = -2;
  bool pos_first = false;
  std::string pos_start;
  std::string last_key;
  long long last_seq = 0;
  // The start key and the key of the record last read in today's form, for
  // a pass that puts a file of an earlier key form in today's order
  // (next_all).
  std::string pos_start_now;
  std::string last_key_now;
  long long fetched_seq = 0;  // record last fetched by get or next, for put/remove
  // The walk that next() steps on from the record last read, and the fields
  // it reads; none once the file has been used otherwise (next() then
  // searches again from there).
  sqlite3_stmt* walk = nullptr;
  const void* walk_of = nullptr;  // the Walks of its fields, or none for every field
  // Texts converted for a write or a read, and the keys of a write: each
  // keeps its storage from one record to the next.
  std::vector<std::string> texts;
  std::vector<std::string> key_bytes;
  std::string text;
  // A record's fields and keys formed anew from a row, to check it
  // (check_row).
  std::vector<char> check_rec;
  std::string check_key;
  std::vector<int> key_fields;  // the fields that some key is made of

  Impl(const FileKind& k, const Environment& e) : kind(k), env(e) {
    for (const KeyDef& def : k.layout->keys) keys.push_back(resolve_key(*k.layout, def));
    texts.resize(k.layout->fields.size());
    key_bytes.resize(keys.size());
    check_rec.resize(k.layout->record_size);
    for (const auto& parts : keys) {
      for (const ResolvedKeyPart& part : parts)
        key_fields.push_back(static_cast<int>(part.field - k.layout->fields.data()));
    }
    std::sort(key_fields.begin(), key_fields.end());
    key_fields.erase(std::unique(key_fields.begin(), key_fields.end()), key_fields.end());
  }
  ~Impl() { shut(); }

  void stop_walk();

  void shut();

  Status err(Code code, const std::string& text) const;
  Status db_err(const char* what) const;

  // Takes the exclusive lock that keeps other programs from writing.
  Status lock();

  Status read_only_err() const { return err(Code::Io, "Dosya yalnız okumak için açık"); }

  // Writes nothing, but fails when the file or its directory cannot take a
  // write (the journal beside it): better now than at every add.
  Status writable();

  Status sync_journal();

  Status exec(const std::string& sql, const char* what);

  Status prepare(Stmt& st, const std::string& sql);

  // Checks that an open database is a file of this kind and of a version
  // this program reads, touching nothing (file_check.cpp).
  Status verify();

  // Brings a file of an earlier version up to date in one transaction
  // (layout_version.cpp).
  Status upgrade();

  Status step_to(int v);

  Status rewrite_keys(KeyForm form);

  // The chain as far as its last entry was proven at this open, or by this
  // writer's own entries since: each entry appended moves the proven point
  // to it, in the change's own transaction (journal_table.h).
  bool chain_proven = false;

  // The check of every page and every key at every open (file_check.cpp).
  Status check_pages();

  Status check_all_pages();

  std::string key_col(std::size_t i) const { return quote_ident(std::string("k_") + kind.layout->keys[i].name); }

  // The statements of the writes, for a file open for writing, and one that
  // names every field's column: a file whose columns are not the layout's
  // fails here, at the open. The others are prepared when first used.
  Status prepare_all();

  // `SELECT seq, fields...` of every field, or those of `only` (field
  // indexes in field order).
  std::string select_of(const std::vector<int>* only) const;

  // The look-up of key k: `SELECT seq, fields..., key ... = ?1`.
  Status equal_statement(std::size_t k, sqlite3_stmt*& out);

  // The walks of a set of fields (every field, or those of `only`).
  Walks& walks_of(const FieldSet* only);

  // The walk on key `slot` (record order last) from a start key (`first`)
  // or from just after a record: `SELECT seq, fields...[, key]`.
  Status walk_statement(const FieldSet* only, bool first, std::size_t slot, sqlite3_stmt*& out);

  // Binds every field of `rec` and its keys. A text of plain ASCII is the
  // same in UTF-8 and is bound where it lies in the record; the others, and
  // the keys, in buffers of the file's own. Both stay as they are until the
  // statement has run (the caller's record included).
  void bind_record(sqlite3_stmt* st, const void* rec);

  // Field `i` of rec from column `col` of a row.
  void read_field(sqlite3_stmt* st, void* rec, std::size_t i, int col);

  // Whether the file's records carry their checksum (record_check.h).
  bool has_checksum() const { return version >= 4; }
  // The columns that every read of a record ends with, so that it can be
  // checked: every field, every key and the checksum (where the file's
  // version has one), `,f1,...,k_1,...,chk`.
  std::string check_columns() const;
  int check_width() const {
    return static_cast<int>(kind.layout->fields.size() + keys.size()) + (has_checksum() ? 1 : 0);
  }
  // Checks the row a read stepped to (its statement ends with
  // check_columns()): its checksum against its stored values, and each key
  // against the key its fields give. A damaged record is refused, named by
  // its number where that can be read.
  Status check_row(sqlite3_stmt* st);
  // Each record's checksum written (the upgrade to version 4).
  Status write_checksums();

  // Fills rec from a row of `SELECT seq, fields...[, key]` (every field, or
  // those of `only`).
  // A row of a read ends with check_columns() unless not `checked`.
  void read_row(sqlite3_stmt* st, void* rec, const FieldSet* only = nullptr, bool checked = true);

  // Steps a one-row query; NoRecord / RecordNotFound (`none`) when it yields none.
  Status step_one(sqlite3_stmt* st, void* rec, Code none);

  Status write_step(sqlite3_stmt* st, const char* what);

  // A write can be made: the file is open for writing, its name still leads
  // to it and, for a staged file, nothing written to it has been lost.
  Status can_write();

  // After an open for writing: notes which file is open and which side
  // files are its own (indexed_file_identity.cpp).
  void note_identity();
  // Whether the name still leads to the open file. When it no longer does
  // (the file replaced, deleted, its folder removed), the file is taken as
  // lost: what it holds is saved under a new name beside it where that can
  // be done, its own side files are taken from beside the name, and the
  // status saying all of it is returned now and at every later change.
  Status still_named();
  // What SQLite needs to close a lost file without touching the side files
  // that stand at its name now; called before the close.
  void before_lost_close();
  // Saves the lost file's content beside its name, returning what the
  // message adds about it.
  std::string keep_copy();
  // The open file's content written as a whole into a new file `to`
  // (SQLite's backup), synced; nothing is left at `to` on failure.
  Status save_copy(const std::string& to);
};

}  // namespace burs::store
