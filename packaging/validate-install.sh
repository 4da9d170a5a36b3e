#!/bin/bash
# Checks an installed Snipcard tree.
#
#   packaging/validate-install.sh PREFIX
#
# PREFIX is the tree `cmake --install` wrote (for a DESTDIR install, pass
# "$DESTDIR$prefix"). Checks the program, the
# launcher (and runs it once with --version in a throwaway data folder), the
# manual page (man --warnings, no message allowed), the copyright and changelog, the
# icons, the desktop entry (desktop-file-validate, no message allowed) and the AppStream
# metadata (appstreamcli validate --no-net, no error or warning).
# Exits non-zero on any failure. The install directories can be overridden
# with BINDIR, LIBEXECDIR and DATADIR (defaults bin, libexec, share).

set -u

app_id=io.github.snipcard.Snipcard
icon_sizes="16 32 48 64 128 256"

if [ $# -ne 1 ] || [ -z "$1" ]; then
    echo "usage: $0 PREFIX" >&2
    exit 2
fi
if [ ! -d "$1" ]; then
    echo "validate-install: FAIL: install prefix '$1' is not a directory" >&2
    exit 1
fi
prefix=$(cd -- "$1" && pwd -P)
bindir=$prefix/${BINDIR:-bin}
libexecdir=$prefix/${LIBEXECDIR:-libexec}
datadir=$prefix/${DATADIR:-share}

failures=0
fail() { echo "validate-install: FAIL: $*" >&2; failures=$((failures + 1)); }
pass() { echo "validate-install: ok:   $*"; }

need_tool() {
    command -v "$1" >/dev/null 2>&1 ||
        { fail "$1 not found (install the Debian package $2)"; return 1; }
}

# PNG width and height from the IHDR chunk, as "W H".
png_size() {
    od -An -tu1 -j16 -N8 -- "$1" 2>/dev/null |
        awk '{ printf "%d %d", ($1*16777216)+($2*65536)+($3*256)+$4,
                                ($5*16777216)+($6*65536)+($7*256)+$8 }'
}

# --- the program -------------------------------------------------------------
binary=$libexecdir/snipcard/snipcard
for program in "$binary" "$libexecdir/snipcard/snipcard-window"; do
    if [ -f "$program" ] && [ -x "$program" ]; then
        pass "program $program"
    else
        fail "program $program is missing or not executable"
    fi
done

# --- the launcher ------------------------------------------------------------
launcher=$bindir/snipcard
launcher_ok=0
if [ ! -f "$launcher" ] || [ ! -x "$launcher" ]; then
    fail "launcher $launcher is missing or not executable"
elif ! sh -n "$launcher"; then
    fail "launcher $launcher is not a valid sh script"
elif grep -q '@SNIPCARD_BINARY_FROM_BINDIR@' "$launcher"; then
    fail "launcher $launcher still holds the placeholder @SNIPCARD_BINARY_FROM_BINDIR@"
else
    # shellcheck disable=SC2016  # the pattern matches the launcher's literal "$here"
    relative=$(sed -n 's/^exec "\$here\/\([^"]*\)" "\$@"$/\1/p' "$launcher")
    if [ -z "$relative" ]; then
        fail "launcher $launcher has no line exec \"\$here/PROGRAM\" \"\$@\""
    elif [ ! -e "$bindir/$relative" ] || [ ! -e "$binary" ] ||
         [ "$(realpath -e -- "$bindir/$relative")" != "$(realpath -e -- "$binary")" ]; then
        fail "launcher $launcher runs $bindir/$relative, not the installed $binary"
    else
        pass "launcher $launcher runs $relative"
        launcher_ok=1
    fi
    if [ $launcher_ok -eq 1 ]; then
        # One real run: the launcher passes the arguments on, and a run that only
        # prints creates nothing, not even under a home it cannot write.
        scratch=$(mktemp -d)
        mkdir -m 500 "$scratch/home"
        out=$(HOME=$scratch/home XDG_DATA_HOME='' QT_QPA_PLATFORM=offscreen \
              timeout 20 "$launcher" --version 2>&1)
        rc=$?
        if [ $rc -ne 0 ]; then
            fail "'$launcher --version' exited with $rc: $out"
        elif ! printf '%s\n' "$out" | grep -q '1\.2\.0\.0'; then
            fail "'$launcher --version' printed no version 1.2.0.0: $out"
        elif [ -n "$(ls -A "$scratch/home")" ]; then
            fail "'$launcher --version' created $(ls -A "$scratch/home")"
        else
            pass "launcher run: $out"
        fi
        rm -rf -- "$scratch"
    fi
