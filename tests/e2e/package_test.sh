#!/usr/bin/env bash
# The Debian package as a user meets it: made by package.sh (which runs lintian), installed
# with apt-get, started from its desktop entry in an X session, a pick read back from the
# clipboard, then removed with apt-get, leaving none of its files and every file of the user.
#   package_test.sh
# Runs only as root with apt-get, and only where no snipcard is installed already, since
# it installs and removes the system's own copy; elsewhere it is reported as skipped. With
# SNIPCARD_SCREENSHOT=FILE it saves a picture of the screen with the installed program.
set -u
source "$(dirname "$0")/lib.sh"
root=$(cd "$e2e_dir/../.." && pwd)

[ "$(id -u)" -eq 0 ] || skip "installing a package needs root"
{ command -v apt-get && command -v dpkg-query; } >/dev/null || skip "no apt-get here"
# Someone else's snipcard, or one installed by hand, is left alone.
[ -e /usr/bin/snipcard ] || [ -L /usr/bin/snipcard ] && skip "/usr/bin/snipcard exists already"
installed() { dpkg-query -W -f='${db:Status-Status}' snipcard 2>/dev/null | grep -qx installed; }
installed && skip "the package snipcard is installed already"
command -v dex >/dev/null || { echo "FAIL: dex is missing (package dex)"; exit 1; }
own_session "$@"

work=$(mktemp -d)
log=$work/program.log
# apt waits for a lock another apt holds rather than failing.
apt_get() { DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 -y -q "$@"; }
ours=0
remove_package() { [ "$ours" -eq 0 ] || ! installed || apt_get remove snipcard >/dev/null 2>&1; }
at_exit remove_package
at_exit_remove "$work"
# A stop by a signal removes the package too.
trap 'exit 1' INT TERM HUP

# 1. The package: built and passed by lintian, with no error and no warning.
echo "building the package (build/package) ..."
package=$(nice "$root/package.sh" 2>"$work/package.log" | tail -n 1)
if [ ! -f "$package" ]; then
  cat "$work/package.log"
  fail "package.sh made no package"
  finish
fi
check "lintian has neither errors nor warnings" "$(grep -c '^[EW]: ' "$work/package.log")" 0
grep '^[IPX]: ' "$work/package.log"
# The same commit gives the same bytes: made once more from the same tree, later, the
# package and its symbols are byte for byte the same. (The compiler's part is held by the
# build's flags: no time may get into the program, and its paths are the source tree's.)
symbols=$(dirname "$package")/snipcard-dbgsym_$(dpkg-deb -f "$package" Version)_$(dpkg-deb -f "$package" Architecture).ddeb
check "the symbols are packaged apart" "$([ -f "$symbols" ] && echo yes)" yes
first=$(md5sum <"$package")$(md5sum <"$symbols" 2>/dev/null)
sleep 1.1  # a time stamp of the clock's would differ by then
nice "$root/package.sh" --no-lintian >"$work/again.log" 2>&1 || cat "$work/again.log"
check "a second package of the same commit is the same" \
  "$(md5sum <"$package")$(md5sum <"$symbols" 2>/dev/null)" "$first"
check "file name" "$(basename "$package")" "snipcard_$(sed -n 's/^project(Snipcard VERSION \([^ ]*\).*/\1/p' \
  "$root/CMakeLists.txt")_$(dpkg --print-architecture).deb"
# The names in a field of the control file, one a line, without versions or alternatives.
control_names() { dpkg-deb -f "$package" "$1" | sed 's/([^)]*)//g; s/[, |]\+/\n/g'; }
check "Depends names the Qt widgets library" "$(control_names Depends | grep -cx libqt6widgets6)" 1
check "Depends names the C++ library" "$(control_names Depends | grep -cx libstdc++6)" 1
check "Homepage" "$(dpkg-deb -f "$package" Homepage)" https://github.com/snipcard/snipcard
# Qt's Wayland platform is a plugin no library links: dpkg-shlibdeps does not see it.
check "Recommends names Qt's Wayland platform" "$(control_names Recommends | grep -cx qt6-wayland)" 1

# 2. Installed with apt, it brings its files and the libraries it needs.
ours=1
apt_get install "$package" >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt-get install failed"; finish; }
check "installed" "$(installed && echo yes)" yes
dpkg -L snipcard >"$work/files"
for path in /usr/bin/snipcard /usr/libexec/snipcard/snipcard /usr/libexec/snipcard/snipcard-window \
  /usr/share/man/man1/snipcard.1.gz \
  /usr/share/doc/snipcard/copyright /usr/share/doc/snipcard/changelog.gz \
  /usr/share/applications/io.github.snipcard.Snipcard.desktop \
  /usr/share/metainfo/io.github.snipcard.Snipcard.metainfo.xml \
  /usr/share/icons/hicolor/256x256/apps/snipcard.png; do
  check "the package holds $path" "$(grep -cx "$path" "$work/files")" 1
