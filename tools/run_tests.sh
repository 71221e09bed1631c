#!/usr/bin/env bash
# Builds and runs every test: a release build (with the benchmark built but
# not run; its tests run again with glibc's FMA variants off), an unoptimised
# build with the quad lanes, a build under AddressSanitizer and
# UndefinedBehaviorSanitizer, optimised builds for this machine's own vector
# units on g++ and clang++, a build of the portable hot loops, one with
# clang++ and libc++, an aarch64 and a 32-bit x86 build run under qemu and
# a Windows build run under wine (all of which must give the same bits),
# valgrind on the real binary, the release files, built twice and each one
# checked as a user would, the page built for WebAssembly and checked in
# headless Chromium against the console, the static checks, and fuzzing of
# the dialogue and the loader. Every build treats a compiler warning as an error.
# Every variant and check runs even when one before it fails: the failures
# are listed at the end, and the status is then 1. A missing package or a
# failed set-up stops it at once.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

# What the tests need beyond a C++ compiler; installed here when run as root.
missing=()
for package in cmake g++ clang clang-tidy cppcheck valgrind libclang-rt-14-dev libgtest-dev libbenchmark-dev \
  libmpfr-dev locales groff-base googletest libc++-14-dev libc++abi-14-dev g++-mingw-w64-x86-64-posix wine64 \
  qemu-user g++-aarch64-linux-gnu g++-i686-linux-gnu zip unzip dpkg-dev lintian libfann-dev \
  chromium-headless-shell lld wasi-libc libc++-14-dev-wasm32 libc++abi-14-dev-wasm32 libclang-rt-14-dev-wasm32; do
  dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
