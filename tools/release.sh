#!/usr/bin/env bash
# Builds the release files into dist/ (or --dist DIR), from the sources of
# this checkout, with build folders under build-release/ (or --build DIR):
#   figurenet-VERSION-linux-x86_64.tar.gz    figurenet-VERSION/ with bin/figurenet,
#   figurenet-VERSION-linux-aarch64.tar.gz   share/man/man1/figurenet.1, README, LICENSE
#   figurenet_VERSION_amd64.deb              /usr/bin/figurenet, the manual page, and in
#                                            /usr/share/doc/figurenet/ the README, the
#                                            changelog and the copyright
#   figurenet-VERSION-windows-x86_64.zip     figurenet.exe, README.txt, LICENSE.txt (CRLF)
#   figurenet-VERSION.html                   the page, one file to open in a browser
#   SHA256SUMS                               over the five
# VERSION is the one of project() in CMakeLists.txt. The README is the user's
# (docs/user-readme.txt and the part for the system, Linux or Windows), not
# the developers' README.md. Every binary is a stripped Release build with the
# pinned bits; the Linux ones are hardened as Debian's packages are.
#
# Two runs from the same commit give the same bytes: every time stamp is the
# commit's (SOURCE_DATE_EPOCH, unless set), archive entries are sorted and
# owned by root, modes are fixed, and neither the checkout's nor the build's
# folder reaches a binary.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
dist=dist
build=build-release
while [ $# -gt 0 ]; do
  case $1 in
    --dist) dist=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    *) echo "usage: tools/release.sh [--dist DIR] [--build DIR]" >&2; exit 2 ;;
  esac
done
jobs=$(nproc)

# Who answers for the Debian package: set FIGURENET_MAINTAINER to a real
# name and address for a package that is published.
maintainer=${FIGURENET_MAINTAINER:-"the figurenet authors <authors@figurenet.invalid>"}

version=$(sed -n 's/^project(figurenet VERSION \([0-9][0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "release.sh: no version in CMakeLists.txt's project()" >&2; exit 1; }
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null) || {
    echo "release.sh: not a git checkout: set SOURCE_DATE_EPOCH to the sources' time" >&2
    exit 1
  }
fi
export SOURCE_DATE_EPOCH TZ=UTC LC_ALL=C
umask 022
if [ -n "$(git status --porcelain --untracked-files=no 2>/dev/null)" ]; then
  echo "release.sh: the checkout differs from its commit: these files are not the commit's" >&2
fi

rm -rf "$build" "$dist"
mkdir -p "$build" "$dist"
build=$(cd "$build" && pwd)
dist=$(cd "$dist" && pwd)
stage=$build/stage

# Configures, builds and installs one platform's program and manual page
# into $stage/NAME, stripped. The maps keep both folders out of the binary.
# $2 adds to the compiler's flags.
build_one() {
  local name=$1 flags=$2
  shift 2
  echo "== release: $name"
  cmake -S "$source_dir" -B "$build/$name" -DCMAKE_BUILD_TYPE=Release -DFIGURENET_TESTS=OFF -DFIGURENET_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="-ffile-prefix-map=$source_dir=. -ffile-prefix-map=$build=. $flags" "$@" >/dev/null
  cmake --build "$build/$name" -j "$jobs" >/dev/null
  cmake --install "$build/$name" --prefix "$stage/$name" --strip >/dev/null
}

# The user's README for Linux or Windows ($1): what the program does and how
# to use it, then what holds on that system alone.
user_readme() {
  cat docs/user-readme.txt
  printf '\n\n'
  cat "docs/user-readme-$1.txt"
}

# Every file and folder below $1 gets the commit's time and fixed modes.
settle() {
  find "$1" -type d -exec chmod 0755 {} +
  find "$1" -type f -exec chmod 0644 {} +
  find "$1" -type f -path '*/bin/*' -exec chmod 0755 {} +
  find "$1" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
}

# A .tar.gz of the folder $2 in $1, as root, in name order, with no time in gzip's header.
tarball() {
  tar --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$SOURCE_DATE_EPOCH" --format=gnu \
    -C "$1" -cf - "$2" | gzip -9n
}

linux_tarball() {
  local arch=$1
  local folder=$build/tar-$arch/figurenet-$version
  mkdir -p "$folder"
  cp -R "$stage/$arch/." "$folder/"
  user_readme linux >"$folder/README"
  cp LICENSE "$folder/LICENSE"
  settle "$build/tar-$arch"
  tarball "$build/tar-$arch" "figurenet-$version" >"$dist/figurenet-$version-linux-$arch.tar.gz"
}

