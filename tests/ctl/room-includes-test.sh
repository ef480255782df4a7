#!/bin/bash
# The rooms' includes follow their order, and the check itself notices a room that reaches up.
set -u
here=$(dirname "$0")
root=$1

bash "$here/room-includes.sh" "$root" || { echo "FAIL: a room includes one it may not use"; exit 1; }

tree=$(mktemp -d); trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/ctl/module" "$tree/ctl/line"
echo '#include "ctl/files/Records.h"' >"$tree/ctl/module/Reaching.cpp"
echo '#include "ctl/line/Fine.h"' >"$tree/ctl/line/Fine.cpp"
if out=$(bash "$here/room-includes.sh" "$tree"); then
    echo "FAIL: module including files went unnoticed"; exit 1
fi
[ "$out" = "ctl/module/Reaching.cpp:1: the module room may not include ctl/files/Records.h" ] \
    || { echo "FAIL: unexpected findings: $out"; exit 1; }
echo "rooms keep their order"