fi

# --- the manual page and the documents -------------------------------------
manpage=$datadir/man/man1/snipcard.1.gz
if [ ! -s "$manpage" ] || ! gzip -t -- "$manpage" 2>/dev/null; then
    fail "manual page $manpage is missing or not gzip-compressed"
elif need_tool man man-db; then
    # Warnings of groff and of man's own checks, such as a line too long to set.
    out=$(MANWIDTH=80 man --warnings -l -- "$manpage" 2>&1 >/dev/null)
    if [ -n "$out" ]; then
        fail "man --warnings $manpage:"$'\n'"$out"
    else
        pass "manual page $manpage reads without a warning"
    fi
fi
for doc in copyright changelog.gz; do
    if [ -s "$datadir/doc/snipcard/$doc" ]; then
        pass "document $datadir/doc/snipcard/$doc"
    else
        fail "document $datadir/doc/snipcard/$doc is missing"
    fi
done

# --- the icons ---------------------------------------------------------------
svg=$datadir/icons/hicolor/scalable/apps/snipcard.svg
if [ -s "$svg" ] && grep -q '<svg' "$svg"; then
    pass "icon $svg"
else
    fail "icon $svg is missing or not an SVG image"
fi
for n in $icon_sizes; do
    png=$datadir/icons/hicolor/${n}x${n}/apps/snipcard.png
    if [ ! -s "$png" ]; then
        fail "icon $png is missing"
    elif [ "$(png_size "$png")" != "$n $n" ]; then
        fail "icon $png is not a ${n}x${n} PNG image (got '$(png_size "$png")')"
    else
        pass "icon $png"
    fi
done

# --- the desktop entry -------------------------------------------------------
desktop=$datadir/applications/$app_id.desktop
if [ ! -f "$desktop" ]; then
    fail "desktop entry $desktop is missing"
elif need_tool desktop-file-validate desktop-file-utils; then
    # desktop-file-validate exits 0 on warnings and hints: allow no output.
    out=$(desktop-file-validate "$desktop" 2>&1)
    rc=$?
    if [ $rc -ne 0 ] || [ -n "$out" ]; then
        fail "desktop-file-validate $desktop (exit $rc):"$'\n'"$out"
    elif ! grep -qx 'Exec=snipcard' "$desktop" ||
         ! grep -qx 'Icon=snipcard' "$desktop"; then
        fail "desktop entry $desktop lacks Exec=snipcard or Icon=snipcard"
    else
        pass "desktop entry $desktop passes desktop-file-validate"
    fi
fi

# --- the AppStream metadata --------------------------------------------------
metainfo=$datadir/metainfo/$app_id.metainfo.xml
if [ ! -f "$metainfo" ]; then
    fail "AppStream metadata $metainfo is missing"
elif need_tool appstreamcli appstream; then
    # Exits non-zero on any error or warning; infos and hints pass.
    if out=$(appstreamcli validate --no-net "$metainfo" 2>&1); then
        pass "AppStream metadata $metainfo passes appstreamcli validate --no-net"
    else
        fail "appstreamcli validate --no-net $metainfo:"$'\n'"$out"
    fi
fi
# One version everywhere: the release the metadata describes is the one the program reports.
if [ -f "$metainfo" ] && [ -x "$prefix/bin/snipcard" ]; then
    released=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$metainfo" | head -1)
    reported=$("$prefix/bin/snipcard" --version | sed -n 's/^Snipcard \([^ ]*\).*/\1/p')
    if [ -n "$released" ] && [ "$released" = "$reported" ]; then
        pass "the metadata's release $released is the program's version"
    else
        fail "the metadata's release [$released] is not the program's version [$reported]"
    fi
fi

if [ $failures -ne 0 ]; then
    echo "validate-install: $failures check(s) failed for $prefix" >&2
    exit 1
fi
echo "validate-install: all checks passed for $prefix"
