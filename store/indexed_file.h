#pragma once

// Indexed-file store: one SQLite database file per indexed file, driven by a
// record layout and its key definitions. Each key is kept as one indexed
// BLOB column whose byte order is the key's order (see key_codec.h).
//
// Every operation returns a Status; none throws. Reads fill the record given,
// adds and replaces take the record given (the caller's record buffer).

#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/layout.h"
#include "records/list_records.h"
#include "records/result_records.h"
#include "records/status.h"
#include "store/journal.h"

namespace burs::store {

// What a file holds: its layout (with the keys the record declares) and the
// identity written into it, so that a file of another kind or layout is
// recognised and left alone.
struct FileKind {
  const Layout* layout;
  const char* kind_name;   // "SONUC", "RAPOR": stored in the file
  bool journaled = false;  // keeps a journal of its changes (from version 2)
};

// The result file's kind (record SON, keys NOKEY, NOTKEY, KODKEY) and the
// ranking file's (record RAP, key ADKEY). The keys are numbered as the
// records declare them: store::NOKEY is SON::NOKEY.
const FileKind& result_file_kind();
const FileKind& ranking_file_kind();
using enum SON::Key;
using enum RAP::Key;
// Position "in record order" (order of addition) instead of on a key.
constexpr int kRecordOrder = -1;

// Some fields of a layout, named once, for a read that needs only those: the
// others are not converted, and keep in the record what they held.
class FieldSet {
 public:
  // Every name must be a field of the layout.
  FieldSet(const Layout& layout, std::initializer_list<std::string_view> names);
  FieldSet(const Layout& layout, std::span<const std::string_view> names);
  const Layout& layout() const { return *layout_; }
  const std::vector<int>& indexes() const { return indexes_; }  // in field order

