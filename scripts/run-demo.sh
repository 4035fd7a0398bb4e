#!/usr/bin/env bash
# Installs what building and running need (not the test tools), builds,
# prepares the demo applicant database with a connection setting of its own
# in the demo folder, and starts the program there on that setting. The
# user's and the machine's settings are neither read nor changed: the
# programs are given --registry.
#
#   bash scripts/run-demo.sh [burs's options]
#
# BURS_BUILD_DIR: the build folder (default build-demo; one configured
# already is used as it is); BURS_DEMO_DIR: the demo folder (default demo).
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)
bash scripts/install-deps.sh --demo
build=${BURS_BUILD_DIR:-build-demo}
if [ ! -f "$build/CMakeCache.txt" ]; then
  # Without the tests and benchmarks, whose tools the demo does not install.
  cmake -S . -B "$build" -DBURS_TESTS=OFF -DBURS_BENCH=OFF >/dev/null
fi
cmake --build "$build" -j"$(nproc)" --target burs burs-batch
bin=$(cd "$build/bin" && pwd)
demo=${BURS_DEMO_DIR:-demo}
setting=registry.reg
# burs-batch makes the folder, owner only, when it is missing.
if [ ! -f "$demo/$setting" ] || [ ! -f "$demo/ogr_burs.db" ]; then
  "$bin/burs-batch" --dir "$demo" --registry "$demo/$setting" demo
fi
cd "$demo"
exec "$bin/burs" --registry "$setting" "$@"
