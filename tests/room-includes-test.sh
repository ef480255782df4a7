#!/bin/bash
# Every folder's includes follow the order of the layers, and the check itself notices a room
# that reaches up, inside ctl/ (the frame to a command, a module to a file) and outside it,
# and lets a named exception through.
set -u
here=$(dirname "$0")
root=$1

bash "$here/room-includes.sh" "$root" || { echo "FAIL: a room includes one it may not use"; exit 1; }

tree=$(mktemp -d); trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/ctl/cli" "$tree/ctl/module" "$tree/ctl/line" "$tree/protocol" "$tree/sim" "$tree/codec"
echo '#include "ctl/commands/Commands.h"' >"$tree/ctl/cli/Reaching.cpp"
echo '#include "ctl/files/Records.h"' >"$tree/ctl/module/Reaching.cpp"
echo '#include "ctl/line/Fine.h"' >"$tree/ctl/line/Fine.cpp"
echo '#include "serial/Global.h"' >"$tree/protocol/Reaching.h"
echo '#include "protocol/GuardCodes.h"' >"$tree/sim/Allowed.cpp"
echo '#include "protocol/RegisterMap.h"' >"$tree/sim/Reaching.cpp"
echo '#include "codec/Module1.h"' >"$tree/codec/Fine.cpp"
if out=$(bash "$here/room-includes.sh" "$tree"); then
    echo "FAIL: rooms reaching up went unnoticed"; exit 1
fi
expected='ctl/cli/Reaching.cpp:1: the ctl/cli room may not include ctl/commands/Commands.h
ctl/module/Reaching.cpp:1: the ctl/module room may not include ctl/files/Records.h
protocol/Reaching.h:1: the protocol room may not include serial/Global.h
sim/Reaching.cpp:1: the sim room may not include protocol/RegisterMap.h'
[ "$(sort <<<"$out")" = "$expected" ] || { echo "FAIL: unexpected findings: $out"; exit 1; }
echo "rooms keep their order"
