// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/files/saveresult.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <functional>

class TermData;

// One block of the CSV file: an acquired term under its display name.
struct CsvBlock
{
    QString name;
    const TermData *data = nullptr;
};

// The error-term data as CSV: per term its name, a header line, one line per point
// (frequency in MHz, magnitude in dB, an empty column, real and imaginary part) and an empty
// line. Frequencies and the complex parts keep every digit the instrument sent; the derived
// magnitude has six significant digits.
namespace CsvWriter {

// The text of one block, or an empty array when the term has no data to write.
QByteArray formatBlock(const CsvBlock &block);

// Writes all blocks to `fileName`. An existing file is replaced only when every block was
// written; without blocks nothing is written. `progress` is told the index of each block written.
SaveResult save(const QString &fileName, const QVector<CsvBlock> &blocks,
                const std::function<void(int)> &progress = {});

} // namespace CsvWriter
