# Fuzzing: the connection-value decoder, the registry file reader, the
# property-path parser and the key encoding, each for FUZZ_SECONDS with
# libFuzzer (tests/fuzz/run.sh).

part_fuzz() {
  if ! BURS_FUZZ_SEED=$SEED bash tests/fuzz/run.sh "$FUZZ_SECONDS" "$W/fuzz" >"$W/fuzz.log" 2>&1; then
    cat "$W/fuzz.log"
    fail "fuzzing found a fault (the inputs are kept under $W/fuzz)"
  else
    cat "$W/fuzz.log"
  fi
  local t runs
  while read -r _ t runs; do
    FIG["fuzz: $t runs"]=$runs
  done <"$W/fuzz/figures" 2>/dev/null
}
