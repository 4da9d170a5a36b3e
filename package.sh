#!/usr/bin/env bash
# Makes the Debian package snipcard_VERSION_amd64.deb, with the program's symbols apart in
# snipcard-dbgsym_VERSION_amd64.ddeb, and checks it with lintian.
#   ./package.sh [--no-lintian]
# Installs the Debian packages it needs that are missing (naming them first), builds the
# program alone, optimised, hardened and with symbols, in build/package (installed under
# /usr), runs cpack -G DEB there and then lintian --pedantic, which must report no error and
# no warning. The same commit gives the same bytes. The package's path is printed last.
set -euo pipefail
cd "$(dirname "$0")"
root=$PWD
run_lintian=1
case ${1:-} in
  --no-lintian) run_lintian=0 ;;
  "") ;;
  *) echo "usage: $0 [--no-lintian]" >&2; exit 2 ;;
esac
source scripts/packages.sh
install_missing_packages "${SNIPCARD_PACKAGE_PACKAGES[@]}" >&2
# Without it cpack would make a package that declares no Depends at all.
command -v dpkg-shlibdeps >/dev/null ||
  { echo "dpkg-shlibdeps is missing (install the package dpkg-dev)" >&2; exit 1; }

# Every time in the package, and in the resources compiled into the program, is the time of
# the commit (or of the changelog's last entry in a tree without git).
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
else
  SOURCE_DATE_EPOCH=$(date -d "$(sed -n 's/^ -- .*>  //p' packaging/changelog | head -n 1)" +%s)
fi
export SOURCE_DATE_EPOCH

build=build/package
# Debian's hardening: fortified libc calls, a stack protector, format strings checked, and
# relocations resolved at start and then read-only. The paths in the program name the
# source tree as ".", and no time of the build gets into it.
hardening="-D_FORTIFY_SOURCE=2 -fstack-protector-strong -fstack-clash-protection \
-fcf-protection -Wformat -Werror=format-security -Werror=date-time -ffile-prefix-map=$root=."
# The package installs only the program's own files; the benchmarks and tests stay out, and
# cpack builds nothing more than they need. cmake's messages are shown when it fails.
configure_log=$(mktemp)
trap 'rm -f "$configure_log"' EXIT
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DSNIPCARD_TESTS=OFF -DSNIPCARD_SANITIZE=OFF -DSNIPCARD_FUZZ=OFF \
  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON \
  -DCMAKE_CXX_FLAGS_RELEASE="-O2 -g -DNDEBUG" -DCMAKE_CXX_FLAGS="$hardening" \
  -DCMAKE_EXE_LINKER_FLAGS="-Wl,-z,relro -Wl,-z,now" >"$configure_log" ||
  { cat "$configure_log" >&2; echo "cmake cannot configure $build" >&2; exit 1; }
cmake --build "$build" --target snipcard -j "$(nproc)" >&2
# A package from a previous run would be reported as this one's.
rm -f "$build"/snipcard_*.deb "$build"/snipcard-dbgsym_*.ddeb
(cd "$build" && cpack -G DEB >/dev/null)
package=$(ls "$build"/snipcard_*_*.deb)
symbols=$(ls "$build"/snipcard-dbgsym_*_*.ddeb)
# dpkg-deb packs both once more: it gives every file the time of the commit where cpack
# gives the time of the build, and the symbols' package gets what cpack leaves out (sums of
# its files by their paths in the package, and its documents by way of the program's).
repack=$(mktemp -d)
trap 'rm -f "$configure_log"; rm -rf "$repack"' EXIT
for deb in "$package" "$symbols"; do
  tree=$repack/$(basename "$deb")
  dpkg-deb -R "$deb" "$tree"
  if [ "$deb" = "$symbols" ]; then
    mkdir -p "$tree/usr/share/doc"
    ln -s snipcard "$tree/usr/share/doc/snipcard-dbgsym"
    (cd "$tree" && find usr -type f -print0 | LC_ALL=C sort -z | xargs -0 md5sum) \
      >"$tree/DEBIAN/md5sums"
  fi
  dpkg-deb --root-owner-group --build "$tree" "$deb" >/dev/null
done
[ -n "$(dpkg-deb -f "$package" Depends)" ] ||
  { echo "$package declares no Depends" >&2; exit 1; }

if [ $run_lintian -eq 1 ]; then
  command -v lintian >/dev/null || { echo "lintian is missing (install the package lintian)" >&2; exit 1; }
  # Every tag down to the pedantic ones is shown; an error or a warning fails the package.
  lintian --pedantic --display-info --fail-on error,warning "$package" "$symbols" >&2 ||
    { echo "lintian rejects $package" >&2; exit 1; }
fi
echo "$root/$package"
