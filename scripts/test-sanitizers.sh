#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the whole suite with AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/
# and runs it; any leak, memory error or undefined behaviour fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
start=$SECONDS
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DERRORTERMS_WERROR=ON \
    -DERRORTERMS_SANITIZE=ON >/dev/null
cmake --build build-asan --parallel "$(nproc)"
# Full stacks at each allocation, so that the one suppressed leak is matched by its library
# wherever Qt allocated it; the sanitized tests run slower, hence the longer time-out.
(cd build-asan &&
    QT_QPA_PLATFORM=offscreen \
    ASAN_OPTIONS=fast_unwind_on_malloc=0:detect_stack_use_after_return=0 \
    LSAN_OPTIONS="suppressions=$PWD/../scripts/lsan-suppressions.txt:print_suppressions=0" \
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    ctest --output-on-failure --timeout 600 --parallel 2)
echo "Sanitizer build and tests: $((SECONDS - start)) s"
