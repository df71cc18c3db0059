#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Configures and builds into build/: the targets given, or everything.
set -euo pipefail
cd "$(dirname "$0")/.."

targets=()
if [ $# -gt 0 ]; then
    targets=(--target "$@")
fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DERRORTERMS_WERROR=ON >/dev/null
cmake --build build --parallel "$(nproc)" "${targets[@]}"
