#!/usr/bin/env bash
# Installs what is missing, builds and runs every test, then runs them again
# built with the sanitizers.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=${BURS_BUILD_DIR:-build}
werror=OFF
if [ "${CI:-}" = true ]; then werror=ON; fi
cmake -S . -B "$build" -DBURS_WERROR=$werror >/dev/null
cmake --build "$build" -j"$(nproc)"
# A PostgreSQL and a MariaDB server of the tests' own, on the loopback
# address, stopped however the tests end.
source scripts/test-postgres.sh
source scripts/test-mariadb.sh
trap 'stop_test_mariadb; stop_test_postgres' EXIT
start_test_postgres
start_test_mariadb
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" --timeout 600
# The same tests again, built with the address and undefined-behaviour
# sanitizers (BURS_SANITIZE=0 leaves this out outside the CI).
if [ "${BURS_SANITIZE:-1}" != 0 ] || [ "${CI:-}" = true ]; then
  bash scripts/test-sanitize.sh
fi
