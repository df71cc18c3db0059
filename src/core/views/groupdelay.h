// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QVector>

#include <complex>

// The width over which group delay is taken: in hertz, or as a share of the sweep's span, so
// that a reading and a reference on different sweeps are smoothed alike.
struct DelayAperture
{
    enum class Unit { Hertz, PercentOfSpan };
    Unit unit = Unit::PercentOfSpan;
    double value = 1;

    double hertz(double spanHz) const;
    bool operator==(const DelayAperture &other) const
    {
        return unit == other.unit && value == other.value;
    }
};

// Group delay, tau = -dphi / (360 deg x df), as a centred difference over an aperture on the
// sweep's own frequencies, which need not be evenly spaced but must ascend.
namespace GroupDelay {

// The points a difference at `index` is taken between: the farthest ones within half the
// aperture on either side, the half shrunk at the ends of the sweep so that the window stays
// centred. Where that holds no other point (an aperture narrower than a step, or the first and
// last points) the neighbours are taken, one-sided at the ends.
struct Window
{
    int first = 0;
    int last = 0;
};
Window window(const QVector<double> &frequenciesHz, int index, double apertureHz);

// Seconds at every point from the unwrapped phase in degrees. Points whose window spans no
// frequency or no finite phase, and every point of a sweep that does not ascend, give not a
// number.
QVector<double> seconds(const QVector<double> &frequenciesHz, const QVector<double> &unwrapped,
                        const DelayAperture &aperture);

// The same at one point, from the complex values: the phase is unwrapped across the window
// only, so the cost follows the aperture, not the sweep.
double secondsAt(const QVector<double> &frequenciesHz,
                 const QVector<std::complex<double>> &values, const DelayAperture &aperture,
                 int index);

// The delay of the straight line that fits the unwrapped phase best (least squares): the
// electrical delay that leaves the least phase turning across the sweep. Not a number with
// fewer than two finite points.
double fittedSeconds(const QVector<double> &frequenciesHz,
                     const QVector<std::complex<double>> &values);

// The length a signal travels in `seconds` along a line of the given velocity factor.
double lengthMetres(double seconds, double velocityFactor);

} // namespace GroupDelay
