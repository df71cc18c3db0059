// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/health/checksetup.h"
#include "core/health/healthreport.h"

#include <QString>
#include <QTextStream>

// The calibration check as a command runs it, apart from reading the terms: the profile and
// the reference are taken before the instrument is asked anything, the report is written to
// the streams and the file the user asked for, and the exit code says what it found.
namespace CheckCommand {

struct Options
{
    QString profile; // empty or "default": the shipped profile; "none": no limits; else a file
    QString reference; // empty: no reference
    QString json; // empty: no JSON; "-": standard output
};

// What the check needs besides the reading, or why it cannot run.
struct Prepared
{
    bool ok = false;
    QString error;
    CheckSetup setup;
};

Prepared prepare(const Options &options);

// What the instrument said about itself and its calibration, and the terms it gave.
struct Reading
{
    QString identityReply;
    QString calibrationReply;
    QVector<TermSeries> terms;
};

// Checks the reading and writes the summary table (to `err` when the JSON goes to `out`,
// else to `out`) and the JSON. Returns the ExitCode: the code of a JSON file that could not
// be written (a file is replaced only whole), else NotChecked, DoesNotPass or Ok.
int finish(const Prepared &prepared, const Reading &reading, const Options &options,
           QTextStream &out, QTextStream &err);

} // namespace CheckCommand
