#!/usr/bin/env bash
# Builds the release files with tools/release.sh and checks each one as a
# user would: unpack it, look at what it holds, and run the program in it
# (the aarch64 one under qemu-user, the Windows one under wine) for its
# version, its self-test and the README's seed-1 sample dialogue. Each
# README shipped is the user's, listing the options that --help lists; the
# .deb passes lintian. Then it checks SHA256SUMS, and builds everything again
# from a copy of the sources in another folder, which must give the same
# bytes.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD/build-test/release-check
rm -rf "$top"
mkdir -p "$top"
dist=$top/dist
bash tools/release.sh --dist "$dist" --build "$top/build"
version=$(sed -n 's/^project(figurenet VERSION \([0-9][0-9.]*\).*/\1/p' CMakeLists.txt)

# Windows programs run under the wine that tools/run_tests.sh sets up, or one
# of their own here.
wine=${FIGURENET_WINE:-$PWD/tools/wine.sh}
export WINEPREFIX=${WINEPREFIX:-$top/wine} WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"

fail() {
  echo "release check: $*" >&2
  exit 1
}

# The sample dialogue of a README ($1) under the heading $2: its indented
# lines, and the empty lines between them.
sample_of() {
  awk -v heading="$2" '
    $0 ~ heading { inside = 1; next }
    !inside { next }
    /^    / { started = 1; for (; blanks > 0; blanks--) print ""; print substr($0, 5); next }
    /^$/ { if (started) blanks++; next }
    started { exit }
  ' "$1"
}
sample=$top/sample
sample_of README.md '^## A sample dialogue' >"$sample"
[ -s "$sample" ] || fail "no sample dialogue in README.md"
# The user's README, which every release file ships for its system ($1,
# linux or windows), as tools/release.sh puts it together; its dialogue is
# the one run below.
user_readme() {
  cat docs/user-readme.txt
  printf '\n\n'
  cat "docs/user-readme-$1.txt"
}
sample_of docs/user-readme.txt '^A sample dialogue$' | cmp -s - "$sample" ||
  fail "the sample dialogue of docs/user-readme.txt is not README.md's"
# The line after each prompt is what was typed; the rest is the program's.
prompts='^(Do you want to exit 1-yes, any-no|Input figure|Do you want to continue learning 1-yes, any-no)$'
awk -v prompts="$prompts" '{ if (typed) { print; typed = 0 } else if ($0 ~ prompts) typed = 1 }' \
  "$sample" >"$sample.typed"
awk -v prompts="$prompts" '{ if (typed) typed = 0; else { print; if ($0 ~ prompts) typed = 1 } }' \
  "$sample" >"$sample.written"

# Standard output as LF text; a Windows program's must end every line in CRLF.
as_text() {
  local crlf=$1 file=$2
  if [ "$crlf" = crlf ]; then
    [ "$(tr -cd '\r' <"$file" | wc -c)" -eq "$(tr -cd '\n' <"$file" | wc -c)" ] ||
      fail "$file: a line without CRLF from a Windows program"
    tr -d '\r' <"$file"
  else
    cat "$file"
  fi
}

# Runs the program ($3..., through its emulator, if any) in a scratch folder
# the way a user would: --version, --self-test, the sample dialogue.
run_program() {
  local label=$1 crlf=$2
  shift 2
  local scratch=$top/run-$label
  rm -rf "$scratch"
  mkdir -p "$scratch"
  (cd "$scratch" && "$@" --version >version.out 2>version.err) || fail "$label: --version failed"
  [ "$(as_text "$crlf" "$scratch/version.out")" = "figurenet $version" ] || fail "$label: --version says $(cat "$scratch/version.out")"
  (cd "$scratch" && "$@" --self-test >self-test.out 2>self-test.err) ||
    fail "$label: --self-test failed: $(cat "$scratch/self-test.out" "$scratch/self-test.err")"
  as_text "$crlf" "$scratch/self-test.out" >"$scratch/self-test.txt"
  grep -qE '^([0-9]+) of \1 checks passed$' "$scratch/self-test.txt" || fail "$label: --self-test: $(cat "$scratch/self-test.txt")"
  ! grep -q FAILED "$scratch/self-test.txt" || fail "$label: --self-test: a check failed"
  [ ! -s "$scratch/self-test.err" ] || fail "$label: --self-test wrote to standard error"
  [ "$(ls "$scratch" | grep -cvE '^(version|self-test)\.')" -eq 0 ] || fail "$label: --self-test wrote a file"
  (cd "$scratch" && "$@" --seed 1 <"$sample.typed" >sample.out 2>sample.err) || fail "$label: the sample dialogue failed"
  as_text "$crlf" "$scratch/sample.out" >"$scratch/sample.txt"
  diff -u "$sample.written" "$scratch/sample.txt" >&2 || fail "$label: the sample dialogue differs from the README's"
  [ ! -s "$scratch/sample.err" ] || fail "$label: the sample dialogue wrote to standard error"
  [ "$(as_text "$crlf" "$scratch/result.txt" | wc -l)" -eq 29 ] || fail "$label: result.txt has not 29 lines"
  echo "$label: --version, --self-test ($(tail -n 1 "$scratch/self-test.txt")) and the sample dialogue"
}

