#!/usr/bin/env bash
# socat as a transparent device server in front of the simulator's serial line (each client
# on a fresh opening of the line), and pymodbus's RTU framer over TCP and vk35ctl (when given)
# through it: RTU frames with their CRC in a TCP stream, as read directly on the line.
set -euo pipefail
sim="$1"
ctl="${2:-}"
source "$(dirname "$0")/peer-lib.sh"
need mbpoll
need socat
python=$(pymodbus_python)

start sim "$sim" --quiet "${fixed_inputs[@]}"
pty=$first
rtu=(mbpoll -m rtu -b 9600 -P none -o 3 -a 1 -0 -1)
direct=$("${rtu[@]}" -r 30 -c 4 "$pty"; "${rtu[@]}" -r 400 -c 3 "$pty")
if [ -n "$ctl" ]; then
    map_port 1 "$pty"
    ctl_direct=$(ctl_read COM1)
fi

port=$(free_port)
socat "TCP-LISTEN:$port,bind=127.0.0.1,reuseaddr,fork" "FILE:$pty,raw,echo=0" 2>"$peer_dir/socat.err" &
peer_pids+=($!)
await_listener "$port"

through=$("$python" - "$port" <<'PY'
import sys
from pymodbus.client import ModbusTcpClient
from pymodbus.framer.rtu_framer import ModbusRtuFramer

client = ModbusTcpClient("127.0.0.1", port=int(sys.argv[1]), framer=ModbusRtuFramer, timeout=3)
if not client.connect():
    sys.exit("cannot connect")
for first, count in ((30, 4), (400, 3)):
    reply = client.read_holding_registers(first, count, slave=1)
    if reply.isError():
        sys.exit(f"read of {first}: {reply}")
    for offset, value in enumerate(reply.registers):
        print(f"[{first + offset}]: {value}")
client.close()
PY
)
expect "pymodbus over RTU over TCP through socat" "$through" "$(registers <<<"$direct")"
[ -z "$ctl" ] || expect "vk35ctl through socat" "$(ctl_read "rtuovertcp://127.0.0.1:$port")" "$ctl_direct"
