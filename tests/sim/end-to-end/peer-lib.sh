# Shared by the checks against independent peers: a missing tool skips the check (exit 77),
# and every program started is stopped at the end, the last started first.
skip() { echo "SKIPPED: $*"; exit 77; }
need() { command -v "$1" >/dev/null || skip "$1 is not installed (scripts/setup.sh installs it)"; }

# A Python that has pymodbus: Debian's, whatever python3 comes first on the PATH.
pymodbus_python() {
    local py
    for py in /usr/bin/python3 python3; do
        "$py" -c 'import pymodbus' 2>/dev/null && { echo "$py"; return; }
    done
    skip "pymodbus is not installed (scripts/setup.sh installs python3-pymodbus)"
}

peer_dir=$(mktemp -d)
peer_pids=()
stop_peers() {
    local i
    for ((i = ${#peer_pids[@]} - 1; i >= 0; i--)); do
        kill "${peer_pids[i]}" 2>/dev/null || true
        wait "${peer_pids[i]}" 2>/dev/null || true
    done
    rm -rf "$peer_dir"
}
trap stop_peers EXIT

# start NAME COMMAND...: runs the command in the background and sets $first to the first line
# it prints (the address it serves), waiting up to 10 s for it.
start() {
    local name=$1
    shift
    "$@" >"$peer_dir/$name.out" 2>"$peer_dir/$name.err" &
    peer_pids+=($!)
    for _ in $(seq 100); do
        [ -s "$peer_dir/$name.out" ] && break
        sleep 0.1
    done
    first=$(head -1 "$peer_dir/$name.out")
    [ -n "$first" ] || { echo "$name printed no address:"; cat "$peer_dir/$name.err"; exit 1; }
}

# The registers mbpoll prints, one "[ADDRESS]: VALUE" a line, without the signed reading it
# adds to a value above 32767.
registers() { grep -E '^\[[0-9]+\]' | tr -d '\t' | sed 's/ (-[0-9]*)$//'; }

# expect WHAT ACTUAL EXPECTED
expect() {
    [ "$2" = "$3" ] || { printf '%s:\n%s\nexpected:\n%s\n' "$1" "$2" "$3"; exit 1; }
}

# A TCP port on loopback that nothing listens on now.
free_port() {
    "${python:-python3}" -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# Waits up to 10 s for something to listen on 127.0.0.1:$1, without connecting to it: a
# server of one client at a time would take the probe for its client.
await_listener() {
    local hex
    hex=$(printf '0100007F:%04X' "$1")
    for _ in $(seq 100); do
        # State 0A: listening.
        grep -q " $hex 00000000:0000 0A " /proc/net/tcp && return
        sleep 0.1
    done
    echo "nothing listens on 127.0.0.1:$1"
    exit 1
}

# Every channel at a fixed input, so that two reads of the module give the same values.
fixed_inputs=(--input CH1=0.5 --input CH2=open --input CH3=over --input CH4=0.1 --input CH5=0.2 --input CH6=0.3
              --input CH7=0.4 --input CH8=0.6)

# vk35ctl with a settings folder of its own: ctl_read PORT prints the module's registers as
# JSON. Mapped with map_port N DEVICE.
ctl_read() { XDG_CONFIG_HOME="$peer_dir" "$ctl" read "$1" all --json; }
map_port() {
    mkdir -p "$peer_dir/vk35tool"
    printf '[Ports]\nCOM%d=%s\n' "$1" "$2" >"$peer_dir/vk35tool/vk35tool.conf"
}
