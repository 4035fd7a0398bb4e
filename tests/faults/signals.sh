#!/usr/bin/env bash
# SIGTERM, SIGINT and SIGHUP sent half-way through a long job of the batch
# tool: the job stops at its next record, nothing half-written stays (no
# hidden temporary file, no new output under its final name), the result
# file is closed with its log merged, the tool says in one line what was
# kept and ends with 128 + the signal's number. A leftover temporary file of
# an earlier killed run goes at the next start.
# Usage: signals.sh path/to/bin/burs-batch
set -uo pipefail
batch=$(realpath "$1")
tmp=$(mktemp -d "${TMPDIR:-/tmp}/burs-signals.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
failed=0
fail() {
  echo "FAILED: $*" >&2
  failed=1
}

data=$tmp/data
mkdir -p "$data"
reg=$data/registry.reg
"$batch" --dir "$data" --registry "$reg" demo --applicants 20000 >"$tmp/demo.out" 2>&1 || fail "demo: $(cat "$tmp/demo.out")"
cp -a "$data" "$tmp/empty"  # the demo's table, no results yet
"$batch" --dir "$data" --registry "$reg" evaluate >/dev/null 2>&1 || fail "evaluate"
"$batch" --dir "$data" --registry "$reg" ascii >/dev/null 2>&1 || fail "ascii"
cp "$data/BILGI.TXT" "$tmp/BILGI.before"

# Waits up to 20 s for a name matching the glob $2 in folder $1 while the
# process $3 lives.
wait_for() {
  local i
  for ((i = 0; i < 2000; i++)); do
    compgen -G "$1/$2" >/dev/null && return 0
    kill -0 "$3" 2>/dev/null || return 1
    sleep 0.01
  done
  return 1
}

# One trial: in folder $1 the job ($4...) is sent signal $2 once a name of
# glob $3 shows that it is under way; sets RC and ERR.
trial() {
  local dir=$1 sig=$2 glob=$3
  shift 3
  # A background job of a script starts with SIGINT ignored: the signals
  # are given back their default before the tool starts.
  python3 -c 'import os, signal, sys
for s in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP): signal.signal(s, signal.SIG_DFL)
os.execv(sys.argv[1], sys.argv[1:])' "$batch" --dir "$dir" --registry "$reg" "$@" >"$tmp/out" 2>"$tmp/err" </dev/null &
  local pid=$!
  wait_for "$dir" "$glob" "$pid" || fail "$*: no sign of work ($glob) before the end: $(cat "$tmp/err")"
  sleep 0.05
  kill -"$sig" "$pid" 2>/dev/null
  wait "$pid"
  RC=$?
  ERR=$(cat "$tmp/err")
}

# What every stopped job leaves.
check_left() {
  local dir=$1 what=$2 want_rc=$3 sig=$4 hidden
  [ "$RC" = "$want_rc" ] || fail "$what: exit status $RC, not $want_rc (stderr: $ERR)"
  [ "$(printf '%s\n' "$ERR" | wc -l)" = 1 ] || fail "$what: more than one line: $ERR"
  [[ $ERR == "İş durduruldu (SIG$sig): Sonuc.tps kapatıldı, içinde "*" sonuç kayıtlı; yarım kalan dosya bırakılmadı." ]] ||
    fail "$what: line: $ERR"
  hidden=$(cd "$dir" && ls -A | grep '^\.' || true)
  [ -z "$hidden" ] || fail "$what: hidden files left: $hidden"
  if [ -s "$dir/Sonuc.tps-wal" ]; then fail "$what: Sonuc.tps-wal left unmerged ($(stat -c %s "$dir/Sonuc.tps-wal") bytes)"; fi
  "$batch" --dir "$dir" --registry "$reg" journal --verify >/dev/null 2>"$tmp/verify" ||
    fail "$what: journal: $(cat "$tmp/verify")"
  local stored said
  stored=$("$batch" --dir "$dir" --registry "$reg" results 2>/dev/null | wc -l)
  said=$(sed -n 's/.*içinde \([0-9]*\) sonuç.*/\1/p' <<<"$ERR")
  [ "$stored" = "$said" ] || fail "$what: the line says $said results, the file holds $stored"
}

# The evaluation: stopped part-way, what it stored stays with its entry.
cp -a "$tmp/empty" "$tmp/ev"
trial "$tmp/ev" TERM 'Sonuc.tps-wal' evaluate
check_left "$tmp/ev" "evaluate" 143 TERM
n=$("$batch" --dir "$tmp/ev" --registry "$reg" results 2>/dev/null | wc -l)
[ "$n" -gt 0 ] && [ "$n" -lt 18300 ] || fail "evaluate: $n results stored, not part of 18300"

# The export: the earlier BILGI.TXT stays as it was.
trial "$data" INT '.BILGI.TXT.*' ascii
check_left "$data" "ascii" 130 INT
cmp -s "$data/BILGI.TXT" "$tmp/BILGI.before" || fail "ascii: BILGI.TXT changed"

# A listing: no workbook.
trial "$data" HUP '.tam.xlsx.*' listing full --out "$data/tam.xlsx"
check_left "$data" "listing full" 129 HUP
[ ! -e "$data/tam.xlsx" ] || fail "listing full: the workbook was written"
[ ! -s "$tmp/out" ] || fail "listing full: named a workbook: $(cat "$tmp/out")"

# A leftover of a killed run goes at the next start; a file of the user's
# own that only looks alike stays.
printf 'yarım' >"$data/.BILGI.TXT.Ab12Cd" && chmod 600 "$data/.BILGI.TXT.Ab12Cd"
printf 'benim' >"$data/.notlar.txt.Ab12Cd" && chmod 644 "$data/.notlar.txt.Ab12Cd"
"$batch" --dir "$data" --registry "$reg" results >/dev/null 2>&1 || fail "results after the leftover"
[ ! -e "$data/.BILGI.TXT.Ab12Cd" ] || fail "the leftover temporary file is still there"
[ -e "$data/.notlar.txt.Ab12Cd" ] || fail "a file of the user's was removed"

exit "$failed"
