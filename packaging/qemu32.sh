#!/bin/bash
# Runs 32-bit x86 Linux programs, Wine's 32-bit loader among them, through
# qemu-user (Debian's qemu-user-static), for machines whose kernel runs no
# 32-bit programs ("Exec format error"). It registers with binfmt_misc an
# interpreter for the i386 ELF magic: a small wrapper that starts
# qemu-i386-static with the whole 4 GiB guest address space reserved
# (QEMU_RESERVED_VA). Without that reservation qemu 7.2 does not honour
# MAP_FIXED_NOREPLACE and Wine stops with "failed to map the shared user
# data: c0000018".
#
#   packaging/qemu32.sh run COMMAND...   runs COMMAND with the interpreter
#                                        registered, and removes it again
#   packaging/qemu32.sh register         registers it for the whole machine
#   packaging/qemu32.sh unregister       removes that (safe to repeat)
#
# A registration comes before the kernel's own loader: while it is there,
# EVERY 32-bit program it reaches goes through qemu, also where the kernel
# could run it itself, and is many times slower. So "run" registers it, where
# the kernel allows (Linux 6.7 and later), in a binfmt_misc instance of
# COMMAND's own, in a user namespace of its own: only COMMAND and what it
# starts see it, and it is gone with them, whatever ends them. Elsewhere it
# registers for the whole machine for as long as COMMAND runs, and removes
# it afterwards, also on failure or a signal; a run killed with SIGKILL
# leaves that registered, and "unregister" removes it.
#
# Needs root. Exit status: 0 done; 77 with a line "SKIPPED: reason" where
# this machine cannot do it (not root, no qemu-i386-static, no binfmt_misc);
# 1 when a step that should work failed; run gives COMMAND's status.
set -euo pipefail

name=addsound-qemu-i386
binfmt=/proc/sys/fs/binfmt_misc
state=/run/addsound-qemu32 # the machine-wide wrapper, and a mark if binfmt_misc was mounted here
# A 32-bit x86 ELF executable or shared object (e_type 2 or 3, e_machine 3).
magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'

skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAILED: $*"; exit 1; }

# Checks that this machine can register the interpreter at all.
prerequisites() {
    [ "$(id -u)" -eq 0 ] || skip "registering an interpreter with binfmt_misc needs root"
    qemu=$(command -v qemu-i386-static) \
        || skip "qemu-i386-static is not installed (Debian package qemu-user-static)"
}

# Writes the wrapper to the path given. A script serves as the interpreter:
# the kernel runs it by its #! line, so every user that runs a 32-bit
# program must be able to read it, and it must stay in place while it is
# registered. Without the P flag it gets the program's full path, then the
# program's arguments; qemu passes that path on as the program's argv[0].
writewrapper() {
    cat > "$1.new" <<EOF
#!/bin/sh
# binfmt_misc interpreter for 32-bit x86 programs, made by addsound's
# packaging/qemu32.sh
QEMU_RESERVED_VA=0xffff0000
export QEMU_RESERVED_VA
exec $qemu "\$@"
EOF
    chmod 755 "$1.new"
    mv -f "$1.new" "$1"
}

# Registers the wrapper at the path given in the binfmt_misc instance
# mounted at $binfmt. F: the kernel opens the interpreter now, so the entry
# works in every mount namespace; the wrapper being a script, its path must
# stay valid too.
enter() {
    [ "$(cat "$binfmt/status" 2>/dev/null)" = enabled ] \
        || skip "binfmt_misc is turned off on this machine ($binfmt/status)"
    [ ! -e "$binfmt/$name" ] || echo -1 > "$binfmt/$name" # left by a killed run
    printf ':%s:M::%s:%s:%s:F' "$name" "$magic" "$mask" "$1" > "$binfmt/register" 2>/dev/null \
        || skip "this machine refuses a new binfmt_misc entry (in a container?)"
    [ "$(head -1 "$binfmt/$name")" = enabled ] || fail "the binfmt_misc entry $name is not enabled"
}

register() {
    prerequisites
    mkdir -p "$state"
    chmod 755 "$state"
    if [ ! -e "$binfmt/register" ]; then
        modprobe binfmt_misc >/dev/null 2>&1 || true
        mount -t binfmt_misc binfmt_misc "$binfmt" >/dev/null 2>&1 \
            || skip "binfmt_misc is not mounted at $binfmt and cannot be mounted here"
        touch "$state/mounted"
    fi
    writewrapper "$state/qemu-i386"
    enter "$state/qemu-i386"
    echo "registered $binfmt/$name for the whole machine:" \
         "32-bit x86 programs now run through qemu-i386-static"
}

unregister() {
    if [ -e "$binfmt/$name" ]; then
        echo -1 > "$binfmt/$name"
        echo "removed $binfmt/$name"
    fi
    rm -f "$state/qemu-i386"
    if [ -e "$state/mounted" ]; then
        # Mounted by register: unmounted again once no entry is left.
        if [ -z "$(find "$binfmt" -mindepth 1 -maxdepth 1 ! -name register ! -name status)" ]; then
            umount "$binfmt" 2>/dev/null || true
        fi
        rm -f "$state/mounted"
    fi
    rmdir "$state" 2>/dev/null || true
}

# Namespaces of their own: a user namespace (root in it is root outside it)
# and a mount namespace, where a fresh binfmt_misc instance can be mounted.
private=(unshare --user --map-root-user --mount --propagation private)

run() {
    prerequisites
    if command -v unshare >/dev/null \
        && "${private[@]}" mount -t binfmt_misc binfmt_misc "$binfmt" 2>/dev/null; then
        local folder status=0
        folder=$(mktemp -d "${TMPDIR:-/tmp}/addsound-qemu32.XXXXXX")
        chmod 755 "$folder"
        trap 'rm -rf "$folder"' EXIT
        writewrapper "$folder/qemu-i386"
        "${private[@]}" "$0" inside "$folder/qemu-i386" "$@" || status=$?
        exit "$status"
    fi
    register
    trap unregister EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM
    trap 'exit 129' HUP
    local status=0
    "$@" || status=$?
    exit "$status"
}

# In the namespaces of run: registers the wrapper at $1 in a binfmt_misc
# instance of their own, then becomes the command.
inside() {
    mount -t binfmt_misc binfmt_misc "$binfmt" || fail "binfmt_misc could not be mounted"
    enter "$1"
    echo "registered $binfmt/$name in a binfmt_misc instance of this command's own:" \
         "its 32-bit x86 programs run through qemu-i386-static"
    shift
    exec "$@"
}

verb=${1:-}
[ $# -eq 0 ] || shift
case "$verb" in
register) register ;;
unregister) unregister ;;
run)
    [ $# -gt 0 ] || { echo "usage: $0 run COMMAND [ARG...]"; exit 2; }
    run "$@" ;;
inside)
    [ $# -gt 1 ] || exit 2
    prerequisites
    inside "$@" ;;
*)
    echo "usage: $0 run COMMAND [ARG...] | register | unregister"
    exit 2 ;;
esac