done
for program in snipcard snipcard-window; do
  check "every library $program links is there" \
    "$(ldd "/usr/libexec/snipcard/$program" | grep -c 'not found')" 0
done
desktop_entry=/usr/share/applications/io.github.snipcard.Snipcard.desktop
check "the desktop entry asks for startup notification" \
  "$(grep -cx 'StartupNotify=true' "$desktop_entry")" 1
build_id=$(readelf -n /usr/libexec/snipcard/snipcard | sed -n 's/.*Build ID: //p')
check "the program names its symbols' file" \
  "$(readelf --string-dump=.gnu_debuglink /usr/libexec/snipcard/snipcard | grep -c "${build_id:2}.debug")" 1
check "the manual page reads without a warning" \
  "$(MANWIDTH=80 man --warnings -l /usr/share/man/man1/snipcard.1.gz 2>&1 >/dev/null)" ""
check "the manual page names every exit status" \
  "$(MANWIDTH=80 man -l /usr/share/man/man1/snipcard.1.gz 2>/dev/null |
     sed -n '/^EXIT STATUS/,/^FILES/p' | grep -cE '^ +[0-4] +[A-Z]')" 5

# 3. Started from its desktop entry by a user with an empty home, it makes the data folder,
#    shows its window, and a pick puts the entry's body on the clipboard.
export HOME=$work/home
mkdir -m 700 "$HOME"
unset XDG_DATA_HOME XDG_CONFIG_HOME
# Options that open no book create nothing.
for option in --help --version; do
  check "snipcard $option" "$(snipcard "$option" >/dev/null 2>&1; echo $?)" 0
done
check "--help and --version create nothing" "$(find "$HOME" -mindepth 1 | wc -l)" 0
start_virtual_display || exit 1
data=$HOME/.local/share/snipcard
(cd "$HOME" && exec dex "$desktop_entry") >>"$log" 2>&1
wait_for 20 snipcard_window || { fail "no window from the desktop entry"; finish "$log"; }
id=$(snipcard_window)
app=$(xdotool getwindowpid "$id")
check "the installed window program runs" "$(readlink "/proc/$app/exe")" \
  /usr/libexec/snipcard/snipcard-window
check "it works in the user's data folder" "$(tr '\0' ' ' <"/proc/$app/cmdline")" \
  "/usr/bin/../libexec/snipcard/snipcard --folder $data "
check "the data folder is the user's alone" "$(stat -c %a "$data")" 700
if [ -n "${SNIPCARD_SCREENSHOT:-}" ]; then
  wait_until_painted 10 "$id"
  import -window root "$SNIPCARD_SCREENSHOT"
fi
pick "$app" a
wait_for 5 clipboard_is b
check "clipboard after a pick" "$(clipboard)" b
# X ends the program the usual way, writing its preferences.
click "$app" "push button" X
wait_for 10 sh -c "! kill -0 $app" || fail "the program did not end on X"
app=
check "files in the data folder" "$(find "$data" -mindepth 1 -printf '%f\n' | sort | tr '\n' ' ')" \
  "scard.prf scard.txt scards.dat "

# 4. Removed with apt, it leaves none of its files; a folder left behind holds someone
#    else's files or belongs to another package. The user's files stay as they were.
user_files() { (cd "$HOME" && find . -printf '%p %y %m %s %T@\n' | sort && find . -type f -exec md5sum {} + | sort); }
before=$(user_files)
apt_get remove snipcard >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt-get remove failed"; }
check "removed" "$(dpkg-query -W -f='${db:Status-Status}' snipcard 2>/dev/null || echo not-installed)" \
  not-installed
left=0
while read -r path; do
  [ -e "$path" ] || [ -L "$path" ] || continue
  if [ -d "$path" ] && [ ! -L "$path" ] &&
     { dpkg-query -S "$path" >/dev/null 2>&1 || [ -n "$(ls -A "$path")" ]; }; then
    continue
  fi
  fail "left behind: $path"
  left=$((left + 1))
done <"$work/files"
check "nothing of the package is left" "$left" 0
check "the user's files after the removal" "$(user_files)" "$before"

finish "$log"
