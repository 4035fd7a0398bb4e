# Helpers of the fault campaign (sourced by campaign.sh): the work folder,
# the jobs and their commands, fingerprints of files, the checks, and the
# campaign's figures.

# Counters for the figures; FINDINGS counts broken promises.
KILLS_TIME=0
KILLS_SYSCALL=0
RUNS=0
INPUTS=0
FINDINGS=0
declare -A FIG=()

note() { printf '%s\n' "$*"; }

# A broken promise: said at once, counted, and the folder it was seen in kept.
fail() {
  FINDINGS=$((FINDINGS + 1))
  printf 'FAULT: %s\n' "$1" | tee -a "$W/findings.txt"
  if [ -n "${2:-}" ] && [ -e "$2" ]; then
    mkdir -p "$W/kept"
    cp -a "$2" "$W/kept/$FINDINGS" 2>/dev/null || true
    printf '  (kept in %s)\n' "$W/kept/$FINDINGS" | tee -a "$W/findings.txt"
  fi
}

# Every random choice of the campaign comes from bash's RANDOM, seeded once
# with the campaign's seed, so that a run is made again with --seed. Bash
# reseeds RANDOM in every subshell, so these never run in one: they set a
# variable instead of printing.
# R: a random whole number in [0, $1).
rnd() { R=$(((RANDOM << 15 | RANDOM) % $1)); }
# DELAY: a random delay in seconds, within [0, $1] seconds.
rnd_delay() {
  rnd 100000
  DELAY=$(awk -v t="$1" -v r="$R" 'BEGIN { printf "%.3f", t * r / 100000 }')
}
# $1 bytes made from the number $2 (a value of R), on standard output.
bytes_from() { python3 -c 'import random, sys; r = random.Random(int(sys.argv[2])); sys.stdout.buffer.write(r.randbytes(int(sys.argv[1])))' "$1" "$2"; }

# Seconds since the epoch, with fractions.
now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.3f", b - a }'; }

# The command of a job, into the array CMD; it runs in the job's folder.
# OUTPUT names the file it writes anew ("" for the result file itself).
job_cmd() {
  local job=$1 reg=${2:-$REG}
  OUTPUT=
  case $job in
    evaluate) CMD=("$DRIVER" evaluate "$reg") ;;
    evaluate-tool) CMD=("$BATCH" --registry "$reg" evaluate) ;;
    correct) CMD=("$DRIVER" correct) ;;
    transfer) CMD=("$BATCH" --registry "$reg" transfer) OUTPUT=SSONUC.tps ;;
    ascii) CMD=("$BATCH" --registry "$reg" ascii) OUTPUT=BILGI.TXT ;;
    text) CMD=("$BATCH" --registry "$reg" text) OUTPUT=SSONUCS.TXT ;;
    results) CMD=("$BATCH" --registry "$reg" results) ;;
    listing-*) CMD=("$BATCH" --registry "$reg" listing "${job#listing-}" --out "${job#listing-}.xlsx")
      OUTPUT=${job#listing-}.xlsx ;;
    *) echo "unknown job $job" >&2; return 1 ;;
  esac
}

# Runs a job in folder $2 to its end: standard output and error to $3.out and
# $3.err; returns its exit status.
run_job() {
  local job=$1 dir=$2 log=$3
  job_cmd "$job" "${4:-$REG}" || return 99
  RUNS=$((RUNS + 1))
  (cd "$dir" && exec "${CMD[@]}") >"$log.out" 2>"$log.err" </dev/null
}

# A crash, as opposed to a reported failure.
crashed() {
  local rc=$1 err=$2
  [ "$rc" -ge 128 ] || grep -qaE 'Segmentation|Aborted|core dumped|runtime error|AddressSanitizer|terminate called' "$err"
}

# What a file holds, for comparing two versions: "absent", "broken" for a
# workbook that does not unpack, else a checksum (of a workbook, of every
# part but the one holding its time of creation).
fp() {
  local f=$1
  if [ ! -e "$f" ]; then
    echo absent
  elif [ -d "$f" ]; then
    echo "dir:$(find "$f" | sort | sha256sum | cut -c1-16)"
  elif [[ $f == *.xlsx ]]; then
    python3 - "$f" <<'PY'
import hashlib, sys, zipfile
try:
    with zipfile.ZipFile(sys.argv[1]) as z:
        if z.testzip() is not None:
            raise zipfile.BadZipFile
        h = hashlib.sha256()
        for name in sorted(z.namelist()):
            if name != "docProps/core.xml":
                h.update(name.encode() + b"\0" + z.read(name))
        print(h.hexdigest()[:16])
except Exception:
    print("broken")
PY
  else
    sha256sum "$f" | cut -c1-16
  fi
}

# "ok" when the SQLite file $1 (with its journal) passes the integrity
# check; the check runs on a copy, so that the file itself is not touched.
sound() {
  local f=$1 c
  c=$(mktemp -d "$W/sound.XXXXXX")
  cp "$f" "$c/f" 2>/dev/null || {
    echo "cannot copy"
    rm -rf "$c"
    return
  }
  [ -e "$f-wal" ] && cp "$f-wal" "$c/f-wal"
  sqlite3 "$c/f" 'PRAGMA integrity_check' 2>&1 | head -n3 | tr '\n' ' ' | sed 's/ $//'
  rm -rf "$c"
}

