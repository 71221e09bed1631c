#!/usr/bin/env bash
# Checks exponential() against MPFR on COUNT arguments (default a billion;
# about 4 minutes on 15 cores). Needs libmpfr-dev.
set -euo pipefail
cd "$(dirname "$0")/.."
binary=$(mktemp)
trap 'rm -f "$binary"' EXIT
g++ -std=c++17 -O2 -ffp-contract=off -Wno-psabi -pthread -I. -Itests -o "$binary" tools/exponential_check.cpp \
  tests/exponential_mpfr.cpp network/exponential.cpp network/exponential_table.cpp -lmpfr -lgmp
time "$binary" "${1:-1000000000}"
