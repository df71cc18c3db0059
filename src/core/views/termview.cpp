// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/views/termview.h"

#include "core/views/impedance.h"
#include "core/views/phase.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Prepares one term for a chart and puts its points into words. The constructor takes the delay
// and phase offset off the values, and curve() and readout() derive their numbers from that
// corrected list. nearestIndex() and extremeIndex() pick a point whose index can go to readout(),
// and the Readouts functions turn the result into text. Numbers in these texts are written in the
// C locale, so the decimal point does not change with the user's language.
constexpr double HzPerMHz = 1e6;
constexpr double NanosecondsPerSecond = 1e9;
constexpr double RadiansPerDegree = M_PI / 180;

// A value of 0.1 gives -20 dB. Zero gives minus infinity, which extremeIndex() passes over.
double magnitudeDb(std::complex<double> value)
{
    return 20 * std::log10(std::abs(value));
}

// The values with the delay's phase turned back and the offset taken off: a line of that
// delay and offset shows as a constant zero phase.
QVector<std::complex<double>> withoutDelay(const QVector<double> &frequenciesHz,
                                           const QVector<std::complex<double>> &values,
                                           const ViewSettings &settings)
{
    // With nothing to take off, the values are returned untouched, free of any rounding from a
    // multiplication by 1.
    if (settings.electricalDelaySeconds == 0 && settings.phaseOffsetDegrees == 0)
        return values;
    QVector<std::complex<double>> corrected(values.size());
    const double offset = settings.phaseOffsetDegrees * RadiansPerDegree;
    for (int i = 0; i < values.size(); ++i) {
        // A delay t turns the phase by -360 * f * t degrees, so the opposite turn cancels it: 1 ns
        // at 250 MHz lags by 90 degrees, and turn is pi / 2.
        const double turn = 2 * M_PI * frequenciesHz.at(i) * settings.electricalDelaySeconds;
        // The factor has magnitude 1, so only the angle changes and the magnitude formats show the
        // same curve with or without a delay, apart from rounding.
        corrected[i] = values.at(i) * std::polar(1.0, turn - offset);
    }
    return corrected;
}

// Takes a plain function pointer, so a lambda passed here cannot capture anything.
QVector<double> mapped(const QVector<std::complex<double>> &values,
                       double (*function)(std::complex<double>))
{
    QVector<double> result(values.size());
    std::transform(values.cbegin(), values.cend(), result.begin(), function);
    return result;
}

// Needs at least one value and an index inside the list, which readout() checks before the call.
// It walks from the first point, so the cost of a readout grows with its index.
double unwrappedUpTo(const QVector<std::complex<double>> &values, int index)
{
    double phase = Phase::degrees(values.at(0));
    for (int i = 1; i <= index; ++i)
        phase += Phase::wrappedStep(Phase::degrees(values.at(i - 1)), Phase::degrees(values.at(i)));
    return phase;
}

QString number(double value, int decimals)
{
    return QLocale::c().toString(value, 'f', decimals);
}

} // namespace

bool ViewSettings::operator==(const ViewSettings &other) const
{
    // A field added to the struct has to be added here too, or two settings that differ in it
    // count as equal. The doubles are compared exactly.
    return format == other.format && electricalDelaySeconds == other.electricalDelaySeconds
        && phaseOffsetDegrees == other.phaseOffsetDegrees && aperture == other.aperture
        && referenceOhms == other.referenceOhms && velocityFactor == other.velocityFactor;
}

double PointReadout::scalar(TraceFormat format) const
{
    switch (format) {
    case TraceFormat::LogMagnitude:
        return db;
    case TraceFormat::Phase:
        return phaseDegrees;
    case TraceFormat::UnwrappedPhase:
        return unwrappedDegrees;
    case TraceFormat::GroupDelay:
        // The readout keeps seconds; scaling here makes the number agree with the nanoseconds that
        // curve() plots.
        return delaySeconds * NanosecondsPerSecond;
    case TraceFormat::Real:
        return value.real();
    case TraceFormat::Imaginary:
        return value.imag();
    // These cases are listed instead of a default label, so that a compiler which warns about
    // unhandled enumerators can point out a new format here.
    case TraceFormat::LinearMagnitude:
    case TraceFormat::Polar:
    case TraceFormat::Smith:
        break;
    }
    return linear;
}

TermView::TermView(const QVector<double> &frequenciesHz,
                   const QVector<std::complex<double>> &values, const ViewSettings &settings)
    : viewSettings(settings)
{
    // The settings are already stored at this point, so settings() returns what was passed in even
    // for a view without points. withoutDelay() reads a frequency for each value, so the lengths
    // must be known to match before it runs.
    if (frequenciesHz.size() != values.size())
        return;
    frequencies = frequenciesHz;
    corrected = withoutDelay(frequenciesHz, values, settings);
}

