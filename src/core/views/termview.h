// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/views/groupdelay.h"
#include "core/views/traceformat.h"

#include <QString>
#include <QVector>

#include <complex>

// How one chart looks at its term: the format, the delay and phase offset taken off the values
// before they are shown, the group-delay aperture and the impedance readouts' reference.
struct ViewSettings
{
    TraceFormat format = TraceFormat::LogMagnitude;
    double electricalDelaySeconds = 0;
    double phaseOffsetDegrees = 0;
    DelayAperture aperture;
    double referenceOhms = 50;
    double velocityFactor = 1;

    bool operator==(const ViewSettings &other) const;
    bool operator!=(const ViewSettings &other) const { return !(*this == other); }
};

// What a curve draws: x and y point by point. For the formats against frequency, x is in MHz
// and y in the format's unit; on the complex plane, x is the real and y the imaginary part.
struct PlotCurve
{
    QVector<double> x;
    QVector<double> y;
};

// Every format's value at one point, for a marker and its tooltip.
struct PointReadout
{
    double frequencyHz = 0;
    std::complex<double> value; // after the delay and phase offset are taken off
    double db = 0;
    double linear = 0;
    double phaseDegrees = 0;
    double unwrappedDegrees = 0;
    double delaySeconds = 0;
    std::complex<double> ohms;

    // The number the format plots against frequency; on the complex plane, the magnitude.
    double scalar(TraceFormat format) const;
};

// One term as a chart shows it: its sweep and complex values with the view's settings. The
// delay and phase offset are taken off once, on construction; the curve and the readouts are
// computed from those values when asked for.
class TermView
{
public:
    TermView() = default;
    // frequencies and values belong together point by point; a pair of different lengths
    // gives a view with no points.
    TermView(const QVector<double> &frequenciesHz, const QVector<std::complex<double>> &values,
             const ViewSettings &settings);

    int size() const { return frequencies.size(); }
    const ViewSettings &settings() const { return viewSettings; }
    const QVector<double> &frequenciesHz() const { return frequencies; }
    const QVector<std::complex<double>> &values() const { return corrected; }

    PlotCurve curve() const;
    PointReadout readout(int index) const;
    // The point whose frequency is nearest, or -1 without points.
    int nearestIndex(double frequencyHz) const;
    // The point with the largest (or smallest) finite value in the view's format; on the
    // complex plane, of the magnitude. -1 when there is none.
    int extremeIndex(bool largest) const;

private:
    QVector<double> frequencies;
    QVector<std::complex<double>> corrected;
    ViewSettings viewSettings;
};

namespace Readouts {

// A value as a marker shows it in a format: "-23.41 dB", "12.5 deg", "1.234 ns", and on the
// Smith chart the impedance "48.2 + j3.1 ohm".
QString valueText(const PointReadout &readout, TraceFormat format);
// A difference of the format's value between two points, with its unit ("1.20 dB").
QString deltaText(double delta, TraceFormat format);
// A frequency in the unit that suits it: "1.234567 GHz", "250 MHz".
QString frequencyText(double hertz);
// Every format's value, one line each, for a tooltip.
QString allFormats(const PointReadout &readout, double referenceOhms);
// What a screen reader says of a chart in a format other than log magnitude: the format's
// name first ("Smith chart: 201 points from 1 to 2000 MHz, reference impedance 50 ohm").
QString chartDescription(const TermView &view);

} // namespace Readouts
