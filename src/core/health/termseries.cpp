// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/health/termseries.h"

#include "core/terms/termdata.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double HzPerMHz = 1e6;
constexpr double RelativeTolerance = 1e-12;
} // namespace

TermSeries TermSeries::fromTermData(const QString &name, const TermData &data)
{
    TermSeries series;
    series.name = name;
    const int points = std::min(data.frequenciesMHz.size(), data.complexValues.size());
    // Hertz as received where the data keeps them, shared with the data; megahertz (as a CSV
    // file holds them) else.
    if (data.frequenciesHz.size() == points) {
        series.frequenciesHz = data.frequenciesHz;
    } else if (data.frequenciesHz.size() > points) {
        series.frequenciesHz = data.frequenciesHz.mid(0, points);
    } else {
        series.frequenciesHz.resize(points);
        for (int i = 0; i < points; ++i)
            series.frequenciesHz[i] = data.frequenciesMHz.at(i) * HzPerMHz;
    }
    series.values.resize(points);
    std::complex<double> *values = series.values.data();
    for (int i = 0; i < points; ++i)
        values[i] = { data.complexValues.at(i).x(), data.complexValues.at(i).y() };
    return series;
}

namespace Frequencies {

bool same(double a, double b)
{
    return a == b || std::abs(a - b) <= RelativeTolerance * std::max(std::abs(a), std::abs(b));
}

} // namespace Frequencies
