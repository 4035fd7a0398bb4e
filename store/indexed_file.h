#pragma once

// Indexed-file store: one SQLite database file per indexed file, driven by a
// record layout and its key definitions. Each key is kept as one indexed
// BLOB column whose byte order is the key's order (see key_codec.h).
//
// Every operation returns a Status; none throws. Reads fill the record given,
// adds and replaces take the record given (the caller's record buffer).
//
// The class creates, opens, reads and writes a file. Beside it: what a file
// holds (file_kind.h), what it is given to work in (environment.h), its
// layout versions (layout_version.h), its journal (journal.h), the checks
// of a file (file_check.h) and the gathered read (next_all.h).

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "records/status.h"
#include "store/environment.h"
#include "store/file_kind.h"
#include "store/journal.h"
#include "store/next_all.h"

namespace burs::store {

struct WholeCheck;

class IndexedFile {
 public:
  // A file of `kind` in `env` (the real world unless a test gives its own).
  explicit IndexedFile(const FileKind& kind, Environment env = {});
  ~IndexedFile();
  IndexedFile(const IndexedFile&) = delete;
  IndexedFile& operator=(const IndexedFile&) = delete;

  // The name as set (bare or with a directory); a name without an extension
  // gets ".tps" ("SSONUC" -> "SSONUC.tps"). Relative names are looked up in
  // the current directory at the moment of open or create.
  void set_name(std::string name);
  const std::string& name() const { return name_; }
  std::string file_name() const;
  // The name that messages give: while a file is staged, the name it will
  // take (the temporary name means nothing to the user).
  std::string shown_name() const;

  // Creates an empty file, replacing an existing file of this kind. A file of
  // that name that is not of this kind is left as it is (NotOurs). The new
  // file is built complete under a temporary name and then moved into place,
  // so that a crash leaves either the earlier file or the new one, readable
  // by its owner only. When another program has created the file meanwhile,
  // its file is kept.
  Status create();
  // Opens for reading and writing; others may read, not write (InUse).
  // FileNotFound when there is no such file, AlreadyOpen when open; a file
  // that cannot be written is refused (Io).
  //
  // Before each change (add, put, remove, begin_change, a journal entry) and
  // at commit and close, a file open for writing looks whether its name
  // still leads to it. When the file was replaced, deleted or its folder
  // removed, the change is refused, and every later one (Io, saying so):
  // what the file held is saved beside the name ("<name>.kurtarilan-<date>-
  // <time>") and its side files are taken from beside the name. Such a file
  // is read on as it was until closed, and gives way to a new open (which,
  // when it finds the loss itself, closes it and says so instead).
  Status open();
  // For a file that a run writes anew as a whole: creates the new file under
  // a temporary name beside the file's name, which open() then opens.
  // publish() moves it over the file's name when complete (only over a file
  // of this kind that no other program holds); discard_staged(), or the
  // destructor, drops it, so that the earlier file stays as it was.
  Status create_staged();
  Status publish();
  void discard_staged();
  bool staged() const { return !staged_final_.empty(); }

  // Opens for reading only, beside a program that may hold the file for
  // writing: everything read until close comes from one consistent state of
  // the file, and the writer is never held up. Writes are refused.
  Status open_for_reading();
  // Closing a file that is not open does nothing.
  void close();
  bool is_open() const;

  Status add(const void* rec);
  // Fetches the record whose key equals the key values in `rec`
  // (RecordNotFound when there is none).
  Status get(int key, void* rec);
  // Positions before the first record whose key is equal to or later than the
  // key values in `rec` (kRecordOrder: before the first record added).
  Status set(int key, const void* rec);
  // Next record after the position, in key order; NoRecord after the last.
  // Reading on from one record to the next costs no new search of the key,
  // unless the file was used otherwise in between.
  Status next(void* rec);
  // The same, filling only the fields of `only` (a set of this file's layout).
  Status next(void* rec, const FieldSet& only);
  // Whether the file's keys on `key` put the records in today's order. A
  // file of an earlier version may hold keys of an earlier form: next()
  // reads it in that form's order, next_all() (next_all.h) in today's.
  bool in_current_order(int key) const;
  // Rewrites or deletes the record last fetched by get or next.
  Status put(const void* rec);
  Status remove();
  // Forces what was written so far to disk (the journal is synced; it is
  // copied into the file when it grows large and when the file closes).
  // A staged file is written as one whole: its adds need no commit, and it
  // reaches the disk when published.
  Status commit();
  // Number of records.
  Status count(long long& n);
  // The order of addition: every record added from now on comes after
  // `seq` (0 in an empty file), and the place of the record last fetched
  // by get or next (0 when none is).
  Status last_added(long long& seq);
  long long fetched_place() const;

  // A change made of several writes, taken whole or not at all: between
  // begin_change and end_change (which keeps the writes when `s` is ok and
  // undoes them otherwise, returning `s` or what failed).
  // A change begun `synced` reaches the disk in its own commit: a failed
  // sync undoes its writes, and end_change returns it.
  Status begin_change(bool synced = false);
  Status end_change(Status s);
  // A change is under way: false after begin_change when SQLite has ended
  // the transaction itself (a full disk, an I/O error), taking the change's
  // writes with it.
  bool in_change() const;
  // The file's journal (journal.h).
  Journal& journal() { return journal_; }
  const Journal& journal() const { return journal_; }
  const FileKind& kind() const { return kind_; }

  // Copies the file as this open reads it (for a file open for reading, the
  // one state it reads) into the empty file `path` through SQLite's online
  // backup, which neither waits for a writer nor holds one up. The copy is
  // whole in its one file, with no side file to go with it.
  Status copy_into(const std::string& path);

  // The open file's inside, known only to the store's own files
  // (indexed_file_impl.h).
  struct Impl;

 private:
  friend class Journal;
  friend Status next_all(IndexedFile& file, void* rec, const FieldSet& only, const std::function<bool()>& each);
  friend Status check_whole(IndexedFile& file, WholeCheck& out, const std::function<void(const Status&)>& damaged);
  Status next_impl(void* rec, const FieldSet* only);
  // end_change's commit or undoing of the writes.
  Status close_change(Status s);

  const FileKind& kind_;
  Environment env_;
  std::string name_;
  std::string staged_final_;  // the name a staged file will take
  bool staged_lost_ = false;  // writes to the staged file were lost: it is never published
  std::unique_ptr<Impl> impl_;
  Journal journal_{*this};
};

// Typed face of an indexed file for one record type.
template <class R>
class File : public IndexedFile {
 public:
  explicit File(const FileKind& kind, Environment env = {}) : IndexedFile(kind, std::move(env)) {}
  Status add(const R& r) { return IndexedFile::add(&r); }
  Status get(int key, R& r) { return IndexedFile::get(key, &r); }
  Status set(int key, const R& r) { return IndexedFile::set(key, &r); }
  Status next(R& r) { return IndexedFile::next(&r); }
  Status next(R& r, const FieldSet& only) { return IndexedFile::next(&r, only); }
  Status next_all(R& r, const FieldSet& only, const std::function<bool()>& each) {
    return store::next_all(*this, &r, only, each);
  }
  Status put(const R& r) { return IndexedFile::put(&r); }
  using IndexedFile::count;
  using IndexedFile::remove;
};

}  // namespace burs::store
