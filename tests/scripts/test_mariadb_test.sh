#!/usr/bin/env bash
# scripts/test-mariadb.sh starts a server of the tests' own (its own folder,
# the loopback address, its own port and socket, the default SQL mode) and
# leaves nothing behind when the shell that started it ends, however it ends.
# Usage: test_mariadb_test.sh path/to/test-mariadb.sh
set -euo pipefail
script=$1
if ! command -v mariadb-install-db >/dev/null; then
  echo "mariadb-server is not installed: skipped"
  exit 0
fi
out=$(mktemp "${TMPDIR:-/tmp}/burs-maria-test.XXXXXX")
trap 'rm -f "$out"' EXIT
failed=0
fail() {
  echo "FAILED: $*" >&2
  failed=1
}

# A shell that starts the server, notes what it sees, and ends with an error.
rc=0
env -u BURS_TEST_MARIADB_CONN -u BURS_MARIADB_DIR bash -c '
  set -euo pipefail
  source "$1"
  trap stop_test_mariadb EXIT
  start_test_mariadb
  sock=$BURS_MARIADB_DIR/run/mariadb.sock
  {
    echo "dir=$BURS_MARIADB_DIR"
    echo "pid=$BURS_MARIADB_PID"
    echo "port=$BURS_MARIADB_PORT"
    echo "conn=$BURS_TEST_MARIADB_CONN"
    mariadb --no-defaults --socket="$sock" -u "$(id -un)" -N -B \
      -e "SELECT CONCAT(\"bind=\", @@bind_address); SELECT CONCAT(\"socket=\", @@socket); SELECT CONCAT(\"mode=\", @@sql_mode); SHOW DATABASES LIKE \"OGR\""
  } >"$2"
  exit 3
' _ "$script" "$out" || rc=$?
[ "$rc" = 3 ] || fail "the shell ended with $rc, not 3"

value() { sed -n "s/^$1=//p" "$out"; }
dir=$(value dir)
pid=$(value pid)
[ -n "$dir" ] || fail "no server folder noted"
[ "$(value bind)" = 127.0.0.1 ] || fail "bound to '$(value bind)'"
[ "$(value socket)" = "$dir/run/mariadb.sock" ] || fail "socket '$(value socket)' is not in its own folder"
case "$(value mode)" in
*PIPES_AS_CONCAT* | *ANSI*) fail "not the default SQL mode: $(value mode)" ;;
esac
grep -qx OGR "$out" || fail "no database OGR"
case "$(value conn)" in
*"Server=127.0.0.1;Port=$(value port);Database=OGR;"*) ;;
*) fail "connection text: $(value conn | sed 's/Pwd=.*/Pwd=.../')" ;;
esac
if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then fail "the server $pid still runs"; fi
if [ -n "$dir" ] && [ -e "$dir" ]; then fail "its folder $dir is left"; fi
exit $failed
