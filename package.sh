#!/usr/bin/env bash
# Makes the Debian package snipcard_VERSION_amd64.deb and checks it with lintian.
#   ./package.sh [--no-lintian]
# Builds the program alone, optimised and hardened, in build/package (installed under /usr),
# runs cpack -G DEB there and then lintian --pedantic, which must report no error and no
# warning. The package's path is printed last.
set -euo pipefail
cd "$(dirname "$0")"
root=$PWD
run_lintian=1
case ${1:-} in
  --no-lintian) run_lintian=0 ;;
  "") ;;
  *) echo "usage: $0 [--no-lintian]" >&2; exit 2 ;;
esac

build=build/package
# Debian's hardening: fortified libc calls, a stack protector, and relocations resolved at
# start and then read-only. The paths in the program name the source tree as ".".
hardening="-D_FORTIFY_SOURCE=2 -fstack-protector-strong -fstack-clash-protection \
-fcf-protection -ffile-prefix-map=$root=."
# The package installs only the program's own files; the benchmarks and tests stay out, and
# cpack builds nothing more than they need.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DSNIPCARD_TESTS=OFF -DSNIPCARD_SANITIZE=OFF -DSNIPCARD_FUZZ=OFF \
  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON \
  -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS="$hardening" \
  -DCMAKE_EXE_LINKER_FLAGS="-Wl,-z,relro -Wl,-z,now" >/dev/null
cmake --build "$build" --target snipcard -j "$(nproc)"
# A package from a previous run would be reported as this one's.
rm -f "$build"/snipcard_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
package=$(ls "$build"/snipcard_*_*.deb)

if [ $run_lintian -eq 1 ]; then
  command -v lintian >/dev/null || { echo "lintian is missing (install the package lintian)" >&2; exit 1; }
  # Every tag down to the pedantic ones is shown; an error or a warning fails the package.
  lintian --pedantic --display-info --fail-on error,warning "$package" >&2 ||
    { echo "lintian rejects $package" >&2; exit 1; }
fi
echo "$root/$package"