# The options a help text or a README lists in a block of them (each line
# that starts, indented by up to six blanks, with an option, and the block
# ending at an empty line), with their values: "-h, --help", "--seed N"...
listed_options() {
  awk -v heading="$1" '
    $0 ~ heading { inside = 1; next }
    !inside { next }
    /^ +-/ && match($0, /^ +/) && RLENGTH <= 6 { listing = 1; head = $0; sub(/^ +/, "", head); sub(/  .*/, "", head); print head; next }
    /^$/ && listing { exit }
  '
}

# Likewise the exit statuses: each line that starts with a number.
listed_statuses() {
  awk -v heading="$1" '
    $0 ~ heading { inside = 1; next }
    !inside { next }
    /^ +[0-9]+ / { listing = 1; print $1; next }
    /^$/ && listing { exit }
  '
}

# A shipped README ($1, as LF text) lists the options and the exit statuses
# that the help of the program ($2, through its emulator, if any) lists, so
# the two cannot drift apart.
readme_matches_help() {
  local readme=$1 crlf=$2 label=$3 help=$top/help-$3
  shift 3
  "$@" --help >"$help.out" || fail "$readme: --help failed"
  as_text "$crlf" "$help.out" >"$help.txt"
  listed_options '^Options:$' <"$help.txt" >"$help.options"
  [ "$(wc -l <"$help.options")" -ge 10 ] || fail "--help lists only: $(cat "$help.options")"
  listed_options '^Options$' <"$readme" | diff -u "$help.options" - >&2 ||
    fail "$readme does not list the options that --help lists"
  listed_statuses '^Exit status:$' <"$help.txt" >"$help.statuses"
  [ -s "$help.statuses" ] || fail "--help lists no exit status"
  listed_statuses '^Exit statuses$' <"$readme" | diff -u "$help.statuses" - >&2 ||
    fail "$readme does not list the exit statuses that --help lists"
  echo "$label: the user's README, with the options and exit statuses of --help"
}

# An ELF program without its symbol table, debug sections or the compiler's
# notes. (Each listing is read whole before grep -q looks at it: grep -q
# stops at the first match, and the pipe's writer, killed by SIGPIPE, would
# fail the pipeline under pipefail.)
stripped_elf() {
  local sections
  sections=$(readelf -S --wide "$1")
  ! grep -qE ' \.(symtab|debug_|comment)' <<<"$sections" || fail "$1 is not stripped"
}

# An ELF program hardened as Debian's are: position-independent, its
# relocations read-only once all are bound at the start, and its buffer and
# string calls checked (the _chk forms of the C library); and quick to
# start, with the C++ library linked in, so that none of its symbols are
# bound at the start.
hardened_elf() {
  local header segments dynamic symbols
  header=$(readelf -h "$1") segments=$(readelf -l --wide "$1") dynamic=$(readelf -d --wide "$1")
  symbols=$(readelf --dyn-syms --wide "$1")
  grep -q 'Type: *DYN' <<<"$header" || fail "$1 is not position-independent"
  grep -q '^ *GNU_RELRO ' <<<"$segments" || fail "$1 has no read-only relocations"
  grep -qE '\(FLAGS\) .*BIND_NOW' <<<"$dynamic" || fail "$1 does not bind its symbols at the start"
  grep -q '__[a-z_]*_chk@' <<<"$symbols" || fail "$1 calls no checked C library function"
  ! grep -qE '\(NEEDED\) .*lib(stdc\+\+|gcc_s)' <<<"$dynamic" || fail "$1 loads the C++ library at every start"
}

# The manual page renders without a warning and names this version.
manual_page() {
  local warnings
  warnings=$(groff -man -Tascii -ww -z "$1" 2>&1)
  [ -z "$warnings" ] || fail "$1: $warnings"
  grep -q "figurenet $version" "$1" || fail "$1 does not name version $version"
}