# The stored results of folder $1, in number order (through the batch tool,
# which opens the file for reading); "absent" when there is no result file.
results_of() {
  if [ ! -e "$1/Sonuc.tps" ]; then
    echo absent
    return
  fi
  (cd "$1" && "$BATCH" --registry "$REG" results --sort number 2>/dev/null) | sha256sum | cut -c1-16
}
count_results() {
  if [ ! -e "$1/Sonuc.tps" ]; then
    echo 0
    return
  fi
  (cd "$1" && "$BATCH" --registry "$REG" results 2>/dev/null) | wc -l
}

# Every store file of folder $1 opens and is sound; fails with `what`.
check_stores() {
  local dir=$1 what=$2 f s
  for f in "$dir"/*.tps; do
    [ -e "$f" ] || continue
    s=$(sound "$f")
    [ "$s" = ok ] || fail "$what: $(basename "$f") not sound: $s" "$dir"
  done
  if [ -e "$dir/Sonuc.tps" ]; then
    (cd "$dir" && "$BATCH" --registry "$REG" results >/dev/null 2>"$W/open.err") ||
      fail "$what: Sonuc.tps does not open: $(head -c 300 "$W/open.err")" "$dir"
  fi
}

# Copies folder $1 to a new folder $2 (the store files with their journals).
clone() {
  rm -rf "$2"
  cp -a "$1" "$2"
}

# A registry file (REGEDIT4) whose connection setting is the text $2.
write_registry() {
  local file=$1 text=$2 value
  value=$(printf '%s' "$text" | "$BATCH" encode-connection) || return 1
  printf 'REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\DORVA\\ORACLE]\r\n"ipdc"="%s"\r\n' "$value" >"$file"
}

sqlite_driver() {
  find /usr/lib /usr/lib64 /usr/local/lib -name libsqlite3odbc.so 2>/dev/null | head -n1
}

# Lines of a file that are not empty.
lines_of() { grep -c . "$1" 2>/dev/null || true; }

# --- PostgreSQL (the server of scripts/test-postgres.sh) -------------------

pg_password() { printf '%s' "$BURS_TEST_PG_CONN" | tr ';' '\n' | sed -n 's/^Pwd=//p'; }
# The connection text of database $1 on the server.
pg_connection() { printf '%s' "$BURS_TEST_PG_CONN" | sed "s/Database=burs;/Database=$1;/"; }
# Runs SQL $2 in database $1 as the tests' role, stopping at the first error.
pg_sql() {
  PGOPTIONS="-c client_min_messages=warning" PGPASSWORD=$(pg_password) psql -q -X -v ON_ERROR_STOP=1 -h 127.0.0.1 -p "$BURS_PG_PORT" -U burs -d "$1" \
    -c "$2" >/dev/null
}
# A new database $2 holding the applicant table with the rows of the SQLite
# applicant database $1.
pg_database_from() {
  local src=$1 name=$2
  pg_sql burs "DROP DATABASE IF EXISTS $name" && pg_sql burs "CREATE DATABASE $name" &&
    pg_sql "$name" "CREATE SCHEMA ogr; $("$DRIVER" pg-schema)" || {
    fail "PostgreSQL: database $name could not be made"
    return 1
  }
  { echo "BEGIN;"; sqlite3 "$src" ".mode insert burs" "SELECT * FROM BURS"; echo "COMMIT;"; } |
    PGPASSWORD=$(pg_password) psql -q -X -v ON_ERROR_STOP=1 -h 127.0.0.1 -p "$BURS_PG_PORT" -U burs -d "$name" \
      >/dev/null 2>"$W/pg-load.err" || {
    fail "PostgreSQL: the rows could not be loaded into $name: $(head -c 300 "$W/pg-load.err")"
    return 1
  }
}
# SQL that takes the key, the NOT NULLs and the lengths off the table.
pg_loosen() {
  cat <<'SQL'
DO $$DECLARE r record; BEGIN
  FOR r IN SELECT conname FROM pg_constraint WHERE conrelid = 'ogr.burs'::regclass AND contype = 'p' LOOP
    EXECUTE format('ALTER TABLE ogr.burs DROP CONSTRAINT %I', r.conname);
  END LOOP;
  FOR r IN SELECT column_name, data_type FROM information_schema.columns
           WHERE table_schema = 'ogr' AND table_name = 'burs' LOOP
    EXECUTE format('ALTER TABLE ogr.burs ALTER COLUMN %I DROP NOT NULL', r.column_name);
    IF r.data_type IN ('character varying', 'character') THEN
      EXECUTE format('ALTER TABLE ogr.burs ALTER COLUMN %I TYPE text', r.column_name);
    END IF;
  END LOOP;
END$$;
SQL
}
# Starts the server again after a part stopped it.
pg_restart() {
  _burs_pg_as_owner "$BURS_PG_BIN/pg_ctl" -D "$BURS_PG_DIR/data" -l "$BURS_PG_DIR/server.log" -w -t 60 \
    -o "-c listen_addresses=127.0.0.1 -p $BURS_PG_PORT -k $BURS_PG_DIR/socket -c max_connections=200 -c fsync=off" \
    start >/dev/null
}
