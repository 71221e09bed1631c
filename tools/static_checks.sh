#!/usr/bin/env bash
# Static checks for bugs (not style): clang-tidy and cppcheck over the
# program's sources; either one's finding fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
# The files of this system's build, and the portable ones it could pick.
sources=()
for file in network/*.cpp training/*.cpp formats/*.cpp console/*.cpp checks/*.cpp platform/*.cpp platform/unix/*.cpp; do
  case $file in
    *_macos.cpp) ;;
    *) sources+=("$file") ;;
  esac
done

cmake -S . -B build-test/tidy -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DCMAKE_CXX_COMPILER=clang++ \
  -DFIGURENET_BENCH=OFF -DFIGURENET_TESTS=OFF >/dev/null
checks='-*,bugprone-*,-bugprone-easily-swappable-parameters,clang-analyzer-*,cert-err33-c,cert-err34-c,'
checks+='cert-flp30-c,misc-redundant-expression,misc-unused-parameters,performance-*'
echo "== clang-tidy"
# One log a file, so that files checked side by side do not mix their lines.
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
status=0
printf '%s\n' "${sources[@]}" |
  xargs -P "$(nproc)" -I '{}' sh -c 'clang-tidy -p build-test/tidy --quiet --checks="$1" --warnings-as-errors="*" \
    "$2" >"$3/$(echo "$2" | tr / _).log" 2>&1' sh "$checks" '{}' "$logs" || status=$?
cat "$logs"/*.log | grep -v -E '^[0-9]+ warnings? generated\.$' || true
[ "$status" -eq 0 ]

echo "== cppcheck"
# cppcheck reads the GNU vector types as plain doubles, so it takes the lane
# types of the exponential for the scalar one and reports them as clashing.
cppcheck --enable=warning,performance,portability --error-exitcode=1 --inline-suppr --std=c++17 --quiet \
  --suppress=ctuOneDefinitionRuleViolation:network/exponential_kernel.h \
  -I . "${sources[@]}"
# The Windows files, which clang-tidy cannot compile here without Windows'
# headers: cppcheck reads them as they are.
echo "== cppcheck, Windows files"
cppcheck --enable=warning,performance,portability --error-exitcode=1 --inline-suppr --std=c++17 --quiet \
  -D_WIN32 -DWIN32 -I . platform/win/*.cpp
# The page's files, built only for WebAssembly: cppcheck reads them as they
# are too.
echo "== cppcheck, the page's files"
cppcheck --enable=warning,performance,portability --error-exitcode=1 --inline-suppr --std=c++17 --quiet \
  -I . web/*.cpp platform/web/*.cpp
echo "static checks clean"
