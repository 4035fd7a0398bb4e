#!/usr/bin/env bash
# The benchmark harness: every main job of the batch tool against its floor
# (and the Python peer), interleaved, on generated demo data. See
# bench/README.md; `bash bench/run.sh --help` lists the options.
#
# With --postgres (--mariadb) the tests' own PostgreSQL (MariaDB) server is
# started for the run (scripts/test-postgres.sh, scripts/test-mariadb.sh) and
# the full export is measured on it too.
set -euo pipefail
cd "$(dirname "$0")/.."
stops=()
trap 'for stop in "${stops[@]}"; do "$stop"; done' EXIT
for arg in "$@"; do
  if [ "$arg" = --postgres ]; then
    source scripts/test-postgres.sh
    stops+=(stop_test_postgres)
    start_test_postgres
  elif [ "$arg" = --mariadb ]; then
    source scripts/test-mariadb.sh
    stops+=(stop_test_mariadb)
    start_test_mariadb
  fi
done
python3 bench/harness.py "$@"
