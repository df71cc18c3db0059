// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

#include <complex>
#include <limits>
#include <optional>

// Lowest, highest and mean magnitude in dB over some points; NaN where no point had a finite
// magnitude.
struct DbStats
{
    double minDb = std::numeric_limits<double>::quiet_NaN();
    double maxDb = std::numeric_limits<double>::quiet_NaN();
    double meanDb = std::numeric_limits<double>::quiet_NaN();
};

// What the store keeps of a term beside its values, computed once when the reading is stored,
// so that listing and drift read these and never decode the terms.
struct TermSummary
{
    int catalogueIndex = -1;
    QString name;
    DbStats whole;
    // The sweep cut into TermSummaries::BandCount bands of equal width.
    QVector<DbStats> bands;
    // The change since the instrument's previous reading (new minus previous), and where.
    double changeDb = std::numeric_limits<double>::quiet_NaN();
    double changeAtHz = std::numeric_limits<double>::quiet_NaN();
    // The verdict of the profile applied to the reading, if any, and the term's worst margin.
    QString verdict;
    double worstMarginDb = std::numeric_limits<double>::quiet_NaN();
};

namespace TermSummaries {

constexpr int BandCount = 10;

// The magnitudes of `values` from point `first` up to but not including `last`.
DbStats stats(const QVector<std::complex<double>> &values, int first, int last);

// The band, 0 to count - 1, of K equal-width bands from `startHz` to `stopHz` that holds
// `frequencyHz`; the stop frequency belongs to the last band, and a sweep of one frequency
// lies in band 0.
int bandOf(double frequencyHz, double startHz, double stopHz, int count);

// The term's statistics over the whole sweep and over each band; `frequenciesHz` ascend.
TermSummary summarize(int catalogueIndex, const QString &name,
                      const QVector<std::complex<double>> &values,
                      const QVector<double> &frequenciesHz);

// The bands as the store keeps them: min, max and mean of each band as little-endian doubles.
QByteArray bandsToBlob(const QVector<DbStats> &bands);
QVector<DbStats> bandsFromBlob(const QByteArray &blob);

} // namespace TermSummaries
