#!/usr/bin/env bash
# The full listing under limits of the address space (ulimit -v), from the
# least in which the tool reads the results up to one in which the listing
# is written: under each limit it is either written whole, or the tool says
# in Turkish that memory ran out ("Bellek yetersiz"), exits 1 and leaves no
# workbook and no hidden temporary file; never a crash, never the
# spreadsheet library's English lines. The same under limits of open files
# (ulimit -n), with the Turkish reason. Exit 77 (skipped) under the address
# sanitizer, whose shadow memory no such limit holds.
# Usage: limits.sh path/to/bin/burs-batch
set -uo pipefail
batch=$(realpath "$1")
if ldd "$batch" | grep libasan >/dev/null; then
  echo "skipped: built with the address sanitizer"
  exit 77
fi
tmp=$(mktemp -d "${TMPDIR:-/tmp}/burs-memory.XXXXXX")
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
"$batch" --dir "$data" --registry "$reg" evaluate >/dev/null 2>&1 || fail "evaluate"

# The least limit (in KiB, by 4 MiB) in which the results are read whole.
limit=8192
while ! (ulimit -v "$limit" && exec "$batch" --dir "$data" --registry "$reg" results) >/dev/null 2>&1; do
  limit=$((limit + 4096))
  [ "$limit" -le 1048576 ] || {
    fail "results never ran under a limit"
    exit 1
  }
done

ran_out=0 written=0
for ((step = 0; step < 80 && written == 0; step++, limit += 6144)); do
  (ulimit -v "$limit" && exec "$batch" --dir "$data" --registry "$reg" listing full --out "$data/tam.xlsx") \
    >"$tmp/out" 2>"$tmp/err" </dev/null
  rc=$?
  err=$(cat "$tmp/err")
  hidden=$(cd "$data" && ls -A | grep '^\.' || true)
  [ -z "$hidden" ] || fail "$limit KiB: hidden files left: $hidden"
  if [ "$rc" = 0 ]; then
    written=1
    [ -s "$data/tam.xlsx" ] || fail "$limit KiB: exit 0 without the workbook"
    continue
  fi
  ran_out=$((ran_out + 1))
  [ "$rc" = 1 ] || fail "$limit KiB: exit status $rc: $err"
  [[ $err == *"Bellek yetersiz"* ]] || fail "$limit KiB: no word of memory: $err"
  if grep -qE 'terminate|bad_alloc|\[ERROR\]|\[WARNING\]' <<<"$err"; then fail "$limit KiB: $err"; fi
  [ "$(printf '%s\n' "$err" | wc -l)" = 1 ] || fail "$limit KiB: more than one line: $err"
  [ ! -e "$data/tam.xlsx" ] || fail "$limit KiB: a workbook was left"
  [ ! -s "$tmp/out" ] || fail "$limit KiB: named a workbook: $(cat "$tmp/out")"
done
[ "$written" = 1 ] || fail "the listing was never written"
[ "$ran_out" -gt 0 ] || fail "no limit ran the listing out of memory"

# Open files: from 8 up, the least in which the tool runs at all.
rm -f "$data/tam.xlsx"
ran_out=0 written=0
for ((files = 8; files < 40 && written == 0; files++)); do
  (ulimit -n "$files" && exec "$batch" --dir "$data" --registry "$reg" listing full --out "$data/tam.xlsx") \
    >"$tmp/out" 2>"$tmp/err" </dev/null
  rc=$?
  err=$(cat "$tmp/err")
  hidden=$(cd "$data" && ls -A | grep '^\.' || true)
  [ -z "$hidden" ] || fail "$files files: hidden files left: $hidden"
  rm -rf "${data:?}"/.[!.]* "${data:?}"/..?*
  if [ "$rc" = 0 ]; then
    written=1
    continue
  fi
  ran_out=$((ran_out + 1))
  [ "$rc" = 1 ] || fail "$files files: exit status $rc: $err"
  if grep -qE '\[ERROR\]|\[WARNING\]|^[^:]*: Too many open files' <<<"$err"; then fail "$files files: $err"; fi
  [ "$(printf '%s\n' "$err" | wc -l)" = 1 ] || fail "$files files: more than one line: $err"
  [ ! -e "$data/tam.xlsx" ] || fail "$files files: a workbook was left"
done
[ "$written" = 1 ] || fail "the listing was never written under a limit of open files"
[ "$ran_out" -gt 0 ] || fail "no limit of open files stopped the listing"
exit "$failed"
