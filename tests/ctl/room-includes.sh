#!/bin/bash
# Holds vk35ctl's rooms to their order: each may include its own headers and those of the
# rooms it may use, nothing else of the project. Usage: room-includes.sh SOURCE_ROOT
set -u
root=$1

declare -A may_use=(
    [text]=""
    [line]="text protocol rtuline codec"
    [bus]="line text protocol rtuline codec"
    [module]="line text protocol rtuline codec"
    [files]="module line text protocol rtuline codec"
    [commands]="files module bus line text protocol rtuline codec serial"
    [top]="commands text"
)

status=0
for room in "${!may_use[@]}"; do
    if [ "$room" = top ]; then folder=$root/ctl; depth=1; else folder=$root/ctl/$room; depth=9; fi
    [ -d "$folder" ] || continue
    allowed=" ${may_use[$room]} "
    while IFS=: read -r file line include; do
        target=$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"$include")
        case $target in
            ctl/*/*) used=${target#ctl/}; used=${used%%/*} ;;
            ctl/*) used=top ;;
            */*) used=${target%%/*} ;;
            *) continue ;;  # a generated file beside its source
        esac
        [ "$used" = "$room" ] && continue
        case $allowed in *" $used "*) continue ;; esac
        echo "${file#"$root"/}:$line: the $room room may not include $target"
        status=1
    done < <(find "$folder" -maxdepth "$depth" -type f \( -name '*.h' -o -name '*.cpp' \) \
                 -exec grep -Hn '^#include "' {} +)
done
exit $status
