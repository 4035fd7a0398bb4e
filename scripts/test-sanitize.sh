#!/usr/bin/env bash
# Builds every test with the address and undefined-behaviour sanitizers in a
# build directory of its own (build-sanitize, or BURS_SANITIZE_BUILD_DIR) and
# runs them all. Undefined behaviour ends the test that meets it; leaks are
# reported. Uses the test PostgreSQL and MariaDB servers named by
# BURS_TEST_PG_CONN and BURS_TEST_MARIADB_CONN, or starts its own where one
# is not set.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BURS_SANITIZE_BUILD_DIR:-build-sanitize}
werror=OFF
if [ "${CI:-}" = true ]; then werror=ON; fi

flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
# The tests' programs run at build time too (to list their tests), so the
# options hold for the build as well.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}

cmake -S . -B "$build" -DBURS_WERROR=$werror -DBURS_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_FLAGS=$flags" "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined" >/dev/null
cmake --build "$build" -j"$(nproc)"

stop_servers=()
trap 'for stop in "${stop_servers[@]}"; do "$stop"; done' EXIT
if [ -z "${BURS_TEST_PG_CONN:-}" ]; then
  source scripts/test-postgres.sh
  stop_servers+=(stop_test_postgres)
  start_test_postgres
fi
if [ -z "${BURS_TEST_MARIADB_CONN:-}" ]; then
  source scripts/test-mariadb.sh
  stop_servers+=(stop_test_mariadb)
  start_test_mariadb
fi
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" --timeout 600
