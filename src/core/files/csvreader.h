// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/terms/termdata.h"

#include <QByteArray>
#include <QString>
#include <QVector>

// One block of an error-terms CSV file read back: the term's display name and its data.
struct CsvTerm
{
    QString name;
    TermData data;
};

// The terms of a CSV file that this program wrote, or the message that says why the file was
// refused.
struct CsvReadResult
{
    bool ok = false;
    QVector<CsvTerm> terms;
    QString error;
};

// Reads back what the CSV writer wrote. The frequencies and the complex parts come back as
// the very doubles that were written; the magnitude is computed again from them at full
// precision rather than taken from its six-digit column.
namespace CsvReader {

CsvReadResult parse(const QByteArray &text);

// Messages start with the file's name.
CsvReadResult read(const QString &fileName);

} // namespace CsvReader