# The tarballs: one folder, root's, sorted, with the program, the page, the
# README and the licence.
expected_entries="figurenet-$version/
figurenet-$version/LICENSE
figurenet-$version/README
figurenet-$version/bin/
figurenet-$version/bin/figurenet
figurenet-$version/share/
figurenet-$version/share/man/
figurenet-$version/share/man/man1/
figurenet-$version/share/man/man1/figurenet.1"
for arch in x86_64 aarch64; do
  tarball=$dist/figurenet-$version-linux-$arch.tar.gz
  [ "$(tar -tzf "$tarball")" = "$expected_entries" ] || fail "$tarball holds: $(tar -tzf "$tarball")"
  [ -z "$(tar -tvzf "$tarball" | awk '$2 != "0/0"')" ] || fail "$tarball has entries not owned by root"
  unpacked=$top/unpacked-$arch
  mkdir -p "$unpacked"
  tar -xzf "$tarball" -C "$unpacked"
  folder=$unpacked/figurenet-$version
  user_readme linux | cmp -s - "$folder/README" || fail "$tarball: README is not the user's README for Linux"
  cmp -s "$folder/LICENSE" LICENSE || fail "$tarball: LICENSE differs"
  manual_page "$folder/share/man/man1/figurenet.1"
  stripped_elf "$folder/bin/figurenet"
  hardened_elf "$folder/bin/figurenet"
  readelf -h "$folder/bin/figurenet" | grep -q "Machine: *$([ "$arch" = x86_64 ] && echo 'Advanced Micro Devices X86-64' || echo AArch64)" ||
    fail "$tarball: bin/figurenet is not for $arch"
  if [ "$arch" = x86_64 ]; then
    run_program "linux-$arch" lf "$folder/bin/figurenet"
    readme_matches_help "$folder/README" lf "linux-$arch" "$folder/bin/figurenet"
  else
    run_program "linux-$arch" lf qemu-aarch64 -L /usr/aarch64-linux-gnu "$folder/bin/figurenet"
    readme_matches_help "$folder/README" lf "linux-$arch" qemu-aarch64 -L /usr/aarch64-linux-gnu "$folder/bin/figurenet"
  fi
done

# The Debian package: its fields, its files, and the program installed into
# a scratch root.
deb=$dist/figurenet_${version}_amd64.deb
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = figurenet ] || fail "$deb: Package is $(field Package)"
[ "$(field Version)" = "$version" ] || fail "$deb: Version is $(field Version)"
[ "$(field Architecture)" = amd64 ] || fail "$deb: Architecture is $(field Architecture)"
for name in Maintainer Section Description Installed-Size; do
  [ -n "$(field "$name")" ] || fail "$deb has no $name"
done
# The C library is the system's; the C++ library is linked in, so that a
# start resolves none of its symbols.
case ", $(field Depends)" in
  *", libc6 (>= "[0-9]*) ;;
  *) fail "$deb: Depends lacks libc6: $(field Depends)" ;;
esac
case "$(field Depends)" in
  *libstdc++*) fail "$deb: Depends names the C++ library, which the program has linked in: $(field Depends)" ;;
