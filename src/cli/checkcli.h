// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/instrumentsession.h"
#include "cli/checkcommand.h"

class QTextStream;

// What `error-terms check` was asked to do.
struct CheckOptions
{
    ConnectionOptions connection;
    CheckCommand::Options check;
    // The history store: empty for the chosen one; `noStore` keeps the reading out of it.
    QString store;
    bool noStore = false;
};

// Takes the profile and the reference, reads the error terms as the export does and checks
// them. Progress and failures go to `errors`; the table and the JSON go where the options
// say. The result is an ExitCode: 0 or 1 the check's answer, 64 and up no answer.
int runCheck(const CheckOptions &options, QTextStream &out, QTextStream &errors, bool terminal);
