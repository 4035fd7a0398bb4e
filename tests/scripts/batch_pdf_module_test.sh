#!/usr/bin/env bash
# The batch tool starts without Qt's libraries and loads the receipt's PDF
# painter only for explain --pdf, from lib/burs beside its bin folder; a tool
# without the painter says so and leaves no file.
# Usage: batch_pdf_module_test.sh path/to/bin/burs-batch
set -euo pipefail
batch=$(realpath "$1")
tmp=$(mktemp -d "${TMPDIR:-/tmp}/burs-module.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
failed=0
fail() {
  echo "FAILED: $*" >&2
  failed=1
}

# The libraries loaded by a run (the dynamic loader's own account).
loaded() { LD_DEBUG=libs "$@" 2>&1 >/dev/null | grep -o 'calling init: [^ ]*' || true; }

help_libs=$(loaded "$batch" --help)
grep -q 'libstdc++' <<<"$help_libs" || fail "the loader's account names no library: $help_libs"
if grep -q 'libQt6' <<<"$help_libs"; then fail "burs-batch --help loads Qt: $(grep libQt6 <<<"$help_libs" | head -3)"; fi

# Results to explain: the demo's applicants evaluated.
data=$tmp/data
mkdir -p "$data"
"$batch" --dir "$data" --registry "$data/registry.reg" demo --applicants 20 >"$tmp/demo.out" 2>&1 ||
  fail "demo: $(cat "$tmp/demo.out")"
"$batch" --dir "$data" --registry "$data/registry.reg" evaluate >"$tmp/evaluate.out" 2>&1 ||
  fail "evaluate: $(cat "$tmp/evaluate.out")"
number=$("$batch" --dir "$data" --registry "$data/registry.reg" results | head -1 | cut -f1 | sed 's/^0*//')
[ -n "$number" ] || fail "no result to explain"

# The tool in place prints the page, loading Qt only now.
pdf_libs=$(cd "$tmp" && loaded "$batch" --dir "$data" --registry "$data/registry.reg" explain "$number" --pdf fis.pdf)
[ "$(head -c 5 "$tmp/fis.pdf" 2>/dev/null)" = "%PDF-" ] || fail "explain --pdf wrote no PDF: $pdf_libs"
grep -q 'receipt-pdf.so' <<<"$pdf_libs" || fail "explain --pdf did not load the painter: $pdf_libs"

# A copy of the tool without the painter beside it.
mkdir -p "$tmp/alone/bin"
cp "$batch" "$tmp/alone/bin/"
rc=0
(cd "$tmp/alone" && bin/burs-batch --dir "$data" --registry "$data/registry.reg" explain "$number" --pdf yok.pdf \
  >out.txt 2>err.txt) || rc=$?
[ "$rc" != 0 ] || fail "without the painter explain --pdf succeeded"
grep -q 'PDF yazıcısı yüklenemedi' "$tmp/alone/err.txt" || fail "no Turkish reason: $(cat "$tmp/alone/err.txt")"
grep -q 'yok.pdf' "$tmp/alone/err.txt" || fail "the message does not name the file: $(cat "$tmp/alone/err.txt")"
leftover=$(cd "$tmp/alone" && ls -A | grep -v -x -e bin -e out.txt -e err.txt || true)
[ -z "$leftover" ] || fail "files left: $leftover"
grep -q 'TOPLAM' "$tmp/alone/out.txt" || fail "the lines were not printed: $(cat "$tmp/alone/out.txt")"

exit $failed
