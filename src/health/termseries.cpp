// SPDX-License-Identifier: GPL-3.0-or-later
#include "health/termseries.h"

#include "data/termdata.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double HzPerMHz = 1e6;
// Scales with the frequency: at 1 GHz it allows 0.001 Hz, enough to absorb the rounding of a
// conversion from megahertz.
constexpr double RelativeTolerance = 1e-12;
} // namespace

TermSeries TermSeries::fromTermData(const QString &name, const TermData &data)
{
    TermSeries series;
    series.name = name;
    // The shorter list decides, so both lists of the series end up equally long and the indexing
    // below stays in range.
    const int points = std::min(data.frequenciesMHz.size(), data.complexValues.size());
    series.frequenciesHz.reserve(points);
    series.values.reserve(points);
    // Hertz as received where the data keeps them; megahertz (as a CSV file holds them) else.
    const bool hertz = data.frequenciesHz.size() >= points;
    for (int i = 0; i < points; ++i) {
        series.frequenciesHz.append(hertz ? data.frequenciesHz.at(i)
                                          : data.frequenciesMHz.at(i) * HzPerMHz);
        series.values.append(
            std::complex<double>(data.complexValues.at(i).x(), data.complexValues.at(i).y()));
    }
    return series;
}

namespace Frequencies {

bool same(double a, double b)
{
    // The plain comparison also covers two equal infinities, whose difference would be NaN. A NaN
    // equals nothing, not even itself.
    return a == b || std::abs(a - b) <= RelativeTolerance * std::max(std::abs(a), std::abs(b));
}

} // namespace Frequencies
