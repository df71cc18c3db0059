// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/views/groupdelay.h"

#include "core/views/phase.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Turns phase against frequency into delay, either as a difference across a window around a point
// or as a straight-line fit over the whole sweep. seconds() and secondsAt() share window() to
// choose the end points and delayOver() to divide; what differs is whether the phase change comes
// from a list unwrapped beforehand or from steps summed inside the window. Both check the order of
// the frequencies before they call window(), whose binary searches need them sorted. A delay that
// cannot be computed is NaN.
constexpr double SpeedOfLight = 299792458.0;
constexpr double NotANumber = std::numeric_limits<double>::quiet_NaN();
// Frequencies that differ by this share of the span lie on the window's edge: the unit
// conversions of a reply leave such a rounding on a point meant to be exactly there.
constexpr double EdgeTolerance = 1e-9;

// Equal neighbours pass, as is_sorted() only rejects a drop; delayOver() deals with a window of
// zero width. The finite check is needed as well, because NaN compares false with everything and
// can slip through the order check.
bool ascending(const QVector<double> &frequenciesHz)
{
    return std::is_sorted(frequenciesHz.cbegin(), frequenciesHz.cend())
        && std::all_of(frequenciesHz.cbegin(), frequenciesHz.cend(),
                       [](double f) { return std::isfinite(f); });
}

double spanOf(const QVector<double> &frequenciesHz)
{
    return frequenciesHz.isEmpty() ? 0 : frequenciesHz.last() - frequenciesHz.first();
}

double delayOver(const QVector<double> &frequenciesHz, GroupDelay::Window window,
                 double phaseChangeDegrees)
{
    const double df = frequenciesHz.at(window.last) - frequenciesHz.at(window.first);
    // Written as !(df > 0) so that a NaN width is refused along with zero and negative ones.
    if (!(df > 0) || !std::isfinite(phaseChangeDegrees))
        return NotANumber;
    // A change of -36 degrees over 1 MHz gives 36 / (360 * 1e6) = 1e-7 s, or 100 ns.
    return -phaseChangeDegrees / (360 * df);
}

} // namespace

double DelayAperture::hertz(double spanHz) const
{
    // One percent of a 2 GHz span is 20 MHz; a value in hertz ignores the span.
    return unit == Unit::Hertz ? value : value / 100 * spanHz;
}

namespace GroupDelay {

Window window(const QVector<double> &frequenciesHz, int index, double apertureHz)
{
    const int count = frequenciesHz.size();
    const double f = frequenciesHz.at(index);
    // With points at 0, 10, 20, 30 and 40 Hz and an aperture of 40 Hz, index 1 gets min(20, 10,
    // 30) = 10, so its window runs from 0 to 20 Hz, points 0 to 2.
    const double half = std::min({ apertureHz / 2, f - frequenciesHz.first(),
                                   frequenciesHz.last() - f });
    const double tolerance = EdgeTolerance * spanOf(frequenciesHz);
    Window found;
    found.first = int(std::lower_bound(frequenciesHz.cbegin(), frequenciesHz.cend(),
                                       f - half - tolerance)
                      - frequenciesHz.cbegin());
    // upper_bound() gives the first point past the edge, so one less is the last point inside.
    found.last = int(std::upper_bound(frequenciesHz.cbegin(), frequenciesHz.cend(),
                                      f + half + tolerance)
                     - frequenciesHz.cbegin())
        - 1;
    if (found.first < found.last && found.first <= index && index <= found.last)
        return found;
    return { std::max(0, index - 1), std::min(count - 1, index + 1) };
}

QVector<double> seconds(const QVector<double> &frequenciesHz, const QVector<double> &unwrapped,
                        const DelayAperture &aperture)
{
    // Filled with NaN first, so that a refused sweep still returns one entry per frequency.
    QVector<double> delays(frequenciesHz.size(), NotANumber);
    if (frequenciesHz.size() != unwrapped.size() || frequenciesHz.size() < 2
        || !ascending(frequenciesHz))
        return delays;
    const double apertureHz = aperture.hertz(spanOf(frequenciesHz));
    for (int i = 0; i < frequenciesHz.size(); ++i) {
        const Window w = window(frequenciesHz, i, apertureHz);
        delays[i] = delayOver(frequenciesHz, w, unwrapped.at(w.last) - unwrapped.at(w.first));
    }
    return delays;
}

double secondsAt(const QVector<double> &frequenciesHz,
                 const QVector<std::complex<double>> &values, const DelayAperture &aperture,
                 int index)
{
    if (frequenciesHz.size() != values.size() || frequenciesHz.size() < 2 || index < 0
        || index >= values.size() || !ascending(frequenciesHz))
        return NotANumber;
    const Window w = window(frequenciesHz, index, aperture.hertz(spanOf(frequenciesHz)));
    // A value without a phase makes its step NaN and with it the sum, which delayOver() passes on
    // as NaN.
    double change = 0;
    double previous = Phase::degrees(values.at(w.first));
    for (int i = w.first + 1; i <= w.last; ++i) {
        const double next = Phase::degrees(values.at(i));
        change += Phase::wrappedStep(previous, next);
        previous = next;
    }
    return delayOver(frequenciesHz, w, change);
}

double fittedSeconds(const QVector<double> &frequenciesHz,
                     const QVector<std::complex<double>> &values)
{
    if (frequenciesHz.size() != values.size())
        return NotANumber;
    const QVector<double> phase = Phase::unwrappedDegrees(values);
    // Sums about the first frequency keep the products small on a sweep far from zero.
    const double origin = frequenciesHz.isEmpty() ? 0 : frequenciesHz.first();
    double n = 0, sf = 0, sp = 0, sff = 0, sfp = 0;
    for (int i = 0; i < phase.size(); ++i) {
        const double f = frequenciesHz.at(i) - origin;
        if (!std::isfinite(phase.at(i)) || !std::isfinite(f))
            continue;
        n += 1;
        sf += f;
        sp += phase.at(i);
        sff += f * f;
        sfp += f * phase.at(i);
    }
    // Zero when all frequencies are equal, where no slope exists. For 0 and 10 Hz with phases 0
    // and -36 degrees it is 2 * 100 - 10 * 10 = 100, the slope is (2 * -360 - 10 * -36) / 100 =
    // -3.6 degrees per Hz and the delay 0.01 s.
    const double spread = n * sff - sf * sf;
    if (n < 2 || !(spread > 0))
        return NotANumber;
    const double slopeDegreesPerHz = (n * sfp - sf * sp) / spread;
    return -slopeDegreesPerHz / 360;
}

double lengthMetres(double seconds, double velocityFactor)
{
    return seconds * SpeedOfLight * velocityFactor;
}

} // namespace GroupDelay