done
if [ "${#missing[@]}" -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "the tests need these packages: ${missing[*]} (apt-get install them as root)" >&2
    exit 1
  fi
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi
# A locale with a decimal comma, to show that the output ignores the locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  if [ "$(id -u)" -eq 0 ]; then
    localedef -i de_DE -f UTF-8 de_DE.UTF-8
  else
    echo "no de_DE.UTF-8 locale: the test of the C locale is skipped" >&2
  fi
fi

# What failed so far, by name. A function run as the left side of || runs
# with set -e off, so each step chains its commands with && itself: the
# first that fails ends the step.
failures=()
failed() {
  echo "== $1: FAILED" >&2
  failures+=("$1")
}

# Runs the step named $1, the command after it, and records its failure.
step() {
  local name=$1
  shift
  echo "== $name"
  "$@" || failed "$name"
}

run_variant() {
  local dir=build-test/$1
  shift
  echo "== $dir"
  cmake -S . -B "$dir" -DCMAKE_COMPILE_WARNING_AS_ERROR=ON "$@" >/dev/null &&
    cmake --build "$dir" -j "$jobs" >/dev/null &&
    ctest --test-dir "$dir" --output-on-failure --no-tests=error -j "$jobs" ||
    failed "$dir"
}

run_variant release -DCMAKE_BUILD_TYPE=Release -DFIGURENET_BENCH=ON
# The same tests with glibc's FMA and AVX2 variants of its functions switched
# off, as on a processor without them: nothing the program computes may change.
step "build-test/release without glibc's FMA variants" \
  env GLIBC_TUNABLES=glibc.cpu.hwcaps=-FMA,-AVX2_Usable \
  ctest --test-dir build-test/release -L '^(unit|program)$' --output-on-failure --no-tests=error -j "$jobs"
# Unoptimised, with the quad lanes: nothing of theirs may rest on inlining.
run_variant debug -DCMAKE_BUILD_TYPE=Debug -DFIGURENET_BENCH=OFF
# Without the quad lanes, so that the pair lanes are the fastest build there too.
run_variant sanitize -DCMAKE_BUILD_TYPE=Debug -DFIGURENET_SANITIZE=ON -DFIGURENET_AVX2=OFF -DFIGURENET_BENCH=OFF
run_variant gcc-native -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++ -DCMAKE_CXX_FLAGS="-O3 -march=native" \
  -DFIGURENET_BENCH=OFF
run_variant clang-native -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS="-O3 -march=native" -DFIGURENET_BENCH=OFF
run_variant portable -DCMAKE_BUILD_TYPE=Release -DFIGURENET_PORTABLE=ON -DFIGURENET_BENCH=OFF
run_variant libcxx -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_FLAGS=-stdlib=libc++ -DCMAKE_EXE_LINKER_FLAGS=-stdlib=libc++ -DFIGURENET_GTEST_SOURCE=/usr/src/googletest \
  -DFIGURENET_BENCH=OFF
run_variant aarch64 -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=toolchains/aarch64-linux-gnu.cmake \
  -DFIGURENET_GTEST_SOURCE=/usr/src/googletest -DFIGURENET_BENCH=OFF

# 32-bit x86 under qemu: its unit tests there (ctest's label unit), all but
# those that fork (label forks), and the tests that drive the real binary
# (label program) from Linux, the release build's, since qemu for 32-bit x86
# can hang in a process that forks.
i686_tests() {
  cmake -S . -B build-test/i686 -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE=toolchains/i686-linux-gnu.cmake -DFIGURENET_GTEST_SOURCE=/usr/src/googletest \
    -DFIGURENET_BENCH=OFF >/dev/null &&
    cmake --build build-test/i686 -j "$jobs" >/dev/null &&
    ctest --test-dir build-test/i686 -L unit -LE forks --output-on-failure --no-tests=error &&
    FIGURENET_UNDER_TEST="qemu-i386 -L /usr/i686-linux-gnu $PWD/build-test/i686/figurenet" \
      FIGURENET_FAILING_CALLS=$PWD/build-test/i686/tests/libfailing_calls.so \
      ctest --test-dir build-test/release -L program --output-on-failure --no-tests=error -j "$jobs"
}
step build-test/i686 i686_tests

# Windows, under a wine of its own here, kept running while the tests start
# one program after another. Its unit tests run under wine; the tests that
# drive the real binary (label program) run on Linux and start the .exe
# through wine, with the address-space layout fixed (tools/wine.sh says why).
export WINEPREFIX=$PWD/build-test/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine=$PWD/tools/wine.sh
mkdir -p "$WINEPREFIX"
/usr/lib/wine/wineserver -p </dev/null >/dev/null 2>&1
trap '/usr/lib/wine/wineserver -k 2>/dev/null || true' EXIT
"$wine" cmd /c exit >/dev/null 2>&1 || true
run_variant windows -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=toolchains/mingw-w64-x86_64.cmake \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$wine" -DFIGURENET_GTEST_SOURCE=/usr/src/googletest -DFIGURENET_BENCH=OFF
step "build-test/windows: the real binary, driven from Linux" \
  env FIGURENET_UNDER_TEST="$wine $PWD/build-test/windows/figurenet.exe" \
  ctest --test-dir build-test/release -L program --output-on-failure --no-tests=error -j "$jobs"

# The release files, each unpacked and run as a user would, and built twice.
step tools/release_check.sh env FIGURENET_WINE="$wine" tools/release_check.sh

# The page, built for WebAssembly and opened from disk in headless Chromium:
# the console's bits and messages (the console of the release build), and
# its pictures in a screenshot (build-test/web/figurenet-page.png, the
# README's docs/figurenet-page.png when it is refreshed).
# It is built with a wasm-opt on the PATH that only fails: clang would hand
# the module to binaryen's, where one is installed, unless told not to. The
# release's page must be this one, byte for byte.
mkdir -p build-test/wasm-opt-refused
printf '%s\n' '#!/bin/sh' 'echo "wasm-opt: run on the page module" >&2' 'exit 1' >build-test/wasm-opt-refused/wasm-opt
chmod +x build-test/wasm-opt-refused/wasm-opt
step "the page in the browser" \
  bash -c 'PATH=$PWD/build-test/wasm-opt-refused:$PATH tools/build_web.sh build-test/web build-test/web-build >/dev/null &&
    cmp build-test/web/figurenet.html build-test/release-check/dist/figurenet-*.html &&
    python3 tests/web_page_check.py build-test/web/figurenet.html build-test/release/figurenet build-test/web/figurenet-page.png'

step tools/static_checks.sh tools/static_checks.sh
step tools/fuzz.sh tools/fuzz.sh
if [ "${#failures[@]}" -gt 0 ]; then
  echo "these failed:" >&2
  printf '  %s\n' "${failures[@]}" >&2
  exit 1
fi
echo "all tests passed"
