#!/usr/bin/env bash
# Installs what is missing, builds and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=${BURS_BUILD_DIR:-build}
werror=OFF
if [ "${CI:-}" = true ]; then werror=ON; fi
cmake -S . -B "$build" -DBURS_WERROR=$werror >/dev/null
cmake --build "$build" -j"$(nproc)"
# A PostgreSQL server of the tests' own, on the loopback address.
source scripts/test-postgres.sh
start_test_postgres
trap stop_test_postgres EXIT
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" --timeout 600
