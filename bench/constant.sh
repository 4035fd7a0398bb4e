#!/usr/bin/env bash
# The jobs whose work does not grow with the result file (explain, correct,
# add, delete, journal NUMBER, journal --verify, the transfer of the 1000
# best, the surname listing of the 600 best) and the
# full verify, each paired with its yardstick (sqlite3, floor_transfer,
# floor_listing),
# A B A B ..., on a directory that run.sh left
# (--keep) or that `burs-batch demo` and `evaluate` filled. Prints one line
# per run: job, program, wall s, CPU s, peak KB (bench/measure).
# The correction is a real one (DÜZELT of a name, journalled) in DIR's file;
# so are the add (EKLE of a number the file does not hold) and the delete
# (SİL of that number) of each round, which leave the file's results as
# they were.
#
#   bash bench/constant.sh DIR [RUNS] [BUILD]
set -euo pipefail
dir=$1
runs=${2:-3}
build=${3:-build}
batch=$(cd "$build" && pwd)/bin/burs-batch
floors=$(cd "$build" && pwd)/bench
measure=$floors/measure
cd "$dir"
tool=("$batch" --dir . --registry registry.reg)
seq=$(sqlite3 -readonly Sonuc.tps "SELECT seq FROM records ORDER BY seq LIMIT 1 OFFSET (SELECT count(*)/2 FROM records)")
number=$(sqlite3 -readonly Sonuc.tps "SELECT OGRNO FROM records WHERE seq=$seq")
# The yardstick of a correction writes to a copy: SQL on the result file
# itself would be damage that the program then reports.
cp Sonuc.tps yardstick.tps
# The surname listing's floor writes the cells that the listing hands the
# writer, captured once from the real listing on this file.
"$floors/floor_listing" capture surname surname.dump --dir . --registry registry.reg --out surname-capture.xlsx > /dev/null
sqlite3 yardstick.tps "PRAGMA journal_mode=WAL" > /dev/null

run() {
  local job=$1 who=$2
  shift 2
  "$measure" time.out "$@" > /dev/null 2> "$job-$who.err" || echo "$job $who failed: $(tail -1 "$job-$who.err")"
  echo "$job $who $(tail -1 time.out)"
}

names=(AYŞE FATMA)
added=99999999901
for ((i = 0; i < runs; i++)); do
  run explain product "${tool[@]}" explain "$number"
  run explain yardstick sqlite3 -readonly Sonuc.tps "SELECT * FROM records WHERE seq=$seq"
  run correct product "${tool[@]}" correct "$number" "OGRADI=${names[i % 2]}" --reason "ölçüm"
  run correct yardstick sqlite3 yardstick.tps "BEGIN; UPDATE records SET OGRADI='${names[i % 2]}' WHERE seq=$seq;
    INSERT INTO journal(time,user,host,program,number,kind,content,reason,hash)
    VALUES('t','u','h','p','$number','DÜZELT','OGRADI','ölçüm','x'); COMMIT"
  run add product "${tool[@]}" add OGRNO=$added TOPLAM=500 OGRADI=ÖLÇÜM OGRSOY=DENEME
  run add yardstick sqlite3 yardstick.tps "BEGIN; INSERT INTO records(OGRNO,OGRADI,OGRSOY,TOPLAM,k_NOKEY,k_NOTKEY,k_KODKEY)
    VALUES('$added','ÖLÇÜM','DENEME',500,'a$added','t$added','k$added');
    INSERT INTO journal(time,user,host,program,number,kind,content,reason,hash)
    VALUES('t','u','h','p','$added','EKLE','x','','x'); COMMIT"
  run delete product "${tool[@]}" delete "$added" --reason "ölçüm"
  run delete yardstick sqlite3 yardstick.tps "BEGIN; DELETE FROM records WHERE k_NOKEY='a$added';
    INSERT INTO journal(time,user,host,program,number,kind,content,reason,hash)
    VALUES('t','u','h','p','$added','SİL','x','ölçüm','x'); COMMIT"
  run journal-number product "${tool[@]}" journal "$number"
  run journal-number yardstick sqlite3 -readonly Sonuc.tps "SELECT * FROM journal WHERE number='$number'"
  run journal-verify product "${tool[@]}" journal --verify
  run journal-verify yardstick sqlite3 -readonly Sonuc.tps "SELECT * FROM journal"
  rm -f floor_SSONUC.tps floor_SSONUC.tps-wal floor_SSONUC.tps-shm
  run transfer product "${tool[@]}" transfer
  run transfer floor_transfer "$floors/floor_transfer" Sonuc.tps floor_SSONUC.tps
  run listing-surname product "${tool[@]}" listing surname --out surname.xlsx
  run listing-surname libxlsxwriter "$floors/floor_listing" write surname.dump surname-floor.xlsx
  run verify product "${tool[@]}" verify
  run verify integrity_check sqlite3 -readonly Sonuc.tps "PRAGMA integrity_check"
done
rm -f yardstick.tps yardstick.tps-wal yardstick.tps-shm
