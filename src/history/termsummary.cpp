// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/termsummary.h"

#include "history/termblob.h"

#include <algorithm>
#include <cmath>

namespace TermSummaries {

DbStats stats(const QVector<std::complex<double>> &values, int first, int last)
{
    DbStats result;
    double sum = 0;
    int finite = 0;
    for (int i = first; i < last; ++i) {
        const double db = 20 * std::log10(std::abs(values.at(i)));
        if (!std::isfinite(db))
            continue;
        result.minDb = finite == 0 ? db : std::min(result.minDb, db);
        result.maxDb = finite == 0 ? db : std::max(result.maxDb, db);
        sum += db;
        ++finite;
    }
    if (finite > 0)
        result.meanDb = sum / finite;
    return result;
}

int bandOf(double frequencyHz, double startHz, double stopHz, int count)
{
    if (!(stopHz > startHz))
        return 0;
    const int band = int(std::floor((frequencyHz - startHz) / (stopHz - startHz) * count));
    return std::clamp(band, 0, count - 1);
}

TermSummary summarize(int catalogueIndex, const QString &name,
                      const QVector<std::complex<double>> &values,
                      const QVector<double> &frequenciesHz)
{
    TermSummary summary;
    summary.catalogueIndex = catalogueIndex;
    summary.name = name;
    const int points = std::min(values.size(), frequenciesHz.size());
    summary.whole = stats(values, 0, points);
    summary.bands.resize(BandCount);
    if (points == 0)
        return summary;
    const double start = frequenciesHz.first();
    const double stop = frequenciesHz.at(points - 1);
    // The frequencies ascend, so each band is one run of points.
    int first = 0;
    for (int band = 0; band < BandCount; ++band) {
        int last = first;
        while (last < points && bandOf(frequenciesHz.at(last), start, stop, BandCount) == band)
            ++last;
        summary.bands[band] = stats(values, first, last);
        first = last;
    }
    return summary;
}

QByteArray bandsToBlob(const QVector<DbStats> &bands)
{
    QVector<double> numbers;
    numbers.reserve(bands.size() * 3);
    for (const DbStats &band : bands)
        numbers << band.minDb << band.maxDb << band.meanDb;
    return TermBlob::fromDoubles(numbers);
}

QVector<DbStats> bandsFromBlob(const QByteArray &blob)
{
    const QVector<double> numbers = TermBlob::toDoubles(blob).value_or(QVector<double>());
    QVector<DbStats> bands;
    for (int i = 0; i + 2 < numbers.size(); i += 3)
        bands.append({ numbers.at(i), numbers.at(i + 1), numbers.at(i + 2) });
    return bands;
}

} // namespace TermSummaries
