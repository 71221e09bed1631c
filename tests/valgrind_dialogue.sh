#!/bin/sh
# The real binary under valgrind on a dialogue with a query, an unreadable
# value, a training run and an exit: any memory error fails the test.
set -eu
binary=$1
directory=$(mktemp -d)
trap 'rm -rf "$directory"' EXIT
cd "$directory"
printf '0\n0.6 0.6 zero\n0.6 0.6 0.6 0.6 0.25 0.28\n1\n0\n0.6 0.6 0.6 0.6 0.25 0.28\n0\n1\n' |
  valgrind --quiet --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite,indirect \
    "$binary" >out.txt 2>err.txt || { status=$?; cat err.txt; echo "figurenet under valgrind: status $status"; exit 1; }
# Only the program's own message for the unreadable value may be on standard error.
if [ "$(cat err.txt)" != 'figurenet: value 3 of the figure could not be read: "zero" is not a number' ]; then
  cat err.txt
  exit 1
fi
test "$(wc -l <result.txt)" -eq 29