PlotCurve TermView::curve() const
{
    PlotCurve curve;
    const TraceFormat format = viewSettings.format;
    // The plane formats return before the frequency axis is built, as their x is the real part.
    if (TraceFormats::isComplexPlane(format)) {
        curve.x = mapped(corrected, [](std::complex<double> v) { return v.real(); });
        curve.y = mapped(corrected, [](std::complex<double> v) { return v.imag(); });
        return curve;
    }
    curve.x.resize(frequencies.size());
    std::transform(frequencies.cbegin(), frequencies.cend(), curve.x.begin(),
                   [](double hertz) { return hertz / HzPerMHz; });
    switch (format) {
    case TraceFormat::LinearMagnitude:
        curve.y = mapped(corrected, [](std::complex<double> v) { return std::abs(v); });
        break;
    case TraceFormat::Phase:
        curve.y = mapped(corrected, Phase::degrees);
        break;
    case TraceFormat::UnwrappedPhase:
        curve.y = Phase::unwrappedDegrees(corrected);
        break;
    case TraceFormat::GroupDelay:
        // The phase must be unwrapped first: a wrap between the ends of a 1 MHz window would
        // otherwise count as about 360 degrees, a false delay of some 1000 ns.
        curve.y = GroupDelay::seconds(frequencies, Phase::unwrappedDegrees(corrected),
                                      viewSettings.aperture);
        for (double &delay : curve.y)
            delay *= NanosecondsPerSecond;
        break;
    case TraceFormat::Real:
        curve.y = mapped(corrected, [](std::complex<double> v) { return v.real(); });
        break;
    case TraceFormat::Imaginary:
        curve.y = mapped(corrected, [](std::complex<double> v) { return v.imag(); });
        break;
    // Log magnitude comes here, as would a new format without a case of its own.
    default:
        curve.y = mapped(corrected, magnitudeDb);
        break;
    }
    return curve;
}

PointReadout TermView::readout(int index) const
{
    PointReadout readout;
    // An index outside the view, such as the -1 of a failed search, gives the zeros that a
    // PointReadout starts with.
    if (index < 0 || index >= size())
        return readout;
    const std::complex<double> value = corrected.at(index);
    readout.frequencyHz = frequencies.at(index);
    readout.value = value;
    readout.db = magnitudeDb(value);
    readout.linear = std::abs(value);
    readout.phaseDegrees = Phase::degrees(value);
    readout.unwrappedDegrees = unwrappedUpTo(corrected, index);
    readout.delaySeconds
        = GroupDelay::secondsAt(frequencies, corrected, viewSettings.aperture, index);
    // fromReflection() does not check its reference, so the check is made here. The NaN goes into
    // the real part because that is the part valueText() tests.
    readout.ohms = Impedance::isValidReference(viewSettings.referenceOhms)
        ? Impedance::fromReflection(value, viewSettings.referenceOhms)
        : std::complex<double>(std::numeric_limits<double>::quiet_NaN(), 0);
    return readout;
}

int TermView::nearestIndex(double frequencyHz) const
{
    if (frequencies.isEmpty())
        return -1;
    // The binary search relies on ascending frequencies.
    const auto above = std::lower_bound(frequencies.cbegin(), frequencies.cend(), frequencyHz);
    int index = int(above - frequencies.cbegin());
    // Past the last frequency there is no point above, so this has to return before *above is
    // read.
    if (index == size())
        return index - 1;
    // A tie goes to the lower point: between 10 and 20 Hz, 15 picks the one at 10 and 16 the one
    // at 20.
    if (index > 0 && frequencyHz - frequencies.at(index - 1) <= *above - frequencyHz)
        --index;
    return index;
}

int TermView::extremeIndex(bool largest) const
{
    // Searching the plotted curve keeps the result in step with what the chart draws, group delay
    // included, at the cost of computing the whole curve on each call.
    const PlotCurve plotted = curve();
    const bool plane = TraceFormats::isComplexPlane(viewSettings.format);
    int found = -1;
    double best = 0;
    for (int i = 0; i < plotted.y.size(); ++i) {
        const double value = plane ? std::hypot(plotted.x.at(i), plotted.y.at(i)) : plotted.y.at(i);
        if (!std::isfinite(value))
            continue;
        // The first finite value is taken whatever best holds, so the initial 0 never competes
        // with it. The strict comparisons keep the first of several equal extremes.
        if (found < 0 || (largest ? value > best : value < best)) {
            found = i;
            best = value;
        }
    }
    return found;
}

