#!/usr/bin/env bash
# The peak memory of the jobs that read the applicant table (evaluate, ascii,
# check) on SQLite, PostgreSQL and MariaDB: the demo's table copied into the
# tests' own servers (started here, scripts/test-postgres.sh and
# scripts/test-mariadb.sh), each job run once per database, its wall time and
# peak resident memory printed as a table. A memory check, not a benchmark:
# the jobs run one after the other, nothing is paired.
#
#   bash bench/server_memory.sh [APPLICANTS]     (default 1000000)
set -euo pipefail
cd "$(dirname "$0")/.."
size=${1:-1000000}
build=${BURS_BUILD:-build}
batch=$PWD/$build/bin/burs-batch
measure=$PWD/$build/bench/measure
[ -x "$batch" ] && [ -x "$measure" ] || { echo "build first: $batch, $measure" >&2; exit 1; }

source scripts/test-postgres.sh
source scripts/test-mariadb.sh
work=$(mktemp -d "${TMPDIR:-/tmp}/burs-memory.XXXXXX")
trap 'stop_test_mariadb; stop_test_postgres; rm -rf "$work"' EXIT
start_test_postgres
start_test_mariadb

demo=$work/demo
mkdir "$demo"
"$batch" --dir "$demo" --registry "$demo/registry.reg" demo --applicants "$size" >/dev/null
db=$demo/ogr_burs.db
schema=$(sqlite3 "$db" ".schema BURS" | tr -d ';')

# PostgreSQL: the rows copied in with psql's \copy.
pg_attr() { tr ';' '\n' <<<"$BURS_TEST_PG_CONN" | sed -n "s/^$1=//Ip" | head -1; }
export PGHOST=$(pg_attr server) PGPORT=$(pg_attr port) PGDATABASE=$(pg_attr database)
export PGUSER=$(pg_attr uid) PGPASSWORD=$(pg_attr pwd)
psql -v ON_ERROR_STOP=1 -q -c "DROP TABLE IF EXISTS ogr.burs" -c "${schema/CREATE TABLE BURS/CREATE TABLE ogr.burs}"
sqlite3 -csv "$db" "SELECT * FROM BURS" |
  psql -v ON_ERROR_STOP=1 -q -c "\\copy ogr.burs FROM STDIN WITH (FORMAT csv)" >/dev/null
psql -q -c "ANALYZE ogr.burs"

# MariaDB: the rows loaded from a CSV file.
maria=(mariadb --no-defaults "--socket=$BURS_MARIADB_DIR/run/mariadb.sock" -u "$(id -un)" --local-infile=1 OGR)
sqlite3 -csv "$db" "SELECT * FROM BURS" >"$work/burs.csv"
"${maria[@]}" >/dev/null <<EOF
SET GLOBAL local_infile = 1; DROP TABLE IF EXISTS OGR.BURS; ${schema/CREATE TABLE BURS/CREATE TABLE OGR.BURS};
LOAD DATA LOCAL INFILE '$work/burs.csv' INTO TABLE OGR.BURS CHARACTER SET utf8mb4 FIELDS TERMINATED BY ','
OPTIONALLY ENCLOSED BY '"' LINES TERMINATED BY '\n'; ANALYZE TABLE OGR.BURS;
EOF
rm "$work/burs.csv"

# A folder of the demo's files per database, its registry file pointing at it.
folder_for() {
  local name=$1 conn=$2 dir=$work/$1
  printf '%s' "$conn" >"$work/$name.conn"
  cp -al "$demo" "$dir"
  rm -f "$dir/registry.reg" "$dir/Sonuc.tps"
  local encoded
  encoded=$("$batch" encode-connection <<<"$conn")
  printf 'REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\DORVA\\ORACLE]\r\n"ipdc"="%s"\r\n' "$encoded" >"$dir/registry.reg"
}
# SQLite: the demo's own folder and setting.
printf 'Driver=SQLite3;Database=%s;StepAPI=1' "$db" >"$work/sqlite.conn"
cp -al "$demo" "$work/sqlite"
rm -f "$work/sqlite/Sonuc.tps"
folder_for postgres "$BURS_TEST_PG_CONN"
folder_for mariadb "$BURS_TEST_MARIADB_CONN"

printf '\n%d applicants\n\n| Database | Job | Wall s | Peak MiB |\n|---|---|---:|---:|\n' "$size"
for name in sqlite postgres mariadb; do
  dir=$work/$name
  for job in evaluate ascii check; do
    # The check's exit status is 1 when it has findings.
    status=0
    "$measure" "$work/report" "$batch" --dir "$dir" --registry "$dir/registry.reg" "$job" >"$work/out" 2>&1 || status=$?
    if [ "$status" -gt $([ "$job" = check ] && echo 1 || echo 0) ]; then
      echo "$name $job failed ($status):" >&2
      tail -5 "$work/out" >&2
      exit 1
    fi
    read -r wall _cpu rss <"$work/report"
    printf '| %s | %s | %.1f | %.0f |\n' "$name" "$job" "$wall" "$(echo "$rss / 1024" | bc -l)"
  done
  "$measure" "$work/report" "$PWD/$build/bench/floor_evaluate" --fetch-only "$(cat "$work/$name.conn")" \
    "$work/floor.tps" >/dev/null
  read -r wall _cpu rss <"$work/report"
  printf '| %s | one pass, fetched only | %.1f | %.0f |\n' "$name" "$wall" "$(echo "$rss / 1024" | bc -l)"
done
