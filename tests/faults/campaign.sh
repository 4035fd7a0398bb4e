#!/usr/bin/env bash
# The fault campaign: the program's jobs killed at random moments and at
# chosen system calls, run on full disks, on broken result and ranking
# files, on applicant rows that break the rules, against a database server
# that goes away, with a password in the connection text; and the decoders
# and parsers fuzzed. Fails when any promise breaks: nothing completed is
# lost, nothing broken is passed off as sound, no secret leaks.
#
#   bash tests/faults/campaign.sh            the short campaign (CI)
#   bash tests/faults/campaign.sh --long     the long one
#   bash tests/faults/campaign.sh --only kills,secrets ...
#   bash tests/faults/campaign.sh --seed N   the random choices of run N again
#
# Every random choice (delays, lengths, offsets, bytes, system calls, the
# fuzzers' seed) comes from one seed, printed at the start: --seed makes
# the same choices again. Timing still differs from run to run, so a kill
# at a random moment lands at the same delay, not always at the same step.
#
# Builds what it needs (the build directory as scripts/test.sh does, and the
# fuzz targets in build-fuzz/), starts a PostgreSQL server of its own, and
# works in a new folder under /tmp, which is removed unless something broke
# (BURS_FAULTS_KEEP=1 keeps it). Prints the campaign's figures at the end.
# BURS_FAULTS_KILLS_PER_JOB sets the kills of each job, BURS_FAULTS_KILL_JOBS
# the jobs killed ("evaluate evaluate-tool": the evaluation alone).
set -uo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
cd "$ROOT"

MODE=short
ONLY=all
SEED=
while [ $# -gt 0 ]; do
  case $1 in
    --long) MODE=long ;;
    --only) ONLY=${2:-}; shift ;;
    --seed)
      SEED=${2:-}
      [[ $SEED =~ ^[0-9]{1,9}$ ]] || { echo "--seed: 0 ile 999999999 arası bir sayı" >&2; exit 2; }
      shift ;;
    *) echo "Kullanım: bash tests/faults/campaign.sh [--long] [--only BÖLÜM,...] [--seed N]" >&2; exit 2 ;;
  esac
  shift
done
SEED=${SEED:-$(($(od -An -N4 -tu4 /dev/urandom) % 1000000000))}
RANDOM=$SEED
wanted() { [ "$ONLY" = all ] || [[ ",$ONLY," == *",$1,"* ]]; }

if [ "$MODE" = long ]; then
  APPLICANTS=${BURS_FAULTS_APPLICANTS:-20000}
  KILLS_PER_JOB=${BURS_FAULTS_KILLS_PER_JOB:-12} # of each job: half at random moments, half at system calls
  TRUNCATIONS=12
  SCRAMBLES=12
  FUZZ_SECONDS=${BURS_FUZZ_SECONDS:-600}
  DISK_FRACTIONS="0 0.1 0.25 0.5 0.75 0.9 0.98"
  LOST_SERVER_TRIALS=8
else
  APPLICANTS=${BURS_FAULTS_APPLICANTS:-3000}
  KILLS_PER_JOB=${BURS_FAULTS_KILLS_PER_JOB:-2}
  TRUNCATIONS=2
  SCRAMBLES=2
  FUZZ_SECONDS=${BURS_FUZZ_SECONDS:-20}
  DISK_FRACTIONS="0 0.5 0.95"
  LOST_SERVER_TRIALS=4
fi
LISTINGS=(general department surname parttime full)

