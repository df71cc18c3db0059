#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the program and the simulated analyzer, starts the simulator on 127.0.0.1:5025 and
# the program against it. Arguments go to the simulator (see `build/tools/vna-sim/vna-sim --help`).
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" = "--help" ] || [ "${1:-}" = "-h" ]; then
    cat <<'HELP'
Usage: scripts/run.sh [SIMULATOR OPTIONS]

Installs what is missing, builds the program and vna-sim (a simulated analyzer), starts the
simulator on 127.0.0.1:5025 and opens the program's window; closing the window stops both.
The options go to the simulator, for instance --cal F1 --points 1601; its own list:
build/tools/vna-sim/vna-sim --help (once built).

It needs a display. Without one (a server, a container), run it under a virtual X server:
    xvfb-run -a -s "-screen 0 1920x1080x24" scripts/run.sh
HELP
    exit 0
fi

# Told before anything is installed or built, so that nobody waits for a build to learn it.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    cat >&2 <<'MSG'
There is no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set).
Run the program under a virtual X server instead:

    xvfb-run -a -s "-screen 0 1920x1080x24" scripts/run.sh
MSG
    exit 1
fi

scripts/install-deps.sh
scripts/build.sh error-terms vna-sim

rm -f build/vna-sim.log
# The simulator logs every command it receives; it is shown here and kept in build/vna-sim.log.
build/tools/vna-sim/vna-sim --port 5025 "$@" > >(tee build/vna-sim.log) &
simulator=$!
trap 'kill "$simulator" 2>/dev/null || true' EXIT
trap 'exit 130' INT TERM
for _ in $(seq 50); do
    grep -q "listening on" build/vna-sim.log 2>/dev/null && break
    if ! kill -0 "$simulator" 2>/dev/null; then
        echo "The simulated analyzer could not start (is port 5025 in use?)." >&2
        exit 1
    fi
    sleep 0.1
done

build/src/error-terms
