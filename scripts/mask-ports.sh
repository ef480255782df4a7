#!/usr/bin/env bash
# Usage: mask-ports.sh COMMAND [ARG...]
# Runs COMMAND where this machine's own serial ports cannot be reached: inside a mount namespace
# of its own, /dev/null is bound over every /dev/ttyS*, /dev/ttyUSB*, /dev/ttyACM* and /dev/ttyAMA*,
# so a program that lists and opens the system's ports (the window does at its start) finds no
# terminal there and puts no byte on a real line. Pseudo-terminals and loopback are untouched.
# Runs nothing when the namespace or a mask cannot be made.
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: $0 COMMAND [ARG...]" >&2; exit 2; }
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(--map-root-user)
mask='for d in /dev/ttyS* /dev/ttyUSB* /dev/ttyACM* /dev/ttyAMA*; do
    [ -e "$d" ] || continue
    mount --bind /dev/null "$d" || { echo "mask-ports.sh: cannot mask $d" >&2; exit 1; }
done
exec "$@"'
# unshare fails, and runs nothing, where no namespace can be made (it needs root or user namespaces).
exec unshare --mount "${as_root[@]}" bash -c "$mask" mask-ports "$@"
