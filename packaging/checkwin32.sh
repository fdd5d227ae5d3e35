#!/bin/bash
# Runs the program of the release zip, the 32-bit addsound.exe, under 32-bit
# Wine, and a 64-bit build of the same sources under 64-bit Wine, on the same
# cases, each in a fresh scratch folder, and compares what they print and the
# sounds.json and sounds.backup they leave, byte for byte; each run is also
# checked against what its case must do. The cases (packaging/win32cases.py):
# the sample session, bell then a second name; two lists of about 17 MiB,
# one with LF and one with CR LF line ends, that put strings, escapes,
# backslash runs and braces at every offset around the 64-byte blocks and
# the 256 KiB pieces in which the program scans the list, with keys in
# capital letters and a key that stands three times, and names typed that
# include one already in the list; and a twin of the LF list, one backslash
# longer at a read edge, which must be refused.
#
# Where the kernel runs 32-bit programs, /usr/lib/wine/wine runs the exe
# itself, in a win32 prefix and also, as on 64-bit Windows, in the win64
# prefix of the 64-bit build. Where it does not ("Exec format error"), the
# whole check runs again under "packaging/qemu32.sh run" (as root), so that
# 32-bit programs go through qemu-user (in a binfmt_misc instance of the
# check's own where the kernel allows, else for the whole machine while the
# check runs), and the exe runs in the win64 prefix alone:
# in a win32 prefix every process of Wine's own (wineboot, services, ...)
# would cost a minute of CPU time too, and Wine's own five-minute waits for
# its boot would run out. That route takes some 5 to 7 minutes on two cores;
# the native one well under a minute.
#
#   packaging/checkwin32.sh            the route this machine allows
#   packaging/checkwin32.sh --qemu     through qemu-user even where the kernel
#                                      could run 32-bit programs (as root)
#
# Run after ./release.sh. Needs unzip, python3, cmake, Debian's
# g++-mingw-w64-x86-64, wine64 and wine32:i386, and for the qemu route
# qemu-user-static. Exit status: 0 passed; 1 failed; 77 with a line
# "SKIPPED: reason" where 32-bit Wine cannot run here at all.
set -euo pipefail
cd "$(dirname "$0")/.."

route=auto
case "${1:-}" in
"") ;;
--qemu) route=qemu ;;
--registered) route=registered ;; # from qemu32.sh run: 32-bit goes through qemu
*) echo "usage: $0 [--qemu]"; exit 2 ;;
esac

