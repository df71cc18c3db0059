// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/health/limitprofile.h"
#include "history/historystore.h"

#include <QByteArray>
#include <QDateTime>
#include <QVector>

#include <limits>
#include <optional>

// What a drift follows of a term across its stored calibrations.
enum class DriftStatistic { MaxDb, MeanDbInBand, WorstMargin, ChangeFromFirst };

// One stored calibration of a drift: the reading, when it completed and the statistic's value
// (NaN where the reading has none, such as a worst margin without a profile).
struct DriftPoint
{
    qint64 id = 0;
    QDateTime completedAt;
    double value = std::numeric_limits<double>::quiet_NaN();
};

namespace DriftSeries {

// The statistics in the order a user picks them from, with their names.
const QVector<DriftStatistic> &statistics();
QString name(DriftStatistic statistic);

// The values a summary holds: max dB, mean dB of band `band` (of TermSummaries::BandCount)
// and the worst margin. The change from the first needs the values, see `series`.
QVector<DriftPoint> fromSummaries(const QVector<DriftRow> &rows, DriftStatistic statistic,
                                  int band);

// The drift of term `name` of an instrument, oldest first, without the excluded readings.
// The change from the first decodes every reading's term; the others read summaries only.
QVector<DriftPoint> series(HistoryStore &store, qint64 instrumentId, const QString &name,
                           DriftStatistic statistic, int band, StoreError *error);

// The line a drift chart draws for the statistic, where it has one: 0 dB for the worst margin,
// the upper limit of a profile that has a single limit for the term over the whole sweep for
// the max dB.
std::optional<double> limit(DriftStatistic statistic, const LimitProfile *profile,
                            const QString &termName);

// "id,completed_at,value" lines, times in UTC as ISO 8601, an empty value where there is none.
QByteArray csv(const QVector<DriftPoint> &points);

} // namespace DriftSeries
