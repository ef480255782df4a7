#!/usr/bin/env bash
# A Modbus TCP gateway that is not ours, built from pymodbus, in front of the simulator's serial
# line, and mbpoll and vk35ctl (when given) through it: reads equal a direct read, a write
# reads back, and the module's refusal and silence come back as a gateway gives them.
set -euo pipefail
sim="$1"
forwarder="$2"
ctl="${3:-}"
source "$(dirname "$0")/peer-lib.sh"
need mbpoll
python=$(pymodbus_python)

start sim "$sim" --quiet "${fixed_inputs[@]}"
pty=$first
rtu=(mbpoll -m rtu -b 9600 -P none -o 3 -a 1 -0 -1)
direct=$("${rtu[@]}" -r 30 -c 4 "$pty"; "${rtu[@]}" -r 400 -c 3 "$pty")
if [ -n "$ctl" ]; then
    map_port 1 "$pty"
    ctl_direct=$(ctl_read COM1)
fi

start forwarder "$python" "$forwarder" --serial "$pty"
[[ "$first" == tcp://127.0.0.1:* ]] || { echo "no gateway URL: '$first'"; exit 1; }
tcp=(mbpoll -m tcp -p "${first##*:}" -o 3 -0 -1)
through=$("${tcp[@]}" -a 1 -r 30 -c 4 127.0.0.1; "${tcp[@]}" -a 1 -r 400 -c 3 127.0.0.1)
expect "mbpoll through the forwarder" "$(registers <<<"$through")" "$(registers <<<"$direct")"
[ -z "$ctl" ] || expect "vk35ctl through the forwarder" "$(ctl_read "$first")" "$ctl_direct"

# CH1's calibration, in tenths.
"${tcp[@]}" -a 1 -r 380 127.0.0.1 25 >/dev/null
expect "the calibration written" "$("${tcp[@]}" -a 1 -r 380 -c 1 127.0.0.1 | registers)" "[380]: 25"

refused=$("${tcp[@]}" -a 1 -r 5000 -c 1 127.0.0.1 2>&1) && { echo "register 5000 was read: $refused"; exit 1; }
grep -q "Illegal data address" <<<"$refused" || { echo "register 5000: $refused"; exit 1; }
silent=$("${tcp[@]}" -a 9 -r 400 -c 1 127.0.0.1 2>&1) && { echo "station 9 answered: $silent"; exit 1; }
grep -q "Target device failed to respond" <<<"$silent" || { echo "station 9: $silent"; exit 1; }
