#!/usr/bin/env bash
# A MariaDB server of the tests' own: start_test_mariadb starts one with its
# own data folder under a new temporary folder, on the loopback address and
# a free port, with its own socket, never the system's service; it makes the
# database OGR (utf8mb4) and a user with a password who may create
# databases, and exports BURS_TEST_MARIADB_CONN, an ODBC connection string
# for it through the MariaDB Unicode driver, and BURS_MARIADB_DIR, the
# server's folder. The server runs with its default settings (SQL mode,
# collation, case of names). stop_test_mariadb stops the server and removes
# its files. Meant to be sourced.

source "$(dirname "${BASH_SOURCE[0]}")/test-server-lib.sh"

# The server's programs; BURS_MARIADB_SERVER names mariadbd when set.
_burs_maria_server() {
  if [ -n "${BURS_MARIADB_SERVER:-}" ]; then
    printf '%s' "$BURS_MARIADB_SERVER"
  elif [ -x /usr/sbin/mariadbd ]; then
    printf '%s' /usr/sbin/mariadbd
  else
    command -v mariadbd 2>/dev/null || true
  fi
}

start_test_mariadb() {
  local server driver
  server=$(_burs_maria_server)
  if [ -z "$server" ] || ! command -v mariadb-install-db >/dev/null || ! command -v mariadb >/dev/null; then
    echo "MariaDB sunucusu bulunamadı (mariadb-server paketi)" >&2
    return 1
  fi
  driver=$(_burs_odbc_driver odbc-mariadb libmaodbc.so)
  if [ -z "$driver" ]; then
    echo "MariaDB ODBC sürücüsü (libmaodbc.so) bulunamadı" >&2
    return 1
  fi

  BURS_MARIADB_DIR=$(mktemp -d "${TMPDIR:-/tmp}/burs-maria.XXXXXX")
  chmod 755 "$BURS_MARIADB_DIR"
  mkdir "$BURS_MARIADB_DIR/data" "$BURS_MARIADB_DIR/run"
  # The server does not run as root: as root it runs as the package's user,
  # who then owns the data and the folder of its socket, pid file and log.
  local as_user=()
  if [ "$(id -u)" -eq 0 ]; then
    chown -R mysql:mysql "$BURS_MARIADB_DIR/data" "$BURS_MARIADB_DIR/run"
    as_user=(--user=mysql)
  fi
  local socket=$BURS_MARIADB_DIR/run/mariadb.sock
  if ! mariadb-install-db --no-defaults "${as_user[@]}" --datadir="$BURS_MARIADB_DIR/data" \
    --auth-root-authentication-method=socket --skip-test-db >"$BURS_MARIADB_DIR/install.log" 2>&1; then
    cat "$BURS_MARIADB_DIR/install.log" >&2
    stop_test_mariadb
    return 1
  fi

  local port tries=0 up
  while :; do
    port=$((20000 + RANDOM % 40000))
    up=0
    if _burs_port_free "$port"; then
      "$server" --no-defaults "${as_user[@]}" --datadir="$BURS_MARIADB_DIR/data" --socket="$socket" \
        --port="$port" --bind-address=127.0.0.1 --skip-name-resolve \
        --pid-file="$BURS_MARIADB_DIR/run/mariadb.pid" --log-error="$BURS_MARIADB_DIR/run/server.log" \
        --innodb-flush-log-at-trx-commit=0 --max-connections=200 </dev/null >/dev/null 2>&1 &
      BURS_MARIADB_PID=$!
      local waited
      for waited in $(seq 1 120); do
        if mariadb --no-defaults --socket="$socket" -u "$(id -un)" -e 'SELECT 1' >/dev/null 2>&1; then
          up=1
          break
        fi
        kill -0 "$BURS_MARIADB_PID" 2>/dev/null || break
        sleep 0.5
      done
    fi
    if [ "$up" = 1 ]; then break; fi
    if [ -n "${BURS_MARIADB_PID:-}" ]; then kill "$BURS_MARIADB_PID" 2>/dev/null || true; fi
    wait "${BURS_MARIADB_PID:-}" 2>/dev/null || true
    unset BURS_MARIADB_PID
    tries=$((tries + 1))
    if [ "$tries" -ge 5 ]; then
      cat "$BURS_MARIADB_DIR/run/server.log" >&2 2>/dev/null
      echo "MariaDB sunucusu başlatılamadı" >&2
      stop_test_mariadb
      return 1
    fi
  done
  BURS_MARIADB_PORT=$port

  local password
  password="t$(od -An -N8 -tx1 /dev/urandom | tr -d ' \n')"
  if ! mariadb --no-defaults --socket="$socket" -u "$(id -un)" >/dev/null <<SQL; then
CREATE USER 'burs'@'127.0.0.1' IDENTIFIED BY '$password';
GRANT ALL PRIVILEGES ON *.* TO 'burs'@'127.0.0.1';
CREATE DATABASE OGR CHARACTER SET utf8mb4;
SQL
    echo "MariaDB test veritabanı kurulamadı" >&2
    stop_test_mariadb
    return 1
  fi

  export BURS_TEST_MARIADB_CONN="Driver=$driver;Server=127.0.0.1;Port=$port;Database=OGR;Uid=burs;Pwd=$password"
  export BURS_MARIADB_DIR BURS_MARIADB_PORT
}

stop_test_mariadb() {
  if [ -n "${BURS_MARIADB_PID:-}" ]; then
    kill "$BURS_MARIADB_PID" 2>/dev/null || true
    local i
    for i in $(seq 1 60); do
      kill -0 "$BURS_MARIADB_PID" 2>/dev/null || break
      sleep 0.5
    done
    kill -9 "$BURS_MARIADB_PID" 2>/dev/null || true
    wait "$BURS_MARIADB_PID" 2>/dev/null || true
  fi
  if [ -n "${BURS_MARIADB_DIR:-}" ] && [ -d "$BURS_MARIADB_DIR" ]; then rm -rf "$BURS_MARIADB_DIR"; fi
  unset BURS_MARIADB_DIR BURS_MARIADB_PORT BURS_MARIADB_PID BURS_TEST_MARIADB_CONN
}
