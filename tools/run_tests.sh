#!/usr/bin/env bash
# Builds and runs every test: a release build, a build under AddressSanitizer
# and UndefinedBehaviorSanitizer, and optimised builds for this machine's own
# vector units on g++ and clang++, which must give the same bits.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

run_variant() {
  local dir=build-test/$1
  shift
  echo "== $dir"
  cmake -S . -B "$dir" -DFIGURENET_BENCH=OFF "$@" >/dev/null
  cmake --build "$dir" -j "$jobs" >/dev/null
  ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

run_variant release -DCMAKE_BUILD_TYPE=Release
# Without the AVX2 build of the hot loops, so that the plain one is tested too.
run_variant sanitize -DCMAKE_BUILD_TYPE=Debug -DFIGURENET_SANITIZE=ON -DFIGURENET_AVX2=OFF
run_variant gcc-native -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++ -DCMAKE_CXX_FLAGS="-O3 -march=native"
run_variant clang-native -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS="-O3 -march=native"
echo "all tests passed"
