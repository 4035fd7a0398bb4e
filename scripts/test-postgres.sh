#!/usr/bin/env bash
# A PostgreSQL server of the tests' own: start_test_postgres starts one on the
# loopback address and a free port, with a database, a role with a password,
# schema ogr and the role's search path set to it, and exports
# BURS_TEST_PG_CONN, an ODBC connection string for it through the PostgreSQL
# Unicode driver. The role may create databases, so that a test can make a
# database of its own. stop_test_postgres stops the server and removes its
# files. Meant to be sourced.

# True when folder $1 holds a server's programs.
_burs_pg_has_server() { [ -x "$1/initdb" ] && [ -x "$1/pg_ctl" ]; }

# The installed server's programs: the folder of the highest version under
# /usr/lib/postgresql (BURS_PG_LIB) that holds initdb and pg_ctl, else the
# one pg_config names, else that of pg_ctl on the PATH. Prints nothing when
# no server is installed. BURS_PG_BIN, when set, is taken as it is.
_burs_pg_find_bin() {
  local dir
  while IFS= read -r dir; do
    if _burs_pg_has_server "$dir"; then
      printf '%s' "$dir"
      return
    fi
  done < <(find "${BURS_PG_LIB:-/usr/lib/postgresql}" -mindepth 2 -maxdepth 2 -name bin 2>/dev/null | sort -rV)
  dir=$(pg_config --bindir 2>/dev/null || true)
  if [ -n "$dir" ] && _burs_pg_has_server "$dir"; then
    printf '%s' "$dir"
    return
  fi
  dir=$(command -v pg_ctl 2>/dev/null || true)
  if [ -n "$dir" ]; then
    dir=$(dirname "$(readlink -f "$dir")")
    if _burs_pg_has_server "$dir"; then printf '%s' "$dir"; fi
  fi
}

BURS_PG_BIN=${BURS_PG_BIN:-$(_burs_pg_find_bin)}

# Runs a command as the server's owner (the postgres user when we are root).
_burs_pg_as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

source "$(dirname "${BASH_SOURCE[0]}")/test-server-lib.sh"

start_test_postgres() {
  if [ -z "$BURS_PG_BIN" ] || [ ! -x "$BURS_PG_BIN/pg_ctl" ] || [ ! -x "$BURS_PG_BIN/initdb" ]; then
    echo "PostgreSQL sunucusu bulunamadı: ${BURS_PG_BIN:-${BURS_PG_LIB:-/usr/lib/postgresql}/*/bin}" >&2
    return 1
  fi
  # The client of the same version when it is there, else the one on the PATH.
  local psql=psql
  if [ -x "$BURS_PG_BIN/psql" ]; then psql=$BURS_PG_BIN/psql; fi
  local driver
  driver=$(_burs_odbc_driver odbc-postgresql psqlodbcw.so)
  if [ -z "$driver" ]; then
    echo "PostgreSQL ODBC sürücüsü (psqlodbcw.so) bulunamadı" >&2
    return 1
  fi

  BURS_PG_DIR=$(mktemp -d "${TMPDIR:-/tmp}/burs-pg.XXXXXX")
  chmod 755 "$BURS_PG_DIR"
  mkdir "$BURS_PG_DIR/data" "$BURS_PG_DIR/socket"
  if [ "$(id -u)" -eq 0 ]; then chown -R postgres:postgres "$BURS_PG_DIR"; fi

  _burs_pg_as_owner "$BURS_PG_BIN/initdb" -D "$BURS_PG_DIR/data" -U postgres -A trust \
    --encoding=UTF8 --locale=C.UTF-8 >"$BURS_PG_DIR/initdb.log" 2>&1 || {
    cat "$BURS_PG_DIR/initdb.log" >&2
    stop_test_postgres
    return 1
  }
  # Password logins over TCP; the owner keeps trust on the socket.
  {
    echo "local all postgres trust"
    echo "host all all 127.0.0.1/32 scram-sha-256"
  } >"$BURS_PG_DIR/data/pg_hba.conf"

  local port tries=0
  while :; do
    port=$((20000 + RANDOM % 40000))
    if _burs_port_free "$port" &&
      _burs_pg_as_owner "$BURS_PG_BIN/pg_ctl" -D "$BURS_PG_DIR/data" -l "$BURS_PG_DIR/server.log" -w -t 60 \
        -o "-c listen_addresses=127.0.0.1 -p $port -k $BURS_PG_DIR/socket -c max_connections=200 -c fsync=off" \
        start >/dev/null; then
      break
    fi
    tries=$((tries + 1))
    if [ "$tries" -ge 5 ]; then
      cat "$BURS_PG_DIR/server.log" >&2 2>/dev/null
      echo "PostgreSQL sunucusu başlatılamadı" >&2
      stop_test_postgres
      return 1
    fi
  done
  BURS_PG_PORT=$port

  local password
  password="t$(od -An -N8 -tx1 /dev/urandom | tr -d ' \n')"
  if ! _burs_pg_as_owner "$psql" -q -v ON_ERROR_STOP=1 -h "$BURS_PG_DIR/socket" -p "$port" -U postgres \
    -d postgres >/dev/null <<SQL
CREATE ROLE burs LOGIN CREATEDB PASSWORD '$password';
CREATE DATABASE burs OWNER burs;
\c burs
CREATE SCHEMA ogr AUTHORIZATION burs;
ALTER ROLE burs SET search_path = ogr;
SQL
  then
    echo "PostgreSQL test veritabanı kurulamadı" >&2
    stop_test_postgres
    return 1
  fi

  export BURS_TEST_PG_CONN="Driver=$driver;Server=127.0.0.1;Port=$port;Database=burs;Uid=burs;Pwd=$password"
  export BURS_PG_DIR BURS_PG_PORT
}

stop_test_postgres() {
  if [ -n "${BURS_PG_DIR:-}" ] && [ -d "$BURS_PG_DIR/data" ]; then
    _burs_pg_as_owner "$BURS_PG_BIN/pg_ctl" -D "$BURS_PG_DIR/data" -m fast -w stop >/dev/null 2>&1 || true
    rm -rf "$BURS_PG_DIR"
  fi
  unset BURS_PG_DIR BURS_PG_PORT BURS_TEST_PG_CONN
}
