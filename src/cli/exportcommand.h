// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/instrumentsession.h"

#include <QString>

class QTextStream;

// What `error-terms export` was asked to do.
struct ExportOptions
{
    ConnectionOptions connection;
    QString csvFile;
    QString pdfFile;
    QString touchstoneFolder;
    // The history store: empty for the chosen one; `noStore` keeps the reading out of it.
    QString store;
    bool noStore = false;
};

// Reads the error terms from the instrument and writes the files asked for. Progress and
// failures go to `errors`, the closing summary to `out`; the result is an ExitCode.
int runExport(const ExportOptions &options, QTextStream &out, QTextStream &errors, bool terminal);
