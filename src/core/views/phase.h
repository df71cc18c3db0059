// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QVector>

#include <complex>

// Phase of complex values in degrees, wrapped and unwrapped.
namespace Phase {

// In (-180, 180]; not a number for a value that is not finite.
double degrees(std::complex<double> value);

// The step from one wrapped phase to the next taken the shorter way round, in (-180, 180].
double wrappedStep(double fromDegrees, double toDegrees);

// The phase of each value, continued across every wrap: each step is the shorter way round,
// so a term must turn less than 180 degrees from one point to the next to be unwrapped
// rightly. The first finite value keeps its wrapped phase. A value that is not finite has
// no phase, and the unwrapping goes on from the last value that had one.
QVector<double> unwrappedDegrees(const QVector<std::complex<double>> &values);

} // namespace Phase
