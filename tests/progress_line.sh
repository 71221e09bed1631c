#!/bin/sh
# Unattended training runs on a terminal: one progress line on standard
# error, redrawn in place a few times a second and cleared at the end, and
# the same weights as where nobody watches.
set -eu
binary=$1
# Runs enough for a few seconds in this build.
runs=$2
command -v script >/dev/null || { echo "no script command to give the program a terminal"; exit 77; }
directory=$(mktemp -d)
trap 'rm -rf "$directory"' EXIT
cd "$directory"
script -qec "'$binary' --seed 1 --train $runs --save watched.txt >/dev/null" /dev/null >screen
"$binary" --seed 1 --train $runs --save unwatched.txt 2>errors
cmp watched.txt unwatched.txt
[ ! -s errors ] || { echo "progress written where nobody watches:"; cat errors; exit 1; }
# Each redraw begins with a carriage return, and no line ends.
[ "$(tr -d -c '\n' <screen | wc -c)" -eq 0 ] || { echo "a line end in the progress:"; od -c screen | head -20; exit 1; }
lines=$(tr '\r' '\n' <screen | grep -c "^training: [0-9]* of $runs runs, [0-9]* s elapsed, about [0-9]* s left *$" || true)
[ "$lines" -ge 2 ] || { echo "expected the line redrawn, got $lines lines:"; od -c screen | head -20; exit 1; }
# Nothing else, and at the end blanks over the line and the cursor back at
# its start.
other=$(tr '\r' '\n' <screen | grep -v -c -e '^training: ' -e '^ *$' || true)
[ "$other" -eq 0 ] || { echo "other output:"; od -c screen | head -20; exit 1; }
tail -c 1 screen | od -c | grep -q '\\r' || { echo "the line is not cleared at the end"; od -c screen | tail -5; exit 1; }
last=$(tr '\r' '\n' <screen | tail -n 1)
[ -n "$last" ] && [ -z "$(printf '%s' "$last" | tr -d ' ')" ] || { echo "the line is not blanked at the end"; exit 1; }
echo "progress line drawn $lines times and cleared"