 private:
  const Layout* layout_;
  std::vector<int> indexes_;
};

// The type of the file system holding a directory, as statfs gives it;
// tests put their own in its place (an empty probe is statfs).
using FileSystemProbe = std::function<long(const std::string& dir)>;
void set_file_system_probe(FileSystemProbe probe);
// The name of the network file system that holds `path` ("NFS", "SMB",
// "SSHFS" for a share mounted through FUSE), or none for a file system of
// this computer.
const char* network_share_of(const std::string& path);
// The network share mounted through FUSE that holds the absolute, resolved
// `real_path` by the mount table `mountinfo` (as /proc/self/mountinfo
// gives it): the mount point nearest above it decides; none when its type is
// not one of the known network ones.
const char* fuse_network_share(std::string_view mountinfo, const std::string& real_path);
// A file on a network share is never written: the journal's shared memory
// and the program's lock reach no other computer, and two computers writing
// one file could break it. Readers are let be.
Status writable_here(const std::string& path, const std::string& shown);
// For tests: called with a file's path after the whole-file check of an
// open.
void set_after_check_hook(std::function<void(const std::string&)> hook);
// For tests: called with a file's path before the look, ahead of each change,
// whether its name still leads to the file that is open.
void set_before_change_hook(std::function<void(const std::string&)> hook);

// The layout version of the result and ranking files, kept in the file's
// header (SQLite's user_version) beside the signature of its fields and keys
// in burs_meta. Version 0 wrote its keys with the case of each collated
// text right after it, versions 1 and 2 with every case after all parts,
// version 3 in the current form (key_codec.h); version 4 added each
// record's checksum, which every read checks with its keys. A file of an earlier
// version is read as it is (or, where its layout cannot be read so, a reader says that a writer
// must open it once), and the first writer that opens it brings it up to
// date in one transaction; a file of a later version is refused with a
// message that names both versions. Version 2 added the result file's
// journal (journal.h), which starts with the upgrade's entry. Tests set an earlier version (or the
// key form of one) to make a file as an earlier program did, or a later one.
inline constexpr int kLayoutVersion = 4;
int current_layout_version();
void set_layout_version_for_tests(int version);
enum class KeyForm;
KeyForm current_key_form();
void set_key_form_for_tests(KeyForm form);

class IndexedFile {
 public:
  explicit IndexedFile(const FileKind& kind);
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
  // Before each change (add, put, remove, begin_change, journal_append) and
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
  // Reads on to the last record as next(rec, only) would, handing each record
  // read to `each`, which returns false to stop there; the position is then
  // after the record last handed on. The records are those the file held
  // when the reading began: `each` must not write to the file. Ends in
  // NoRecord after the last record, or in the failure that ended it (every
  // record before the failure handed on, in key order). Faster than next()
  // one by one when most of the file is read: the records are gathered in
  // the file's own order and put in key order in memory.
  Status next_all(void* rec, const FieldSet& only, const std::function<bool()>& each);
  // Whether the file's keys on `key` put the records in today's order. A
  // file of an earlier version may hold keys of an earlier form: next()
  // reads it in that form's order, next_all() in today's.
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
  // Appends an entry to the journal of a journaled file (inside a change):
  // who and when are filled in here, and the hash.
  Status journal_append(std::string_view kind, std::string_view number, std::string_view content,
                        std::string_view reason);
  // Hands the entries, oldest first, to `each` (those of `number` only,
  // unless it is empty).
  Status journal_read(std::string_view number, const std::function<void(const JournalEntry&)>& each);
  // Checks the whole chain.
  Status journal_check(ChainState& state);
  // The chain as the last open for writing found it.
  const ChainState& chain_at_open() const { return chain_at_open_; }
  // What check_whole found.
  struct WholeCheck {
    Status structure;       // the pages and indexes, as SQLite's check finds them
    long long records = 0;  // records read
    long long damaged = 0;  // of those, refused as damaged
    ChainState chain;       // the journal's whole chain (a journaled file)
  };
  // The whole file checked, as no open does (an open checks nothing that
  // grows with the file, and a read checks the records it reads): the
  // structure of every page and every index against the records, every
  // record against its checksum and keys, and the journal's whole chain.
  // Each damaged record's refusal is handed to `damaged`, and the check goes
  // on. Ok when the structure and every record are sound (the chain's
  // state is in the result, to be judged by the caller); otherwise the
  // first failure.
  Status check_whole(WholeCheck& out, const std::function<void(const Status&)>& damaged);
  // Copies the file as this open reads it (for a file open for reading, the
  // one state it reads) into the empty file `path` through SQLite's online
  // backup, which neither waits for a writer nor holds one up. The copy is
  // whole in its one file, with no side file to go with it.
  Status copy_into(const std::string& path);

 private:
  struct Impl;
  Status next_impl(void* rec, const FieldSet* only);
  // end_change's commit or undoing of the writes.
  Status close_change(Status s);

  const FileKind& kind_;
  std::string name_;
  std::string staged_final_;  // the name a staged file will take
  bool staged_lost_ = false;  // writes to the staged file were lost: it is never published
  std::unique_ptr<Impl> impl_;
  ChainState chain_at_open_;
};

// Typed face of an indexed file for one record type.
template <class R>
class File : public IndexedFile {
 public:
  explicit File(const FileKind& kind) : IndexedFile(kind) {}
  Status add(const R& r) { return IndexedFile::add(&r); }
  Status get(int key, R& r) { return IndexedFile::get(key, &r); }
  Status set(int key, const R& r) { return IndexedFile::set(key, &r); }
  Status next(R& r) { return IndexedFile::next(&r); }
  Status next(R& r, const FieldSet& only) { return IndexedFile::next(&r, only); }
  Status next_all(R& r, const FieldSet& only, const std::function<bool()>& each) {
    return IndexedFile::next_all(&r, only, each);
  }
  Status put(const R& r) { return IndexedFile::put(&r); }
  using IndexedFile::count;
  using IndexedFile::remove;
};

}  // namespace burs::store
