// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/terms/errortermreader.h"
#include "core/instrument/identity.h"
#include "core/files/saveresult.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

// The error terms as Touchstone version 1 one-port files ("# Hz S RI R 50"), one file per
// term, which every RF tool reads. Frequencies in hertz and the real and imaginary parts are
// written with the fewest digits that read back as the same doubles; comment lines say which
// term, which instrument, which calibration and when.
namespace TouchstoneWriter {

// "01-directivity-port-1.s1p": the catalogue position first, so that the files sort in
// catalogue order.
QString fileName(const TermReading &term);

// The text of one term's file; empty when the term has no data that fits its sweep.
QByteArray format(const TermReading &term, const ErrorTermReading &reading,
                  const InstrumentIdentity &identity);

// Writes every term of the reading into `folder`, made when missing. Each file replaces an
// existing one only once every file has been written; `written` gets the paths. `progress`
// is told the index of each term written.
SaveResult save(const QString &folder, const ErrorTermReading &reading,
                const InstrumentIdentity &identity, QStringList *written = nullptr,
                const std::function<void(int)> &progress = {});

} // namespace TouchstoneWriter
