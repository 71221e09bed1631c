#!/bin/sh
# Installs the build into a scratch prefix and checks what lands there: the
# program, which runs, and its manual page, which renders without a warning,
# names every option and exit status that the program's help lists, and
# never splits an option name across lines.
set -eu
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
program=$prefix/bin/figurenet
page=$prefix/share/man/man1/figurenet.1
"$program" --version
test -f "$page" || { echo "no manual page at $page"; exit 1; }
if ! command -v groff >/dev/null; then
  echo "groff is missing: the manual page is not read"
  exit 77
fi
warnings=$(groff -man -Tascii -ww -z "$page" 2>&1)
[ -z "$warnings" ] || { echo "$warnings"; exit 1; }
text=$(groff -man -Tascii -P -cbou "$page")
help=$("$program" --help)
for option in $(printf '%s\n' "$help" | grep -oE '(^| )--?[a-z][a-z-]*' | sort -u); do
  printf '%s\n' "$text" | grep -q -- "$option" || { echo "the manual page lacks $option"; exit 1; }
done
# No option name is split across lines, hyphenated or at one of its own
# hyphens, at any width from 30 to 120 columns: each width breaks the lines
# elsewhere, and a name left unguarded breaks at a few of them only.
options=$(printf '%s\n' "$help" | grep -oE '(^| )--?[a-z][a-z-]*' | sort -u)
width=30
while [ "$width" -le 120 ]; do
  split=$(groff -man -Tutf8 -rLL="${width}n" -P -cbou "$page" 2>/dev/null | awk -v options="$options" '
    { sub(/^ +/, ""); sub(/ +$/, ""); text = NR == 1 ? $0 : text "\n" $0 }
    END {
      count = split(options, names, "\n")
      for (i = 1; i <= count; i++) {
        name = names[i]
        sub(/^ +/, "", name)
        for (k = 1; k < length(name); k++) {
          head = substr(name, 1, k); tail = substr(name, k + 1)
          if (index(text, head "\n" tail) || index(text, head "-\n" tail) || index(text, head "\342\200\220\n" tail)) {
            print name " (" head "|" tail ")"
            exit
          }
        }
      }
    }')
  [ -z "$split" ] || { echo "the manual page at $width columns breaks $split across lines"; exit 1; }
  width=$((width + 1))
done
for status in $(printf '%s\n' "$help" | sed -n '/^Exit status:/,/^$/p' | grep -oE '^ +[0-9]+'); do
  printf '%s\n' "$text" | grep -qE "^ +$status +[A-Z]" || { echo "the manual page lacks exit status $status"; exit 1; }
done
echo "installed: $program and $page"
