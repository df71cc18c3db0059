#!/usr/bin/env bash
# Builds and checks the Debian package, then builds everything and runs every test headless.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
# The package first, so that the test summary closes the output.
scripts/package.sh
scripts/check-package.sh
scripts/build.sh
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 300 --parallel 2
