// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/files/saveresult.h"

// What the command line's exit status tells a script, after the sysexits convention. 0 and 1
// are the answer of a command that judges (the calibration passes or not), 3 says that it
// judged nothing; every code from 64 on says that there is no answer.
namespace ExitCode {
enum : int {
    Ok = 0,
    DoesNotPass = 1, // the check found a term that fails, is not measured or is not finite
    NotChecked = 3, // the check had no limit for any point of the sweep
    Usage = 64, // the command line is wrong, or a file it names is refused
    DataError = 65, // a reply did not parse as the numbers it should be
    NoHost = 68, // the host name could not be resolved
    Unavailable = 69, // no connection, refused, or lost during the reading
    CantCreate = 73, // an output file or folder could not be created
    IoError = 74, // an output file could not be written or drawn
    NoAnswer = 75, // a query got no answer in time
    NoCalibration = 78, // the instrument has no active calibration
};

// The code of a save that failed: not even created, or not written.
inline int ofFailedSave(const SaveResult &result)
{
    return result.notCreated ? CantCreate : IoError;
}
} // namespace ExitCode
