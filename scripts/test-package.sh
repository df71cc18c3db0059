#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package (scripts/package.sh, into build-package/) and checks it
# (scripts/check-package.sh): its files, the programs run from it, and Debian's validators.
set -euo pipefail
cd "$(dirname "$0")/.."

start=$SECONDS
scripts/package.sh
scripts/check-package.sh
echo "Package build and check: $((SECONDS - start)) s"
