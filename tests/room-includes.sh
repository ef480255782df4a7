#!/bin/bash
# Holds every folder of the tree to the order of its layers: each may include its own headers
# and those of the folders it may use, nothing else of the project. One table, one pass over
# every include. Usage: room-includes.sh SOURCE_ROOT
set -u
root=$1

# A room, the rooms it may use, and after a bar the single headers it may take from others.
rooms='
codec:
rtuline:
protocol: codec
serial: codec rtuline
detect: serial protocol codec rtuline
ui: detect serial protocol codec rtuline
app: ui detect serial protocol codec rtuline
sim: codec rtuline | protocol/GuardCodes.h
ctl/text:
ctl/line: ctl/text protocol rtuline codec
ctl/bus: ctl/line ctl/text protocol rtuline codec
ctl/module: ctl/line ctl/text protocol rtuline codec
ctl/files: ctl/module ctl/line ctl/text protocol rtuline codec
ctl/cli: ctl/module ctl/line ctl/text protocol rtuline codec serial
ctl/commission: ctl/cli ctl/files ctl/module ctl/line ctl/text protocol rtuline codec
ctl/commands: ctl/commission ctl/cli ctl/files ctl/module ctl/bus ctl/line ctl/text protocol rtuline codec serial
ctl: ctl/commands ctl/cli ctl/text
'

cd "$root" || exit 2
folders=$(awk -F: 'NF { print $1 }' <<<"$rooms" | grep -v / | tr '\n' ' ')
# shellcheck disable=SC2086 # the folders are words of the table above
find $folders -type f \( -name '*.h' -o -name '*.cpp' \) -exec grep -Hn '^#include "' {} + 2>/dev/null |
    awk -v table="$rooms" '
        # The room a path in the tree belongs to: a room of ctl/ by its folder, ctl itself for
        # a file directly in it, else the top folder.
        function room_of(path,    parts, n) {
            n = split(path, parts, "/")
            if (parts[1] == "ctl")
                return n > 2 ? "ctl/" parts[2] : "ctl"
            return n > 1 ? parts[1] : ""
        }
        BEGIN {
            n = split(table, lines, "\n")
            for (i = 1; i <= n; ++i) {
                if (lines[i] == "")
                    continue
                split(lines[i], halves, "|")
                room = substr(halves[1], 1, index(halves[1], ":") - 1)
                uses = substr(halves[1], index(halves[1], ":") + 1)
                m = split(uses, list, " ")
                for (j = 1; j <= m; ++j)
                    may[room, list[j]] = 1
                m = split(halves[2], list, " ")
                for (j = 1; j <= m; ++j)
                    single[room, list[j]] = 1
            }
        }
        {
            file = $0; sub(/:.*/, "", file)
            line = $0; sub(/^[^:]*:/, "", line); sub(/:.*/, "", line)
            target = $0; sub(/^[^"]*"/, "", target); sub(/".*/, "", target)
            used = room_of(target)
            if (used == "")
                next  # a generated file beside its source
            own = room_of(file)
            if (used == own || may[own, used] || single[own, target])
                next
            printf "%s:%s: the %s room may not include %s\n", file, line, own, target
            bad = 1
        }
        END { exit bad }'
