#!/usr/bin/env bash
# Installs what is missing, builds, prepares the demo applicant database
# (only when no connection setting exists yet) and starts the program in the
# demo directory.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=${BURS_BUILD_DIR:-build}
cmake -S . -B "$build" >/dev/null
cmake --build "$build" -j"$(nproc)" --target burs burs-batch
mkdir -p demo
top=$(pwd)
setting="${XDG_CONFIG_HOME:-$HOME/.config}/dorva/registry.reg"
if [ ! -f "$setting" ] && [ ! -f /etc/xdg/dorva/registry.reg ]; then
  "$build/bin/burs-batch" --dir demo demo
fi
cd demo
exec "$top/$build/bin/burs" "$@"