# The Linux programs get the hardening of Debian's own packages: checked
# buffer and string calls, stack guards, and relocations read-only once
# loaded (position-independent code is the compiler's default there). None
# of it touches an operation on a double, so the bits stay the same.
hardening="-D_FORTIFY_SOURCE=2 -fstack-protector-strong"
hardening_links=-DCMAKE_EXE_LINKER_FLAGS="-Wl,-z,relro,-z,now"
build_one x86_64 "$hardening" "$hardening_links"
build_one aarch64 "$hardening" "$hardening_links" -DCMAKE_TOOLCHAIN_FILE="$source_dir/toolchains/aarch64-linux-gnu.cmake"
build_one windows "" -DCMAKE_TOOLCHAIN_FILE="$source_dir/toolchains/mingw-w64-x86_64.cmake"
# Without the compiler's version notes, which no program reads.
objcopy --remove-section=.comment "$stage/x86_64/bin/figurenet"
aarch64-linux-gnu-objcopy --remove-section=.comment "$stage/aarch64/bin/figurenet"

linux_tarball x86_64
linux_tarball aarch64

# The Debian package: the x86-64 program, its page, the user's README and a
# changelog, each compressed, the licence as the copyright file, and the
# md5sums of them all; the libraries it needs found by dpkg-shlibdeps.
deb=$build/deb
doc=$deb/usr/share/doc/figurenet
mkdir -p "$deb/DEBIAN" "$deb/usr/bin" "$deb/usr/share/man/man1" "$doc"
cp "$stage/x86_64/bin/figurenet" "$deb/usr/bin/figurenet"
gzip -9n <"$stage/x86_64/share/man/man1/figurenet.1" >"$deb/usr/share/man/man1/figurenet.1.gz"
user_readme linux | gzip -9n >"$doc/README.gz"
# A native package's changelog (its version has no Debian revision), dated
# by the sources' time.
{
  printf 'figurenet (%s) unstable; urgency=medium\n\n  * Release %s.\n\n' "$version" "$version"
  printf ' -- %s  %s\n' "$maintainer" "$(date -u -R -d "@$SOURCE_DATE_EPOCH")"
} | gzip -9n >"$doc/changelog.gz"
{
  printf 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n'
  printf 'Upstream-Name: figurenet\n\nFiles: *\nCopyright: 2026 the figurenet authors\nLicense: Expat\n'
  sed -n '/^Permission/,$p' LICENSE | sed 's/^$/./; s/^/ /'
} >"$doc/copyright"
mkdir -p "$build/shlibdeps/debian"
printf 'Source: figurenet\n\nPackage: figurenet\nArchitecture: amd64\n' >"$build/shlibdeps/debian/control"
depends=$(cd "$build/shlibdeps" && dpkg-shlibdeps -O -e"$deb/usr/bin/figurenet" 2>/dev/null |
  sed -n 's/^shlibs:Depends=//p')
[ -n "$depends" ] || { echo "release.sh: dpkg-shlibdeps found no libraries" >&2; exit 1; }
# Installed-Size as dpkg counts it: each file's KiB, rounded up, and 1 for each folder.
installed_size=$(find "$deb" -path "$deb/DEBIAN" -prune -o -mindepth 1 \( -type f -printf '%s\n' -o -printf '1024\n' \) |
  awk '{ kib += int(($1 + 1023) / 1024) } END { print kib }')
cat >"$deb/DEBIAN/control" <<EOF
Package: figurenet
Version: $version
Architecture: amd64
Maintainer: $maintainer
Installed-Size: $installed_size
Depends: $depends
Section: science
Priority: optional
Description: small neural network to query and train at the console
 figurenet holds one feed-forward neural network (6 inputs, two hidden layers
 of 10 sigmoid units, 2 outputs), answers queries against it at the console,
 trains it on demand by on-line back-propagation over twenty built-in
 patterns, and saves every weight to result.txt when the dialogue ends.
 .
 All arithmetic is IEEE double with the program's own correctly rounded
 exponential, so every build computes the same bits; figurenet --self-test
 shows it.
EOF
(cd "$deb" && find usr -type f | sort | xargs md5sum) >"$deb/DEBIAN/md5sums"
settle "$deb"
dpkg-deb --root-owner-group -Zxz --build "$deb" "$dist/figurenet_${version}_amd64.deb" >/dev/null

# The Windows zip: the program and two texts that Windows' editors show
# with their line ends.
win=$build/zip
mkdir -p "$win"
cp "$stage/windows/bin/figurenet.exe" "$win/figurenet.exe"
user_readme windows | sed 's/$/\r/' >"$win/README.txt"
sed 's/$/\r/' LICENSE >"$win/LICENSE.txt"
settle "$win"
chmod 0755 "$win/figurenet.exe"
(cd "$win" && zip -q -X -9 "$dist/figurenet-$version-windows-x86_64.zip" figurenet.exe README.txt LICENSE.txt)

# The page, built for WebAssembly into one file.
echo "== release: the page"
bash tools/build_web.sh "$build/page" "$build/web" >/dev/null
cp "$build/page/figurenet.html" "$dist/figurenet-$version.html"
touch -d "@$SOURCE_DATE_EPOCH" "$dist/figurenet-$version.html"

(cd "$dist" && sha256sum -- *.tar.gz *.deb *.zip *.html >SHA256SUMS)
echo "== release: $dist"
(cd "$dist" && ls -l)