esac
[ -z "$(dpkg-deb -c "$deb" | awk '$2 != "root/root"')" ] || fail "$deb has files not owned by root"
root=$top/deb-root
dpkg-deb -x "$deb" "$root"
[ "$(cd "$root" && find . -type f | sort)" = "./usr/bin/figurenet
./usr/share/doc/figurenet/README.gz
./usr/share/doc/figurenet/changelog.gz
./usr/share/doc/figurenet/copyright
./usr/share/man/man1/figurenet.1.gz" ] || fail "$deb holds: $(cd "$root" && find . -type f | sort)"
gzip -dc "$root/usr/share/doc/figurenet/README.gz" >"$top/deb-README"
user_readme linux | cmp -s - "$top/deb-README" || fail "$deb: README.gz is not the user's README for Linux"
gzip -dc "$root/usr/share/doc/figurenet/changelog.gz" >"$top/deb-changelog"
changelog() { dpkg-parsechangelog -l "$top/deb-changelog" -S "$1"; }
[ "$(changelog Version)" = "$version" ] || fail "$deb: the changelog's version is $(changelog Version)"
[ "$(date -u -d "$(changelog Date)" +%s)" = "$(git log -1 --format=%ct)" ] ||
  fail "$deb: the changelog is dated $(changelog Date), not by the commit"
# Every file's md5sum in the control archive, and no other.
dpkg-deb -e "$deb" "$top/deb-control"
[ "$(awk '{ print $2 }' "$top/deb-control/md5sums")" = "$(cd "$root" && find usr -type f | sort)" ] ||
  fail "$deb: md5sums does not list every file: $(cat "$top/deb-control/md5sums")"
(cd "$root" && md5sum --check --strict --quiet "$top/deb-control/md5sums") || fail "$deb: md5sums does not match"
# lintian, Debian's own check of a package: no error, no warning, and none of
# the notes once mended here.
command -v lintian >/dev/null || fail "lintian is missing (apt-get install lintian)"
lintian --fail-on none --display-info --pedantic "$deb" >"$top/lintian.out" 2>"$top/lintian.err" ||
  fail "lintian failed: $(cat "$top/lintian.err")"
mended='no-changelog|no-md5sums-control-file|hardening-no-[a-z-]+|binary-has-unneeded-section|package-contains-timestamped-gzip'
! grep -E "^[EW]: |: ($mended)( |$)" "$top/lintian.out" >&2 || fail "$deb: lintian reports the lines above"
echo "deb: lintian reports $(grep -c . "$top/lintian.out") notes, no error or warning"
cmp -s "$root/usr/bin/figurenet" "$top/unpacked-x86_64/figurenet-$version/bin/figurenet" ||
  fail "$deb: the program is not the x86-64 tarball's"
gzip -dc "$root/usr/share/man/man1/figurenet.1.gz" >"$top/deb-page.1"
manual_page "$top/deb-page.1"
grep -q '^Copyright: 2026 the figurenet authors$' "$root/usr/share/doc/figurenet/copyright" ||
  fail "$deb: the copyright file names no copyright"
run_program deb lf "$root/usr/bin/figurenet"
readme_matches_help "$top/deb-README" lf deb "$root/usr/bin/figurenet"

# The Windows zip: the program, which needs no DLL beyond Windows' own, and
# two texts with CRLF line ends.
zip=$dist/figurenet-$version-windows-x86_64.zip
[ "$(unzip -Z1 "$zip")" = "figurenet.exe
README.txt
LICENSE.txt" ] || fail "$zip holds: $(unzip -Z1 "$zip")"
unzipped=$top/unzipped
unzip -q "$zip" -d "$unzipped"
user_readme windows >"$top/windows-README"
for text in README.txt:"$top/windows-README" LICENSE.txt:LICENSE; do
  file=$unzipped/${text%%:*}
  [ "$(tr -cd '\r' <"$file" | wc -c)" -eq "$(tr -cd '\n' <"$file" | wc -c)" ] || fail "$zip: ${text%%:*} is not CRLF text"
  tr -d '\r' <"$file" | cmp -s - "${text#*:}" || fail "$zip: ${text%%:*} is not ${text#*:}"
done
exe=$unzipped/figurenet.exe
objdump=x86_64-w64-mingw32-objdump
exe_sections=$($objdump -h "$exe")
! grep -q ' \.debug_' <<<"$exe_sections" || fail "$zip: figurenet.exe is not stripped"
for dll in $($objdump -p "$exe" | sed -n 's/^\tDLL Name: //p'); do
  case ${dll,,} in
    kernel32.dll | msvcrt.dll | ucrtbase.dll | api-ms-win-*.dll | advapi32.dll | user32.dll | shell32.dll | ntdll.dll) ;;
    *) fail "$zip: figurenet.exe needs $dll, which Windows does not bring" ;;
  esac
done
run_program windows crlf "$wine" "$exe"
tr -d '\r' <"$unzipped/README.txt" >"$top/zip-README"
readme_matches_help "$top/zip-README" crlf windows "$wine" "$exe"

(cd "$dist" && sha256sum --check --strict --quiet SHA256SUMS) || fail "SHA256SUMS does not match"
[ "$(cut -c 67- "$dist/SHA256SUMS" | sort)" = "$(cd "$dist" && ls | grep -v '^SHA256SUMS$' | sort)" ] ||
  fail "SHA256SUMS does not list every file"
echo "SHA256SUMS: every file"

# The same files from a copy of these sources in another folder, built in
# another folder and with a umask that keeps every new file private: the
# same bytes, and every file readable by all in both.
copy=$top/copy/figurenet-sources
mkdir -p "$copy"
git ls-files -z --cached --others --exclude-standard | xargs -0 sh -c 'for f; do [ -e "$f" ] && cp --parents -- "$f" "$0"; done' "$copy"
(umask 077 && SOURCE_DATE_EPOCH=$(git log -1 --format=%ct) bash "$copy/tools/release.sh" --dist "$top/copy/dist" \
  --build "$top/copy/build" >/dev/null)
for built in "$dist" "$top/copy/dist"; do
  private=$(find "$built" -type f ! -perm 0644)
  [ -z "$private" ] || fail "not readable by all (mode 0644): $private"
done
differing=
for file in $(cd "$dist" && ls | grep -v '^SHA256SUMS$') SHA256SUMS; do
  cmp -s "$dist/$file" "$top/copy/dist/$file" || differing+=" $file"
done
[ -z "$differing" ] || fail "these differ between two builds:$differing"
echo "a second build from a copy of the sources: the same bytes"
echo "release files checked"
