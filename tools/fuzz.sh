#!/usr/bin/env bash
# Fuzzes the dialogue for FIGURENET_FUZZ_SECONDS (default 120) with libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer. Any finding (a crash,
# undefined behaviour, a hang, output the dialogue does not allow) fails the
# run and leaves the input in build-test/fuzz/ as crash-*, leak-* or
# timeout-*: copy it into tests/fuzz/corpus to keep it as a regression.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FIGURENET_FUZZ_SECONDS:-120}
dir=$PWD/build-test/fuzz
kept=$PWD/tests/fuzz/corpus

cmake -S . -B "$dir" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFIGURENET_SANITIZE=ON \
  -DFIGURENET_FUZZ=ON -DFIGURENET_TESTS=OFF -DFIGURENET_BENCH=OFF >/dev/null
cmake --build "$dir" -j "$(nproc)" --target dialogue_fuzz >/dev/null

# Every kept input first, once each: the regressions.
"$dir/dialogue_fuzz" -runs=0 "$kept" 2>&1 | tail -n 1

corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
log=$dir/fuzz.log
status=0
"$dir/dialogue_fuzz" -max_len=300 -timeout=30 -max_total_time="$seconds" -print_final_stats=1 \
  -artifact_prefix="$dir/" "$corpus" "$kept" >"$log" 2>&1 || status=$?
grep -E '^#[0-9]+[[:space:]]+(INITED|DONE)' "$log" | tail -n 2
grep -E '^stat::(number_of_executed_units|new_units_added)' "$log"
if [ "$status" -ne 0 ]; then
  tail -n 60 "$log"
  echo "the fuzzer found a fault (status $status)"
  exit 1
fi
echo "fuzzing: no findings in ${seconds}s"
