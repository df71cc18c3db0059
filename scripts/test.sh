#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds and checks the Debian package; builds everything and runs every test headless; then
# builds the whole suite again with AddressSanitizer and UndefinedBehaviorSanitizer (in
# build-asan/) and runs it once more.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
# The package first, so that the test summary closes the output.
scripts/package.sh
scripts/check-package.sh
start=$SECONDS
scripts/build.sh
(cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 300 --parallel 2)
echo "Build and tests: $((SECONDS - start)) s"

start=$SECONDS
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DERRORTERMS_WERROR=ON \
    -DERRORTERMS_SANITIZE=ON >/dev/null
cmake --build build-asan --parallel "$(nproc)"
# Full stacks at each allocation, so that the one suppressed leak is matched by its library
# wherever Qt allocated it; any other leak, memory error or undefined behaviour fails the run.
(cd build-asan &&
    QT_QPA_PLATFORM=offscreen \
    ASAN_OPTIONS=fast_unwind_on_malloc=0:detect_stack_use_after_return=0 \
    LSAN_OPTIONS="suppressions=$PWD/../scripts/lsan-suppressions.txt:print_suppressions=0" \
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    ctest --output-on-failure --timeout 600 --parallel 2)
echo "Sanitizer build and tests: $((SECONDS - start)) s"
