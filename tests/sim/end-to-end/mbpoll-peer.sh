#!/usr/bin/env bash
# An independent Modbus TCP master, mbpoll, against the simulator's gateway: the values it
# reads equal a direct read of a module on a serial line, and a station nobody serves gets the
# gateway's answer.
set -euo pipefail
sim="$1"
source "$(dirname "$0")/peer-lib.sh"
need mbpoll
inputs=(--input CH1=0.5 --input CH2=open --input CH3=over)

start direct "$sim" --quiet "${inputs[@]}"
direct=$(mbpoll -m rtu -b 9600 -P none -o 3 -a 1 -0 -r 30 -c 3 -1 "$first"; mbpoll -m rtu -b 9600 -P none -o 3 -a 1 -0 -r 400 -c 3 -1 "$first")

start gateway "$sim" --tcp 0 --mbap --quiet "${inputs[@]}"
[[ "$first" == tcp://127.0.0.1:* ]] || { echo "no gateway URL: '$first'"; exit 1; }
port=${first##*:}
through=$(mbpoll -m tcp -p "$port" -o 3 -a 1 -0 -r 30 -c 3 -1 127.0.0.1; mbpoll -m tcp -p "$port" -o 3 -a 1 -0 -r 400 -c 3 -1 127.0.0.1)
expect "mbpoll -m tcp read" "$(registers <<<"$through")" "$(registers <<<"$direct")"
expect "the values" "$(registers <<<"$through" | tail -3)" $'[400]: 10000\n[401]: 32752\n[402]: 32767'

if missing=$(mbpoll -m tcp -p "$port" -o 3 -a 9 -0 -r 400 -c 1 -1 127.0.0.1 2>&1); then
    echo "station 9 answered: $missing"; exit 1
fi
grep -q "Target device failed to respond" <<<"$missing" || { echo "station 9: $missing"; exit 1; }