wine32=/usr/lib/wine/wine
wine64=/usr/lib/wine/wine64
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
version=$(sed -n 's/^project(addsound VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
zip=dist/addsound-$version-win32.zip
build64=build-release-win64

fail() { echo "FAILED: $*"; exit 1; }
note() { printf '[%4ds] %s\n' "$SECONDS" "$*"; }

[ -f "$zip" ] || fail "no $zip: run ./release.sh first"
for tool in unzip python3 cmake x86_64-w64-mingw32-g++; do
    command -v "$tool" >/dev/null || fail "$tool is not installed"
done
[ -x "$wine64" ] || fail "64-bit Wine is not installed ($wine64, Debian package wine64)"
[ -x "$wine32" ] || fail "32-bit Wine is not installed ($wine32, Debian package wine32:i386)"

if [ "$route" = auto ]; then
    if "$wine32" --version >/dev/null 2>&1; then
        route=native
    else
        route=qemu
        note "32-bit Wine cannot start here ($("$wine32" --version 2>&1 | tail -1 || true)):" \
             "32-bit programs go through qemu-user"
    fi
fi
if [ "$route" = qemu ]; then
    # The whole check once more, with qemu-user registered for it; its
    # SKIPPED line, if any, says why it cannot be.
    exec packaging/qemu32.sh run packaging/checkwin32.sh --registered
fi
if [ "$route" = registered ]; then
    route=qemu
    "$wine32" --version >/dev/null 2>&1 \
        || fail "32-bit Wine does not start through qemu-user: $("$wine32" --version 2>&1 | tail -1)"
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/checkwin32.XXXXXX")
prefixes=()
# Stops every process of the Wine prefixes made here.
stopall() {
    local prefix
    for prefix in "${prefixes[@]}"; do
        WINEPREFIX=$prefix "$wineserver" -k >/dev/null 2>&1 || true
    done
    prefixes=()
}
trap 'stopall; rm -rf "$scratch"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP
# Limits against a hang, far above what a run takes (no timing is judged).
if [ "$route" = qemu ]; then
    prefixlimit=1800 caselimit=1200
else
    prefixlimit=300 caselimit=300
fi

note "the cases"
python3 packaging/win32cases.py make "$scratch/cases" > "$scratch/cases.log" \
    || { cat "$scratch/cases.log"; fail "the cases could not be made"; }
sed 's/^/  /' "$scratch/cases.log"
cases=$(cd "$scratch/cases" && find . -mindepth 1 -maxdepth 1 -type d -printf '%f\n' | sort)

unzip -q "$zip" "addsound-$version-win32/addsound.exe" -d "$scratch/zip" \
    || fail "$zip holds no addsound-$version-win32/addsound.exe"
exe32=$scratch/zip/addsound-$version-win32/addsound.exe

note "a 64-bit build of the same sources in $build64"
{ cmake -S . -B "$build64" -DCMAKE_BUILD_TYPE=Release -DADDSOUND_TESTS=OFF \
        -DCMAKE_TOOLCHAIN_FILE=cmake/x86_64-w64-mingw32.cmake \
  && cmake --build "$build64" -j"$(nproc)"; } > "$scratch/build64.log" 2>&1 \
    || { tail -30 "$scratch/build64.log"; fail "the 64-bit build failed"; }
exe64=$PWD/$build64/addsound.exe

export WINEDEBUG=-all
# No Mono or Gecko to offer, no menu entries to make.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY WINEARCH WINEPREFIX WINESERVER WINELOADER

# makeprefix PREFIX ARCH LOADER: makes a fresh Wine prefix and waits until
# every process that made it has ended; then starts a server that stays, and
# boots the prefix in it once, so that no case waits for a boot.
makeprefix() {
    local status=0
    prefixes+=("$1")
    WINEPREFIX=$1 WINEARCH=$2 timeout -k 10 "$prefixlimit" "$3" wineboot --init \
        > "$1.log" 2>&1 || status=$?
    WINEPREFIX=$1 timeout -k 10 "$prefixlimit" "$wineserver" -w || status=$?
    if [ "$status" -ne 0 ]; then
        tail -20 "$1.log"
        fail "wineboot --init could not make a $2 prefix (status $status)"
    fi
    WINEPREFIX=$1 "$wineserver" -p
    WINEPREFIX=$1 timeout -k 10 "$prefixlimit" "$3" wineboot >> "$1.log" 2>&1 \
        || { tail -20 "$1.log"; fail "Wine could not boot the $2 prefix"; }
}

# startcases RUN LOADER EXE PREFIX: starts every case, all at once, each in
# a fresh folder RUN/CASE with a copy of its list and its names as input,
# beside RUN/CASE.out, .err and .status; the caller waits for them.
startcases() {
    local case
    mkdir -p "$1"
    for case in $cases; do
        mkdir "$1/$case"
        cp "$scratch/cases/$case/sounds.json" "$1/$case/"
        (
            status=0
            cd "$1/$case"
            WINEPREFIX=$4 timeout -k 10 "$caselimit" "$2" "$3" \
                < "$scratch/cases/$case/input" > "../$case.out" 2> "../$case.err" \
                || status=$?
            echo "$status" > "../$case.status"
        ) &
    done
}

prefix64=$scratch/prefix-win64
note "a win64 prefix ($route route for its 32-bit part)"
makeprefix "$prefix64" win64 "$wine64"
note "the cases: the 64-bit build, and the 32-bit program in the win64 prefix"
startcases "$scratch/run-win64" "$wine64" "$exe64" "$prefix64"
startcases "$scratch/run-wow64" "$wine32" "$exe32" "$prefix64"
wait
if [ "$route" = native ]; then
    prefix32=$scratch/prefix-win32
    note "a win32 prefix"
    makeprefix "$prefix32" win32 "$wine32"
    note "the cases: the 32-bit program in the win32 prefix"
    startcases "$scratch/run-win32" "$wine32" "$exe32" "$prefix32"
    wait
fi
stopall
note "all runs ended; comparing"

status=0
if [ "$route" = native ]; then
    echo "32-bit program in a win32 prefix against the 64-bit build:"
    python3 packaging/win32cases.py check "$scratch/cases" "$scratch/run-win32" \
        "$scratch/run-win64" | sed 's/^/  /' || status=1
fi
echo "32-bit program in the win64 prefix against the 64-bit build:"
python3 packaging/win32cases.py check "$scratch/cases" "$scratch/run-wow64" \
    "$scratch/run-win64" | sed 's/^/  /' || status=1
[ "$status" -eq 0 ] || fail "the 32-bit and the 64-bit program differ, or a case went wrong (above)"
note "passed: the $route route"
