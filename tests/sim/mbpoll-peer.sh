#!/usr/bin/env bash
# An independent Modbus TCP master, mbpoll, against the simulator's gateway: the values it
# reads and the gateway's answer for a station nobody serves.
set -euo pipefail
sim="$1"
command -v mbpoll >/dev/null || { echo "mbpoll is not installed (scripts/setup.sh installs it)"; exit 1; }
out=$(mktemp)
trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; rm -f "$out"' EXIT
"$sim" --tcp 0 --mbap --quiet --input CH1=0.5 --input CH2=open --input CH3=over >"$out" &
pid=$!
for _ in $(seq 50); do [ -s "$out" ] && break; sleep 0.1; done
url=$(head -1 "$out")
port=${url##*:}
[[ "$url" == tcp://127.0.0.1:* ]] || { echo "no gateway URL: '$url'"; exit 1; }

values=$(mbpoll -m tcp -p "$port" -a 1 -0 -r 400 -c 3 -1 127.0.0.1 | grep -E '^\[40[0-2]\]' | tr -d '\t')
expected=$'[400]: 10000\n[401]: 32752\n[402]: 32767'
[ "$values" = "$expected" ] || { echo "mbpoll read: '$values', expected '$expected'"; exit 1; }

if missing=$(mbpoll -m tcp -p "$port" -a 9 -0 -r 400 -c 1 -1 127.0.0.1 2>&1); then
    echo "station 9 answered: $missing"; exit 1
fi
grep -q "Target device failed to respond" <<<"$missing" || { echo "station 9: $missing"; exit 1; }
