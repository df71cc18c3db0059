#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs from Debian's packages whatever building, running and testing need and is missing.
set -euo pipefail

packages=(
    cmake g++ make
    qtbase5-dev libqt5charts5-dev libqt5svg5-dev
    libqt5sql5-sqlite libqt5sql5-psql postgresql
    fonts-roboto
    xvfb xauth
    poppler-utils
    python3-scikit-rf
    dpkg-dev file lintian desktop-file-utils appstream
    python3-scikit-rf
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
if [ "$(id -u)" -ne 0 ]; then
    sudo=(sudo)
fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
