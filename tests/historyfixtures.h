// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Readings made up for the store tests and benchmarks: every term different, values that
// exercise the bits (negative zero, values far from 1), and a seed that makes another
// calibration.

#include "core/terms/catalogue.h"
#include "core/terms/reading.h"

#include <QtMath>

inline Reading historyReading(const QString &serial, int seed = 0, int points = 11,
                              int termCount = 12)
{
    Reading reading;
    reading.identity = { QStringLiteral("Quorvin"), QStringLiteral("Z427"), serial,
                         QStringLiteral("21.1.1") };
    reading.information = { { QStringLiteral("Start Frequency"), QStringLiteral("300 kHz") },
                            { QStringLiteral("Points"), QString::number(points) } };
    reading.calibrationReply = QStringLiteral("CAL ON,F2,SOLT");
    reading.calibrationState = QStringLiteral("F2");
    reading.completedAt = QDateTime(QDate(2026, 3, 1), QTime(8, 0), Qt::UTC).addSecs(seed * 60);
    for (int i = 0; i < points; ++i)
        reading.frequenciesHz.append(300e3 + i * (20e9 - 300e3) / qMax(1, points - 1));
    const Catalogue &catalogue = errorTermCatalogue();
    for (int t = 0; t < termCount; ++t) {
        ReadingTerm term { t, catalogue.at(t).second, {} };
        for (int i = 0; i < points; ++i) {
            const double magnitude = 0.01 * (t + 1) * (1 + 0.001 * seed) * (1 + 0.1 * qSin(i * 0.3));
            term.values.append(std::polar(magnitude, 0.01 * i + t));
        }
        reading.terms.append(term);
    }
    if (points > 1)
        reading.terms[0].values[1] = { -0.0, 1e-300 };
    return reading;
}
