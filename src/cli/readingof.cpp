// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/readingof.h"

#include "core/instrument/vnainfo.h"

// Converts a finished session into one Reading: the replies become name and value pairs in the row
// order that VnaInfo gives, and each point becomes a std::complex with x as the real and y as the
// imaginary part. It does not look at read.failure, so a caller has to test that first, as
// storeOne() does.
Reading readingOf(const TermsRead &read)
{
    Reading reading;
    reading.identity = read.instrument.identity;
    VnaInfo info;
    info.setValues(read.instrument.replies);
    for (int row = 0; row < info.names().size(); ++row)
        reading.information.append({ info.names().at(row), info.values().value(row) });
    reading.frequenciesHz = read.reading.sweep.frequenciesHz;
    reading.calibrationReply = read.reading.calibrationReply.trimmed();
    reading.calibrationState = read.reading.calibrationState;
    for (const TermReading &term : read.reading.terms) {
        ReadingTerm stored { term.catalogueIndex, term.name, {} };
        stored.values.reserve(term.data.complexValues.size());
        for (const QPointF &value : term.data.complexValues)
            stored.values.append(std::complex<double>(value.x(), value.y()));
        reading.terms.append(stored);
    }
    reading.leftOut = read.reading.leftOut;
    // A reading without a valid time takes the moment of this conversion; both branches give UTC.
    reading.completedAt = read.reading.takenAt.isValid() ? read.reading.takenAt.toUTC()
                                                         : QDateTime::currentDateTimeUtc();
    return reading;
}
