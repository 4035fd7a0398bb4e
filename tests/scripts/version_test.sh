#!/usr/bin/env bash
# The version: both programs print the build's version, and `burs --help`
# prints its usage without a display; packaging/version.cmake counts the
# commits since the release file last changed and names the commit, restarts
# the count at a new release, and without a history reads the file a source
# tarball carries (else the release number alone).
# Usage: version_test.sh SOURCE_DIR VERSION path/to/burs path/to/burs-batch
set -euo pipefail
src=$1 version=$2 burs=$3 batch=$4
tmp=$(mktemp -d "${TMPDIR:-/tmp}/burs-version.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
failed=0
fail() {
  echo "FAILED: $*" >&2
  failed=1
}
expect() { # expect WHAT ACTUAL WANTED
  [ "$2" = "$3" ] || fail "$1: \"$2\", not \"$3\""
}

# The programs. No display: the desktop program must not start Qt for these.
expect "burs --version" "$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$burs" --version)" "burs $version"
expect "burs-batch --version" "$("$batch" --version)" "burs-batch $version"
rc=0
usage=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$burs" --help 2>&1) || rc=$?
expect "burs --help exit status" "$rc" 0
grep -q '^Kullanım: burs \[--registry DOSYA\]' <<<"$usage" || fail "burs --help: $usage"
rc=0
QT_QPA_PLATFORM=offscreen "$burs" --no-such-option >"$tmp/out" 2>&1 || rc=$?
expect "burs --no-such-option exit status" "$rc" 2
grep -q 'Bilinmeyen seçenek: --no-such-option' "$tmp/out" || fail "burs --no-such-option: $(cat "$tmp/out")"

# The version read from a history of its own.
read_version() { cmake -DSOURCE="$1" -P "$src/packaging/version.cmake" 2>/dev/null | sed -n 1p; }
repo=$tmp/repo
mkdir -p "$repo/packaging"
git -C "$repo" init -q
g() { git -C "$repo" -c user.name=t -c user.email=t@example.org "$@"; }
echo 2.3 >"$repo/packaging/release"
g add . && g commit -q -m release
for n in 1 2 3; do echo "$n" >"$repo/file" && g add file && g commit -q -m "change $n"; done
expect "three commits after the release" "$(read_version "$repo")" "2.3+3.g$(g rev-parse --short=10 HEAD)"
echo 2.4 >"$repo/packaging/release"
g commit -q -a -m "release 2.4"
expect "a new release" "$(read_version "$repo")" "2.4+0.g$(g rev-parse --short=10 HEAD)"
# dpkg takes the later build of one history for the newer.
echo 4 >"$repo/file" && g commit -q -a -m "change 4"
later=$(read_version "$repo")
dpkg --compare-versions "$later-1" gt "2.4+0.g$(g rev-parse --short=10 HEAD~1)-1" || fail "$later is not newer for dpkg"
dpkg --compare-versions "2.3+10.gaaaaaaaaaa-1" gt "2.3+9.gffffffffff-1" || fail "dpkg: 10 commits not after 9"

# Without a history: the tarball's file, else the release alone. A tarball
# unpacked inside another repository does not take that one's history.
tarball=$repo/unpacked
mkdir -p "$tarball/packaging"
echo 2.4 >"$tarball/packaging/release"
expect "no history, no file" "$(read_version "$tarball")" "2.4"
printf '2.4+7.g0123456789\nSun, 03 Jan 2027 10:00:00 +0000\n' >"$tarball/packaging/version"
expect "the tarball's file" "$(read_version "$tarball")" "2.4+7.g0123456789"

exit $failed
