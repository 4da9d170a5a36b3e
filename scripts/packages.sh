# shellcheck shell=bash
# Debian packages the project needs, and a function that installs the missing ones.
# Sourced by test.sh, run.sh and package.sh.

SNIPCARD_PACKAGES=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  # A connection of the program's own to the X server, to ask the clipboard's owner.
  libxcb1-dev
  libgtest-dev libbenchmark-dev
  # The fuzz targets: clang with libFuzzer, and a symbolizer for readable stacks.
  clang libclang-rt-14-dev llvm
  # Qt's Wayland platform: without it a start where only Wayland is aborts.
  qt6-wayland
  # The end-to-end tests: an X session, a Wayland compositor with XWayland, their clipboard
  # tools, and controls found through the accessibility bus.
  xvfb xauth openbox xclip xdotool x11-utils imagemagick
  weston xwayland wl-clipboard
  dbus-daemon dbus-bin at-spi2-core python3 python3-pyatspi python3-xlib
  # Another program's text field beside Snipcard's window: GTK, driven from Python.
  python3-gi gir1.2-gtk-3.0
  desktop-file-utils appstream
  # The Debian package: cpack's dependency list (dpkg-shlibdeps), its checker, and what its
  # test starts the installed program and reads its manual page with.
  dpkg-dev file lintian man-db dex
  # The source tree's own checks: its scripts, its layout and clang-tidy's checks (with
  # run-clang-tidy).
  shellcheck clang-format clang-tidy
  fonts-dejavu-core fonts-liberation2
  # Keys sent into the program that was active, as the paste after a summon.
  libxcb-xtest0-dev
  # Unicode without Qt below the windows: normalization, case folding, grapheme clusters.
  libutf8proc-dev
  # A stand-in for the desktop portal on the test's own session bus.
  python3-dbus
  # Two machines sharing one book: a real sync engine, driven through its REST API.
  syncthing curl
  # A connection of the program's own to a wlroots compositor (its toplevel list, a virtual
  # keyboard), and sway to test it under.
  libwayland-dev sway
  # Keys typed into the program under sway by a test, as a user types them.
  wtype
)

# What package.sh needs to build the program and make and check its Debian package.
# shellcheck disable=SC2034  # read by package.sh
SNIPCARD_PACKAGE_PACKAGES=(
  cmake ninja-build g++ pkg-config qt6-base-dev qt6-base-dev-tools libgl-dev libxcb1-dev
  libxcb-xtest0-dev libutf8proc-dev dpkg-dev binutils file lintian
)

# Installs whatever of the named packages (by default SNIPCARD_PACKAGES) is missing, naming
# them first: apt-get update once, and only when something is missing. Works as root and
# through sudo.
install_missing_packages() {
  local missing=()
  local package
  [ $# -gt 0 ] || set -- "${SNIPCARD_PACKAGES[@]}"
  for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$package")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "need root or sudo to install: ${missing[*]}" >&2; return 1; }
    sudo=(sudo)
  fi
  echo "Installing: ${missing[*]}" >&2
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
    "${missing[@]}"
}
