#!/usr/bin/env bash
# Fuzzes the dialogue for FIGURENET_FUZZ_SECONDS (default 120) and the reader
# of weight files to load for FIGURENET_LOAD_FUZZ_SECONDS (default 60), with
# libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer. Any finding (a
# crash, undefined behaviour, a hang, a result the checks do not allow) fails
# the run and leaves the input in build-test/fuzz/ as crash-*, leak-* or
# timeout-*: copy it into the fuzzer's corpus in tests/fuzz to keep it as a
# regression.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$PWD/build-test/fuzz

cmake -S . -B "$dir" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFIGURENET_SANITIZE=ON \
  -DFIGURENET_FUZZ=ON -DFIGURENET_TESTS=OFF -DFIGURENET_BENCH=OFF >/dev/null
cmake --build "$dir" -j "$(nproc)" --target dialogue_fuzz load_fuzz >/dev/null

# fuzz TARGET KEPT_CORPUS MAX_LEN SECONDS
fuzz() {
  local target=$1 kept=$PWD/$2 max_len=$3 seconds=$4
  echo "== $target, ${seconds}s"
  # Every kept input first, once each: the regressions.
  "$dir/$target" -runs=0 "$kept" 2>&1 | tail -n 1
  local corpus
  corpus=$(mktemp -d)
  local log=$dir/$target.log
  local status=0
  "$dir/$target" -max_len="$max_len" -timeout=30 -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$dir/" "$corpus" "$kept" >"$log" 2>&1 || status=$?
  rm -rf "$corpus"
  grep -E '^#[0-9]+[[:space:]]+(INITED|DONE)' "$log" | tail -n 2
  grep -E '^stat::(number_of_executed_units|new_units_added)' "$log"
  if [ "$status" -ne 0 ]; then
    tail -n 60 "$log"
    echo "the fuzzer found a fault in $target (status $status)"
    exit 1
  fi
  echo "$target: no findings in ${seconds}s"
}

fuzz dialogue_fuzz tests/fuzz/corpus 300 "${FIGURENET_FUZZ_SECONDS:-120}"
fuzz load_fuzz tests/fuzz/load_corpus 4096 "${FIGURENET_LOAD_FUZZ_SECONDS:-60}"