started=$(date +%s)
bash scripts/install-deps.sh
BUILD=${BURS_BUILD_DIR:-build}
werror=OFF
if [ "${CI:-}" = true ]; then werror=ON; fi
cmake -S . -B "$BUILD" -DBURS_WERROR=$werror >/dev/null
cmake --build "$BUILD" -j"$(nproc)" --target burs-batch fault_driver >/dev/null || {
  echo "campaign: the programs did not build" >&2
  exit 1
}
BATCH=$ROOT/$BUILD/bin/burs-batch
DRIVER=$ROOT/$BUILD/tests/fault_driver
[[ $BUILD == /* ]] && BATCH=$BUILD/bin/burs-batch DRIVER=$BUILD/tests/fault_driver

W=$(mktemp -d "${TMPDIR:-/tmp}/burs-faults.XXXXXX")
chmod 755 "$W"
: >"$W/findings.txt"
source tests/faults/lib.sh

cleanup() {
  if [ -n "${MOUNTED:-}" ]; then umount "$MOUNTED" 2>/dev/null || true; fi
  if [ -n "${BURS_PG_DIR:-}" ]; then stop_test_postgres; fi
  if [ "$FINDINGS" -eq 0 ] && [ "${BURS_FAULTS_KEEP:-0}" != 1 ]; then rm -rf "$W"; fi
}
trap cleanup EXIT
export HOME=$W XDG_CONFIG_HOME=$W/config LC_ALL=C.UTF-8

note "== Fault campaign ($MODE): seed $SEED, $APPLICANTS applicants, work folder $W"
REPLAY="bash tests/faults/campaign.sh$([ "$MODE" = long ] && printf ' --long')$([ "$ONLY" = all ] || printf ' --only %s' "$ONLY") --seed $SEED"

# --- The reference states -------------------------------------------------
# db/: the demo applicant database and its registry file.
# ref/A: the evaluated results with every output written from them.
# ref/B: A corrected (the driver's corrections) with every output written
#        anew: the "new" versions, and each job's duration.
# ref/S: B's results beside A's outputs: where an output job starts.
mkdir -p "$W/db" "$W/ref/A"
REG=$W/db/reg.reg
"$BATCH" --dir "$W/db" --registry "$REG" demo --applicants "$APPLICANTS" >/dev/null || {
  echo "campaign: the demo database was not written" >&2
  exit 1
}
chmod 755 "$W/db"
chmod 644 "$W/db/ogr_burs.db" "$REG"
OUTPUT_JOBS=(transfer ascii "${LISTINGS[@]/#/listing-}")
declare -A FP_A FP_B T
build_outputs() { # folder, fingerprint array name
  local dir=$1 job t0
  local -n fps=$2
  for job in "${OUTPUT_JOBS[@]}" text; do
    t0=$(now)
    run_job "$job" "$dir" "$W/ref/$job" || {
      echo "campaign: $job failed on the reference data: $(head -c 300 "$W/ref/$job.err")" >&2
      exit 1
    }
    T[$job]=$(elapsed "$t0")
    job_cmd "$job"
    fps[$job]=$(fp "$dir/$OUTPUT")
  done
}
t0=$(now)
run_job evaluate "$W/ref/A" "$W/ref/evaluate" || {
  echo "campaign: the evaluation failed on the reference data: $(head -c 300 "$W/ref/evaluate.err")" >&2
  exit 1
}
T[evaluate]=$(elapsed "$t0")
TOTAL=$(count_results "$W/ref/A")
RESULTS_A=$(results_of "$W/ref/A")
build_outputs "$W/ref/A" FP_A
clone "$W/ref/A" "$W/ref/B"
rm -f "$W/ref/B/SSONUCS.TXT"
t0=$(now)
run_job correct "$W/ref/B" "$W/ref/correct" || {
  echo "campaign: the corrections failed on the reference data" >&2
  exit 1
}
T[correct]=$(elapsed "$t0")
RESULTS_B=$(results_of "$W/ref/B")
TOTAL_B=$(count_results "$W/ref/B")
build_outputs "$W/ref/B" FP_B
mkdir -p "$W/ref/S"
cp -a "$W/ref/B"/Sonuc.tps* "$W/ref/S/"
for job in "${OUTPUT_JOBS[@]}"; do
  job_cmd "$job"
  cp -a "$W/ref/A/$OUTPUT" "$W/ref/S/"
done
# The checks tell the two versions apart only when they differ.
for job in "${OUTPUT_JOBS[@]}"; do
  if [ "${FP_A[$job]}" = "${FP_B[$job]}" ] || [ "${FP_A[$job]}" = broken ] || [ "${FP_A[$job]}" = absent ]; then
    echo "campaign: $job gives no two distinct complete versions (${FP_A[$job]}, ${FP_B[$job]})" >&2
    exit 1
  fi
done
note "reference: $TOTAL results stored in ${T[evaluate]} s, $TOTAL_B after the corrections"

HAVE_STRACE=0
command -v strace >/dev/null && HAVE_STRACE=1
AS_NOBODY=()
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null; then
  AS_NOBODY=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi

# The database server, for the parts that use it.
if wanted bad_rows || wanted lost_server || wanted secrets; then
  source scripts/test-postgres.sh
  start_test_postgres >"$W/pg-start.log" 2>&1 ||
    note "SKIPPED: the PostgreSQL parts (the server did not start: $(tail -n1 "$W/pg-start.log"))"
fi

for part in kills full_disk broken_files bad_rows lost_server secrets fuzz; do
  wanted "$part" || continue
  note ""
  note "== ${part//_/ }"
  source "tests/faults/$part.sh"
  "part_$part"
done

took=$(($(date +%s) - started))
note ""
note "== Figures ($MODE campaign, $took s)"
note "kills: $((KILLS_TIME + KILLS_SYSCALL)) ($KILLS_TIME at random moments, $KILLS_SYSCALL at chosen system calls)"
note "runs of the programs: $RUNS"
note "broken inputs tried: $INPUTS"
while IFS= read -r k; do
  [ -n "$k" ] && note "$k: ${FIG[$k]}"
done < <(printf '%s\n' "${!FIG[@]}" | sort)
note "findings: $FINDINGS"
if [ "$FINDINGS" -gt 0 ]; then
  note ""
  note "== Broken promises"
  cat "$W/findings.txt"
  note "The folders where they were seen are kept under $W/kept."
  note "The same random choices again: $REPLAY"
  exit 1
fi
