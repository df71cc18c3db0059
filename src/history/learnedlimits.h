// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/health/limitprofile.h"
#include "core/terms/reading.h"

#include <QByteArray>
#include <QString>
#include <QVector>

// A limit profile learned from calibrations that people trust: per term and band of the sweep,
// the worst value seen plus a margin.
namespace LearnedLimits {

struct Options
{
    double marginDb = 1;
    int bands = 10;
    // Where the readings came from, for the profile's name.
    QString provenance;
};

// The limits of readings that share one sweep (the first reading's; others are skipped). The
// sweep is cut into `bands` bands of equal width, edges included in both neighbours as the
// profile reads them; each term gets a highest value (max_db: the highest dB seen plus the
// margin) and, for tracking terms, also a lowest (min_db: the lowest minus the margin).
LimitProfile learn(const QVector<Reading> &readings, const Options &options);

// The profile in the format `check --profile` reads.
QByteArray toJson(const LimitProfile &profile);

} // namespace LearnedLimits
