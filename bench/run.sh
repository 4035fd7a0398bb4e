#!/usr/bin/env bash
# The benchmark harness: every main job of the batch tool against its floor
# (and the Python peer), interleaved, on generated demo data. See
# bench/README.md; `bash bench/run.sh --help` lists the options.
#
# With --postgres the tests' own PostgreSQL server is started for the run
# (scripts/test-postgres.sh) and the full export is measured on it too.
set -euo pipefail
cd "$(dirname "$0")/.."
for arg in "$@"; do
  if [ "$arg" = --postgres ]; then
    source scripts/test-postgres.sh
    start_test_postgres
    trap stop_test_postgres EXIT
  fi
done
python3 bench/harness.py "$@"