namespace Readouts {

QString valueText(const PointReadout &readout, TraceFormat format)
{
    switch (format) {
    case TraceFormat::LogMagnitude:
        return number(readout.db, 2) + QStringLiteral(" dB");
    case TraceFormat::LinearMagnitude:
        return number(readout.linear, 4);
    case TraceFormat::Phase:
    case TraceFormat::UnwrappedPhase:
        return number(readout.scalar(format), 2) + QStringLiteral(" deg");
    case TraceFormat::GroupDelay:
        return number(readout.scalar(format), 3) + QStringLiteral(" ns");
    case TraceFormat::Real:
    case TraceFormat::Imaginary:
        return number(readout.scalar(format), 4);
    case TraceFormat::Polar:
        return number(readout.linear, 4) + QStringLiteral(" / ")
            + number(readout.phaseDegrees, 2) + QStringLiteral(" deg");
    case TraceFormat::Smith:
        break;
    }
    if (std::isnan(readout.ohms.real()))
        return QCoreApplication::translate("Readouts", "no reference impedance");
    if (std::isinf(readout.ohms.real()))
        return QCoreApplication::translate("Readouts", "open");
    // The sign is written apart from the number so that the j can stand between them: -3.1 becomes
    // " - j3.10".
    const double reactance = readout.ohms.imag();
    return number(readout.ohms.real(), 2) + (reactance < 0 ? QStringLiteral(" - j") : QStringLiteral(" + j"))
        + number(std::abs(reactance), 2) + QStringLiteral(" ohm");
}

QString deltaText(double delta, TraceFormat format)
{
    const QString unit = TraceFormats::unit(format);
    // For the formats plotted against frequency these are the decimals valueText() uses: three for
    // ns, four without a unit, two for dB and degrees.
    const int decimals = format == TraceFormat::GroupDelay ? 3 : unit.isEmpty() ? 4 : 2;
    // A negative number brings its own minus, so only the plus is added; a difference of zero gets
    // one too.
    const QString text = (delta >= 0 ? QStringLiteral("+") : QString()) + number(delta, decimals);
    return unit.isEmpty() ? text : text + QLatin1Char(' ') + unit;
}

QString frequencyText(double hertz)
{
    // The unit is chosen by the absolute value, so negative frequencies scale alike: -2500000
    // becomes "-2.5 MHz".
    const double magnitude = std::abs(hertz);
    if (magnitude >= 1e9)
        return QLocale::c().toString(hertz / 1e9, 'g', 10) + QStringLiteral(" GHz");
    if (magnitude >= 1e6)
        return QLocale::c().toString(hertz / 1e6, 'g', 10) + QStringLiteral(" MHz");
    if (magnitude >= 1e3)
        return QLocale::c().toString(hertz / 1e3, 'g', 10) + QStringLiteral(" kHz");
    return QLocale::c().toString(hertz, 'g', 10) + QStringLiteral(" Hz");
}

QString allFormats(const PointReadout &readout, double referenceOhms)
{
    QStringList lines;
    for (TraceFormat format : TraceFormats::all()) {
        QString name = TraceFormats::name(format);
        // referenceOhms is only printed here, while the ohms come from the readout, so it must be
        // the reference that the readout was computed with.
        if (format == TraceFormat::Smith)
            name += QStringLiteral(" (Z0 %1 ohm)").arg(QLocale::c().toString(referenceOhms, 'g', 6));
        lines.append(name + QStringLiteral(": ") + valueText(readout, format));
    }
    return lines.join(QLatin1Char('\n'));
}

QString chartDescription(const TermView &view)
{
    const ViewSettings &settings = view.settings();
    const QString name = TraceFormats::name(settings.format);
    // Returning here keeps first() and last() below from being called on an empty list.
    if (view.size() == 0)
        return QCoreApplication::translate("Readouts", "%1: no data").arg(name);
    const auto mhz = [](double hertz) { return QLocale::c().toString(hertz / HzPerMHz, 'g', 6); };
    QString text = QCoreApplication::translate("Readouts", "%1: %2 points from %3 to %4 MHz")
                       .arg(name)
                       .arg(view.size())
                       .arg(mhz(view.frequenciesHz().first()), mhz(view.frequenciesHz().last()));
    if (settings.format == TraceFormat::Smith)
        text += QCoreApplication::translate("Readouts", ", reference impedance %1 ohm")
                    .arg(QLocale::c().toString(settings.referenceOhms, 'g', 6));
    if (settings.electricalDelaySeconds != 0)
        text += QCoreApplication::translate("Readouts", ", electrical delay %1 ns removed")
                    .arg(QLocale::c().toString(settings.electricalDelaySeconds * 1e9, 'g', 6));
    return text;
}

} // namespace Readouts
