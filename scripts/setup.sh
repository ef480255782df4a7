#!/usr/bin/env bash
# Installs every Debian package that building, running and testing the tool need.
# Safe to run again: packages already present are left alone.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-serialport-dev libgl-dev
    qt6-l10n-tools qt6-tools-dev
    libcli11-dev libutf8proc-dev
    libgtest-dev libgmock-dev
    locales
    fonts-wqy-zenhei
    xvfb xauth imagemagick x11-utils
    strace jq time
    clang libclang-rt-14-dev
    chromium
    mbpoll python3-pymodbus socat
)

# The tests check that numbers typed with a decimal point read the same under a locale
# whose decimal mark is a comma, that vk35ctl speaks Chinese under a Chinese one, and that it
# writes in a terminal's own character set where that is not UTF-8.
ensure_test_locale() {
    local sudo="" name
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    for name in de_DE zh_CN; do
        locale -a 2>/dev/null | grep -qi "^$name\.utf-\?8\$" && continue
        $sudo localedef -i "$name" -f UTF-8 "$name.UTF-8"
    done
    locale -a 2>/dev/null | grep -qi "^zh_CN\.gb18030\$" || $sudo localedef -i zh_CN -f GB18030 zh_CN.GB18030
}

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
    ensure_test_locale
    exit 0
fi

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq "${missing[@]}"
ensure_test_locale
