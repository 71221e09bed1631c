#!/bin/sh
# Installs the build into a scratch prefix and checks what lands there: the
# program, which runs, and its manual page, which renders without a warning
# and names every option and exit status that the program's help lists.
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
for status in $(printf '%s\n' "$help" | sed -n '/^Exit status:/,/^$/p' | grep -oE '^ +[0-9]+'); do
  printf '%s\n' "$text" | grep -qE "^ +$status +[A-Z]" || { echo "the manual page lacks exit status $status"; exit 1; }
done
echo "installed: $program and $page"
