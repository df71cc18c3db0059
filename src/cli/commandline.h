// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The program's command line: with no arguments the window, otherwise a subcommand that runs
// without a display.
namespace CommandLine {

// Runs the subcommand that the arguments name and returns the process's exit status.
int run(int argc, char *argv[]);

} // namespace CommandLine
