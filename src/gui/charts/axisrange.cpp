// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/charts/axisrange.h"

#include <cmath>

namespace {
constexpr double FineStepDb = 0.5;
}

QPair<double, double> yAxisRange(double min, double max)
{
    if (max - min > 40)
        return { std::floor(2 * min / 10) * 5, std::ceil(2 * max / 10) * 5 };
    const double lower = std::floor(min / FineStepDb) * FineStepDb;
    const double upper = std::ceil(max / FineStepDb) * FineStepDb;
    // Equal values on a step would give the axis no height and the trace nowhere to be drawn.
    if (lower == upper)
        return { lower - FineStepDb, upper + FineStepDb };
    return { lower, upper };
}
