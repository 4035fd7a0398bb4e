#!/usr/bin/env bash
# The jobs of the batch tool at a size too large for run.sh's repeated runs:
# one run of each program, each job paired with its yardstick (product, then
# yardstick), wall time and peak memory from /usr/bin/time. Prints one line
# per run: job, program, wall s, user s, system s, peak KB.
#
#   bash bench/million.sh DIR [APPLICANTS] [BUILD]
set -euo pipefail
dir=$1
size=${2:-1000000}
build=$(cd "${3:-build}" && pwd)
batch=$build/bin/burs-batch
floors=$build/bench
mkdir -p "$dir"
cd "$dir"
driver=$(ls /usr/lib/*-linux-*/odbc/libsqlite3odbc.so 2> /dev/null | head -1)
conn="Driver=$driver;Database=$PWD/ogr_burs.db;StepAPI=1"
tool=("$batch" --dir . --registry registry.reg)

run() {
  local job=$1 who=$2
  shift 2
  /usr/bin/time -o time.out -f "%e %U %S %M" "$@" > /dev/null 2> "$job-$who.err" || echo "$job $who failed: $(tail -1 "$job-$who.err")"
  echo "$job $who $(tail -1 time.out)"
}

[ -f ogr_burs.db ] || "${tool[@]}" demo --applicants "$size" > /dev/null
rm -f Sonuc.tps Sonuc.tps-wal Sonuc.tps-shm
run evaluate fetch-only "$floors/floor_evaluate" --fetch-only "$conn" floor_evaluate.tps
run evaluate product "${tool[@]}" evaluate
run results product sh -c '"$@" > results.txt' sh "${tool[@]}" results --sort score
run results sqlite3 sh -c 'sqlite3 -readonly -separator "	" Sonuc.tps "SELECT OGRNO,OGRADI,OGRSOY,TOPLAM,BIRADI,BOLADI FROM records ORDER BY TOPLAM DESC,OGRNO" > results_floor.txt'
run transfer product "${tool[@]}" transfer
rm -f floor_SSONUC.tps*
run transfer floor_transfer "$floors/floor_transfer" Sonuc.tps floor_SSONUC.tps
rm -f SSONUCS.TXT floor_SSONUCS.TXT
run text product "${tool[@]}" text SSONUC.tps
run text floor_text "$floors/floor_text" SSONUC.tps floor_SSONUCS.TXT
# Each listing beside bare libxlsxwriter writing the cells captured from it;
# the full listing's capture is some 5 GB at 1,000,000, removed after use.
for listing in general department surname parttime full; do
  "$floors/floor_listing" capture $listing $listing.dump --dir . --registry registry.reg --out $listing-capture.xlsx > /dev/null
  run listing-$listing product "${tool[@]}" listing $listing --out $listing.xlsx
  run listing-$listing libxlsxwriter "$floors/floor_listing" write $listing.dump $listing-floor.xlsx
  rm -f $listing.dump $listing-capture.xlsx $listing-floor.xlsx
done
run ascii product "${tool[@]}" ascii
rm -f floor_BILGI.TXT
run ascii floor_export "$floors/floor_export" "$conn" Sonuc.tps floor_BILGI.TXT
run check product sh -c '"$@" > check.txt; [ $? -le 1 ]' sh "${tool[@]}" check
run check fetch-only "$floors/floor_evaluate" --fetch-only "$conn" floor_evaluate.tps
echo "results lines: $(wc -l < results.txt) / $(wc -l < results_floor.txt); export same bytes: $(cmp -s BILGI.TXT floor_BILGI.TXT && echo yes || echo no)"
