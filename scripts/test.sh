#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The developer's test command: builds everything with warnings as errors into build/ and runs
# every test headless. The sanitizer pass (scripts/test-sanitizers.sh) and the package check
# (scripts/test-package.sh) are separate commands; .ci/run runs all three, this one first.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
start=$SECONDS
scripts/build.sh
(cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 300 --parallel 2)
echo "Build and tests: $((SECONDS - start)) s"
