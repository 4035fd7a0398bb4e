#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer (in build-fuzz/, or
# BURS_FUZZ_BUILD_DIR) and runs each for SECONDS, side by side, from the seed
# corpora of tests/fuzz/corpus/ (which stay as they are: new inputs go to a
# work folder). Fails when a target finds a fault; the input that shows it is
# kept in OUT (default: a new folder under /tmp) and named in the output.
#
#   bash tests/fuzz/run.sh [SECONDS] [OUT]
#
# Prints one line per target: runs, corpus size, result. BURS_FUZZ_SEED sets
# libFuzzer's seed (each target takes it plus its place in the list).
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
seconds=${1:-20}
out=${2:-$(mktemp -d "${TMPDIR:-/tmp}/burs-fuzz.XXXXXX")}
build=${BURS_FUZZ_BUILD_DIR:-$root/build-fuzz}
targets=(connection registry property_path key_codec)

if ! command -v clang++ >/dev/null; then
  echo "fuzz: clang++ bulunamadı (scripts/install-deps.sh kurar)" >&2
  exit 1
fi
mkdir -p "$out"
if ! { cmake -S "$here" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null &&
  cmake --build "$build" -j"$(nproc)" >"$out/build.log" 2>&1; }; then
  cat "$out/build.log" >&2
  echo "fuzz: the targets did not build" >&2
  exit 1
fi

scratch=$(mktemp -d /dev/shm/burs-fuzz.XXXXXX 2>/dev/null || mktemp -d "${TMPDIR:-/tmp}/burs-fuzz.XXXXXX")
seed_args=()
n=0
for t in "${targets[@]}"; do
  mkdir -p "$out/$t/corpus"
  n=$((n + 1))
  seed_args=()
  if [ -n "${BURS_FUZZ_SEED:-}" ]; then seed_args=(-seed=$((BURS_FUZZ_SEED + n))); fi
  (
    cd "$out/$t" &&
      BURS_FUZZ_TMP=$scratch "$build/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 "${seed_args[@]}" -artifact_prefix="$out/$t/" corpus "$here/corpus/$t" >"$out/$t/log" 2>&1
    echo $? >"$out/$t/rc"
  ) &
done
wait
rm -rf "$scratch"

failed=0
for t in "${targets[@]}"; do
  rc=$(cat "$out/$t/rc")
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$out/$t/log" | tail -n1)
  corpus=$(find "$out/$t/corpus" "$here/corpus/$t" -type f | wc -l)
  if [ "$rc" = 0 ]; then
    echo "fuzz $t: ${runs:-0} runs, corpus $corpus, no fault"
  else
    failed=1
    echo "fuzz $t: FAULT (exit $rc), ${runs:-0} runs; input: $(ls "$out/$t"/crash-* "$out/$t"/leak-* \
      "$out/$t"/timeout-* "$out/$t"/oom-* 2>/dev/null | head -n1)"
    grep -m1 -A12 -E "^==[0-9]+==ERROR|runtime error|deadly signal" "$out/$t/log" | sed 's/^/  /'
  fi
  echo "fuzz_runs $t ${runs:-0}" >>"$out/figures"
done
exit $failed
