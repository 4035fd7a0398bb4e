#!/usr/bin/env bash
# Builds everything (programs, tests, benchmarks) as a Release build with
# warnings as errors, in build-release/ (or BURS_RELEASE_BUILD_DIR). The
# optimiser at -O3 sees more than the default build's -O2 and warns where
# that one does not, so CI builds both.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BURS_RELEASE_BUILD_DIR:-build-release}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBURS_WERROR=ON >/dev/null
cmake --build "$build" -j"$(nproc)"
