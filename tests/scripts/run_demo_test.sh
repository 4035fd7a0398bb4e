#!/usr/bin/env bash
# scripts/run-demo.sh on a machine that has a setting of its own: the demo
# gets its database and a setting of its own in its folder, the user's
# setting stays as it was, and the program is started (here only to print
# its version) there.
# Usage: run_demo_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src=$1
build=$(cd "$2" && pwd)
tmp=$(mktemp -d "${TMPDIR:-/tmp}/burs-run-demo.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
failed=0
fail() {
  echo "FAILED: $*" >&2
  failed=1
}

# The office's setting, naming a database of its own.
export HOME=$tmp/home XDG_CONFIG_HOME=$tmp/config
mkdir -p "$HOME"
office=$XDG_CONFIG_HOME/dorva/registry.reg
"$build/bin/burs-batch" --dir "$tmp/office" --registry "$office" demo --applicants 3 >/dev/null
before=$(sha256sum "$office" | cut -d' ' -f1)

rc=0
out=$(BURS_BUILD_DIR=$build BURS_DEMO_DIR=$tmp/demo bash "$src/scripts/run-demo.sh" --version 2>&1) || rc=$?
[ "$rc" = 0 ] || fail "run-demo.sh: exit status $rc: $out"
grep -q '^burs ' <<<"$out" || fail "the program did not run: $out"
[ -f "$tmp/demo/ogr_burs.db" ] || fail "no demo database in the demo folder: $out"
[ -f "$tmp/demo/registry.reg" ] || fail "no setting of the demo's own: $out"
grep -q "Bağlantı ayarı yazıldı: $tmp/demo/registry.reg" <<<"$out" || fail "the demo's setting not written: $out"
[ "$(sha256sum "$office" | cut -d' ' -f1)" = "$before" ] || fail "the office's setting was changed"
[ "$(stat -c %a "$tmp/demo")" = 700 ] || fail "the demo folder is $(stat -c %a "$tmp/demo"), not owner only"

# A second run keeps both.
demo_setting=$(sha256sum "$tmp/demo/registry.reg" | cut -d' ' -f1)
BURS_BUILD_DIR=$build BURS_DEMO_DIR=$tmp/demo bash "$src/scripts/run-demo.sh" --version >/dev/null 2>&1 ||
  fail "second run-demo.sh"
[ "$(sha256sum "$tmp/demo/registry.reg" | cut -d' ' -f1)" = "$demo_setting" ] || fail "the demo's setting changed"
[ "$(sha256sum "$office" | cut -d' ' -f1)" = "$before" ] || fail "the office's setting was changed"

exit $failed
