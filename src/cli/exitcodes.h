// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the command line's exit status tells a script, after the sysexits convention. 1 is
// kept free for a verdict on the terms themselves.
namespace ExitCode {
enum : int {
    Ok = 0,
    Usage = 64, // the command line is wrong
    DataError = 65, // a reply did not parse as the numbers it should be
    NoHost = 68, // the host name could not be resolved
    Unavailable = 69, // no connection, refused, or lost during the reading
    CantCreate = 73, // an output file or folder could not be created
    IoError = 74, // an output file could not be written or drawn
    NoAnswer = 75, // a query got no answer in time
    NoCalibration = 78, // the instrument has no active calibration
};
} // namespace ExitCode
