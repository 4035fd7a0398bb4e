#!/usr/bin/env bash
# scripts/test-postgres.sh finds the installed server's programs whatever
# its major version. Usage: test_postgres_test.sh path/to/test-postgres.sh
set -euo pipefail
script=$1
tmp=$(mktemp -d "${TMPDIR:-/tmp}/burs-pgbin.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
failed=0

# server DIR PROGRAMS...: a folder holding stand-ins for the named programs.
server() {
  local dir=$1
  shift
  mkdir -p "$dir"
  for p in "$@"; do
    printf '#!/bin/sh\nexit 0\n' >"$dir/$p"
    chmod +x "$dir/$p"
  done
}

# found LIB PATH: BURS_PG_BIN as the script sets it, with BURS_PG_LIB=LIB and
# the given PATH.
found() {
  env -u BURS_PG_BIN BURS_PG_LIB="$1" PATH="$2" bash -c 'source "$0"; printf "%s" "$BURS_PG_BIN"' "$script"
}

expect() {
  if [ "$2" != "$3" ]; then
    echo "FAILED: $1: got '$2', expected '$3'" >&2
    failed=1
  fi
}

# Several versions: the highest complete one, compared as versions (16 > 9);
# a folder without initdb (a client only) is passed over.
server "$tmp/lib/9/bin" initdb pg_ctl
server "$tmp/lib/16/bin" initdb pg_ctl psql
server "$tmp/lib/17/bin" pg_ctl psql
mkdir -p "$tmp/empty"
expect "highest complete version" "$(found "$tmp/lib" "$tmp/empty:/usr/bin:/bin")" "$tmp/lib/16/bin"

# None under the folder: what pg_config names, then pg_ctl on the PATH.
server "$tmp/elsewhere/bin" initdb pg_ctl
mkdir -p "$tmp/config"
printf '#!/bin/sh\necho %s\n' "$tmp/elsewhere/bin" >"$tmp/config/pg_config"
chmod +x "$tmp/config/pg_config"
expect "pg_config" "$(found "$tmp/none" "$tmp/config:/usr/bin:/bin")" "$tmp/elsewhere/bin"
server "$tmp/onpath" initdb pg_ctl
printf '#!/bin/sh\necho %s\n' "$tmp/empty" >"$tmp/config/pg_config"
expect "PATH" "$(found "$tmp/none" "$tmp/config:$tmp/onpath:/usr/bin:/bin")" "$tmp/onpath"

# A folder given by the caller is kept.
expect "BURS_PG_BIN" "$(BURS_PG_BIN=$tmp/given bash -c 'source "$0"; printf "%s" "$BURS_PG_BIN"' "$script")" "$tmp/given"

# Nothing installed: the start fails with a message and leaves nothing behind.
mkdir -p "$tmp/scratch"
set +e
message=$(env -u BURS_PG_BIN BURS_PG_LIB="$tmp/none" PATH="$tmp/config:/usr/bin:/bin" TMPDIR="$tmp/scratch" \
  bash -c 'source "$0"; start_test_postgres' "$script" 2>&1)
rc=$?
set -e
expect "start without a server: status" "$rc" 1
expect "start without a server: message" "$message" "PostgreSQL sunucusu bulunamadı: $tmp/none/*/bin"
expect "start without a server: files" "$(ls -A "$tmp/scratch")" ""

exit $failed
