// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/views/groupdelay.h"
#include "core/views/impedance.h"
#include "core/views/phase.h"
#include "core/views/termview.h"
#include "core/views/viewmemory.h"

#include <QFile>
#include <QtTest>

#include <cmath>
#include <complex>
#include <limits>

using Complex = std::complex<double>;
// Checks phase, group delay, impedance and readouts, both through the free functions and through a
// TermView built from frequencies, complex values and ViewSettings. Expected numbers come from
// fixture files, or from synthetic lines whose delay is known beforehand. Functions take hertz and
// seconds, while the curves a TermView returns use MHz and nanoseconds, so the same result is
// compared in two units. The metatype declarations let these types be columns in QtTest tables.
Q_DECLARE_METATYPE(Complex)
Q_DECLARE_METATYPE(DelayAperture)

namespace {

// Rows of a fixture written by tests/data/make-view-fixtures.py, header left out.
QVector<QStringList> fixtureRows(const QString &name)
{
    QFile file(QStringLiteral(TESTDATA_DIR "/") + name);
    // A fixture that cannot be opened ends the whole program, so no test goes on with an empty
    // table.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        qFatal("Missing fixture %s", qPrintable(name));
    QVector<QStringList> rows;
    // Reads past the header line, so that column titles never reach the number conversion.
    file.readLine();
    while (!file.atEnd()) {
        // Trimming takes off the line ending, which would otherwise stay attached to the last
        // field, and lets a blank last line be skipped.
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (!line.isEmpty())
            rows.append(line.split(QLatin1Char(',')));
    }
    return rows;
}

double number(const QString &text)
{
    if (text == QLatin1String("inf"))
        return std::numeric_limits<double>::infinity();
    return text.toDouble();
}

// The cable-like term of view-cable.csv: its phase wraps after the first and before the last
// point, and the library computed its unwrapped phase and group delay.
struct Cable
{
    // The four lists run in parallel, one entry per fixture row. Unwrapped phase is in degrees and
    // delay in seconds.
    QVector<double> hertz;
    QVector<Complex> values;
    QVector<double> unwrapped;
    QVector<double> delay;
};

// The column order is fixed: frequency, real part, imaginary part, unwrapped phase, delay.
Cable cable()
{
    Cable cable;
    for (const QStringList &row : fixtureRows(QStringLiteral("view-cable.csv"))) {
        cable.hertz.append(number(row.at(0)));
        cable.values.append(Complex(number(row.at(1)), number(row.at(2))));
        cable.unwrapped.append(number(row.at(3)));
        cable.delay.append(number(row.at(4)));
    }
    return cable;
}

// A line of `seconds` delay and some loss, sampled at the given frequencies.
QVector<Complex> pureDelay(const QVector<double> &hertz, double seconds)
{
    QVector<Complex> values;
    // A delay turns the phase by -2 pi f times the delay, so the phase is a straight line over
    // frequency and its slope is the same everywhere. That gives an exact expected delay for any
    // spacing of points.
    for (double f : hertz)
        values.append(std::polar(0.8, -2 * M_PI * f * seconds));
    return values;
}

// An uneven sweep: steps that grow and shrink by up to a factor of three.
QVector<double> unevenSweep(int count)
{
    QVector<double> hertz { 10e6 };
    // The sine moves each step between 1 and 3 MHz, so the frequencies always rise, as a sweep
    // must, without ever being evenly spaced.
    for (int i = 1; i < count; ++i)
        hertz.append(hertz.last() + 1e6 * (2 + std::sin(i * 0.7)));
    return hertz;
}

// The tolerance is absolute, in the unit of the values compared. A NaN on either side gives false,
// so a missing value cannot pass as a match.
bool near(double actual, double expected, double tolerance)
{
    return std::abs(actual - expected) <= tolerance;
}

} // namespace

// The conversions behind every chart format, against values scikit-rf and NumPy computed
// (tests/data/view-*.csv) or values that follow from the definition (a pure delay).
class tst_TermView : public QObject
{
    Q_OBJECT

private slots:
    void formatKeysRoundTrip();
    void unwrapsAcrossWrapsAtBothEnds();
    void groupDelayMatchesLibraryOnEvenGrid();
    void groupDelayOfPureDelayIsExact_data();
    void groupDelayOfPureDelayIsExact();
    void apertureWindowShrinksAtEnds_data();
    void apertureWindowShrinksAtEnds();
    void impedanceReadouts_data();
    void impedanceReadouts();
    void electricalDelayFlattensPhase();
    void lengthOfDelay_data();
    void lengthOfDelay();
    void fittedDelayOfLine();
    void termKinds_data();
    void termKinds();
    void rememberedPerKind();
    void readoutsAndMarkerSearch();
    void curveOnComplexPlane();
};

void tst_TermView::formatKeysRoundTrip()
{
    QSet<QString> keys;
    for (TraceFormat format : TraceFormats::all()) {
        const QString key = TraceFormats::key(format);
        keys.insert(key);
        QCOMPARE(TraceFormats::fromKey(key), std::optional<TraceFormat>(format));
    }
    // The set drops duplicates, so equal sizes prove that no two formats share a key. A shared key
    // would make a stored format come back as another one.
    QCOMPARE(keys.size(), TraceFormats::all().size());
    QVERIFY(!TraceFormats::fromKey(QStringLiteral("no-such-format")));
    QCOMPARE(TraceFormats::name(TraceFormat::Smith), QStringLiteral("Smith chart"));
}

void tst_TermView::unwrapsAcrossWrapsAtBothEnds()
{
    const Cable fixture = cable();
    // The fixture is only a witness if it does wrap at both ends.
    QVERIFY(std::abs(Phase::degrees(fixture.values.at(1)) - Phase::degrees(fixture.values.at(0)))
            > 180);
    // A raw jump of more than 180 degrees between neighbours is what unwrapping has to remove.
    // Testing the last pair as well as the first catches a loop that stops one point early or
    // starts one late.
    const int last = fixture.values.size() - 1;
    QVERIFY(std::abs(Phase::degrees(fixture.values.at(last))
                     - Phase::degrees(fixture.values.at(last - 1)))
            > 180);

    const QVector<double> unwrapped = Phase::unwrappedDegrees(fixture.values);
    QCOMPARE(unwrapped.size(), fixture.unwrapped.size());
    const TermView view(fixture.hertz, fixture.values, {});
    for (int i = 0; i < unwrapped.size(); ++i) {
        QVERIFY2(near(unwrapped.at(i), fixture.unwrapped.at(i), 1e-9), qPrintable(QString::number(i)));
        // A single readout must carry the phase unwrapped from the start of the sweep, since one
        // point alone cannot tell how many turns came before it.
        QVERIFY(near(view.readout(i).unwrappedDegrees, fixture.unwrapped.at(i), 1e-9));
    }

    // A point without a value has no phase; the unwrapping goes on past it.
    QVector<Complex> gap = fixture.values;
    // One NaN part is enough to make the point invalid. If NaN were carried into the running turn
    // count, all later points would be lost, so the last point is compared as well.
    gap[5] = Complex(std::numeric_limits<double>::quiet_NaN(), 0);
    const QVector<double> withGap = Phase::unwrappedDegrees(gap);
    QVERIFY(std::isnan(withGap.at(5)));
    QVERIFY(near(withGap.at(last), fixture.unwrapped.at(last), 1e-9));
}

// The library's group delay is a centred difference over the two neighbours, one-sided at the
// ends: on an even grid that is an aperture of two steps.
void tst_TermView::groupDelayMatchesLibraryOnEvenGrid()
{
    const Cable fixture = cable();
    const double step = fixture.hertz.at(1) - fixture.hertz.at(0);
    // Half the aperture reaches one step to each side, so the window at point i runs from i - 1 to
    // i + 1, the same two neighbours the library uses.
    const DelayAperture twoSteps { DelayAperture::Unit::Hertz, 2 * step };
    const QVector<double> delay = GroupDelay::seconds(
        fixture.hertz, Phase::unwrappedDegrees(fixture.values), twoSteps);
    for (int i = 0; i < delay.size(); ++i) {
        QVERIFY2(near(delay.at(i), fixture.delay.at(i), 1e-15),
                 qPrintable(QStringLiteral("point %1: %2 != %3")
                                .arg(i)
                                .arg(delay.at(i), 0, 'g', 12)
                                .arg(fixture.delay.at(i), 0, 'g', 12)));
        // The marker's delay at one point comes from the raw values, the curve's from phase
        // unwrapped beforehand. Both must agree, or a marker would show a number that is not on
        // its curve.
        QVERIFY(near(GroupDelay::secondsAt(fixture.hertz, fixture.values, twoSteps, i),
                     delay.at(i), 1e-18));
    }
    // The ripple of the fixture's reflection is what a wider aperture smooths.
    const QVector<double> smoothed
        = GroupDelay::seconds(fixture.hertz, Phase::unwrappedDegrees(fixture.values),
                              { DelayAperture::Unit::PercentOfSpan, 20 });
    // The end index is not included, so 5 and 36 cover points 5 to 35. That leaves out the ends of
    // the sweep, where windows are cut short and smooth less.
    const auto spread = [](const QVector<double> &values, int from, int to) {
        const auto [low, high] = std::minmax_element(values.cbegin() + from, values.cbegin() + to);
        return *high - *low;
    };
    QVERIFY(spread(smoothed, 5, 36) < spread(delay, 5, 36));
}

void tst_TermView::groupDelayOfPureDelayIsExact_data()
{
    QTest::addColumn<QVector<double>>("hertz");
    QTest::addColumn<DelayAperture>("aperture");
    QVector<double> even;
    for (int i = 0; i < 201; ++i)
        even.append(300e3 + i * 15e6);
    // The sweep spans 3 GHz in steps of 15 MHz, so 1 % is 30 MHz, which is two steps.
    QTest::newRow("even, 1 % of span") << even << DelayAperture {};
    // An aperture of 1 MHz reaches no neighbour at all. The window still has to take one point on
    // each side, or there would be no phase difference to divide.
    QTest::newRow("even, narrower than a step")
        << even << DelayAperture { DelayAperture::Unit::Hertz, 1e6 };
    QTest::newRow("even, 50 MHz") << even << DelayAperture { DelayAperture::Unit::Hertz, 50e6 };
    QTest::newRow("uneven, 5 % of span")
        << unevenSweep(301) << DelayAperture { DelayAperture::Unit::PercentOfSpan, 5 };
    QTest::newRow("uneven, 7 MHz") << unevenSweep(301)
                                   << DelayAperture { DelayAperture::Unit::Hertz, 7e6 };
    // Each of the two points is an end, so both use the same one-sided window. Over 100 MHz the
    // line turns 90 degrees, less than the half turn at which unwrapping becomes ambiguous.
    QTest::newRow("two points") << QVector<double> { 1e9, 1.1e9 } << DelayAperture {};
}

void tst_TermView::groupDelayOfPureDelayIsExact()
{
    QFETCH(QVector<double>, hertz);
    QFETCH(DelayAperture, aperture);
    // 2.5 ns turns 90 degrees every 100 MHz: steps of up to 45 MHz stay well below a half turn.
    const double seconds = 2.5e-9;
    const QVector<Complex> values = pureDelay(hertz, seconds);
    ViewSettings settings;
    settings.format = TraceFormat::GroupDelay;
    settings.aperture = aperture;
    const PlotCurve curve = TermView(hertz, values, settings).curve();
    QCOMPARE(curve.y.size(), hertz.size());
    for (int i = 0; i < hertz.size(); ++i) {
        // The curve is in nanoseconds, hence 2.5, while secondsAt below gives seconds.
        QVERIFY2(near(curve.y.at(i), 2.5, 1e-9), qPrintable(QString::number(curve.y.at(i), 'g', 15)));
        QVERIFY(near(GroupDelay::secondsAt(hertz, values, aperture, i), seconds, 1e-18));
    }
}

void tst_TermView::apertureWindowShrinksAtEnds_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<double>("apertureHz");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    // Points at 0, 1, ... 10 Hz.
    QTest::newRow("middle, 4 Hz") << 5 << 4.0 << 3 << 7;
    // Half of 5 Hz is 2.5 Hz, which holds two whole steps on each side. The window is rounded
    // down, never stretched to points outside the aperture.
    QTest::newRow("middle, 5 Hz takes whole points") << 5 << 5.0 << 3 << 7;
    // Half of 6 Hz would reach three points to each side, but only one lies below index 1. The
    // upper side is cut to one as well, because an uneven window would give the delay at some
    // other frequency.
    QTest::newRow("near the start, centred") << 1 << 6.0 << 0 << 2;
    QTest::newRow("near the end, centred") << 8 << 6.0 << 6 << 10;
    // There is nothing below the first point, so staying centred would leave an empty window. It
    // takes the next point instead, giving 0 to 1 whatever the aperture.
    QTest::newRow("first point, one-sided") << 0 << 4.0 << 0 << 1;
    QTest::newRow("last point, one-sided") << 10 << 4.0 << 9 << 10;
    QTest::newRow("narrower than a step") << 5 << 0.5 << 4 << 6;
}

void tst_TermView::apertureWindowShrinksAtEnds()
{
    QFETCH(int, index);
    QFETCH(double, apertureHz);
    QFETCH(int, first);
    QFETCH(int, last);
    QVector<double> hertz;
    // Frequency equals index here, so an aperture in hertz can be read directly as a number of
    // steps.
    for (int i = 0; i <= 10; ++i)
        hertz.append(i);
    const GroupDelay::Window window = GroupDelay::window(hertz, index, apertureHz);
    QCOMPARE(window.first, first);
    QCOMPARE(window.last, last);
}

void tst_TermView::impedanceReadouts_data()
{
    QTest::addColumn<double>("z0");
    QTest::addColumn<Complex>("gamma");
    QTest::addColumn<Complex>("ohms");
    int line = 1;
    for (const QStringList &row : fixtureRows(QStringLiteral("view-impedance.csv"))) {
        const QString name = QStringLiteral("line %1: %2 at %3 ohm")
                                 .arg(++line)
                                 .arg(row.at(0), row.at(1));
        QTest::newRow(qPrintable(name))
            << number(row.at(1)) << Complex(number(row.at(2)), number(row.at(3)))
            << Complex(number(row.at(4)), number(row.at(5)));
    }
}

void tst_TermView::impedanceReadouts()
{
    QFETCH(double, z0);
    QFETCH(Complex, gamma);
    QFETCH(Complex, ohms);
    const Complex computed = Impedance::fromReflection(gamma, z0);
    // An open is compared by itself: infinity minus infinity is NaN, which would fail the
    // tolerance check below even for a correct result.
    if (std::isinf(ohms.real())) {
        QVERIFY(std::isinf(computed.real()));
    } else {
        // The library keeps a short a few picohms from zero.
        QVERIFY2(std::abs(computed - ohms) < 1e-9,
                 qPrintable(QStringLiteral("%1%2j").arg(computed.real()).arg(computed.imag())));
    }
    // The way back is checked for an open as well. The plain ratio (Z - z0) / (Z + z0) is infinity
    // over infinity there, so toReflection has to treat infinite ohms as a case of its own to
    // return the reflection.
    QVERIFY(std::abs(Impedance::toReflection(ohms, z0) - gamma) < 1e-9);

    // The marker readout on a Smith chart names the same ohms.
    ViewSettings settings;
    settings.format = TraceFormat::Smith;
    // Ohms scale with the reference, so the view needs the z0 of the row for its text to name the
    // expected values.
    settings.referenceOhms = z0;
    const TermView view({ 1e9 }, { gamma }, settings);
    const QString text = Readouts::valueText(view.readout(0), TraceFormat::Smith);
    if (std::isinf(ohms.real()))
        QCOMPARE(text, QStringLiteral("open"));
    else
        QCOMPARE(text, QStringLiteral("%1 %2 j%3 ohm")
                           .arg(ohms.real(), 0, 'f', 2)
                           .arg(ohms.imag() < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                           .arg(std::abs(ohms.imag()), 0, 'f', 2));
}

void tst_TermView::electricalDelayFlattensPhase()
{
    const QVector<double> hertz = unevenSweep(101);
    const double seconds = 3.7e-9;
    ViewSettings settings;
    settings.format = TraceFormat::UnwrappedPhase;
    settings.electricalDelaySeconds = seconds;
    settings.phaseOffsetDegrees = 30;
    QVector<Complex> values = pureDelay(hertz, seconds);
    // The line is turned by 30 degrees to match the phase offset in the settings. The view takes
    // out both delay and offset, so what remains is zero at every frequency, not merely a flat
    // line.
    for (Complex &value : values)
        value *= std::polar(1.0, 30 * M_PI / 180);
    const TermView view(hertz, values, settings);
    for (double phase : view.curve().y)
        QVERIFY2(near(phase, 0, 1e-6), qPrintable(QString::number(phase)));

    // Group delay is the slope of the phase. With the electrical delay taken out the slope is
    // zero, and a constant offset of 30 degrees has no part in it.
    settings.format = TraceFormat::GroupDelay;
    const TermView delay(hertz, values, settings);
    for (double ns : delay.curve().y)
        QVERIFY(near(ns, 0, 1e-9));
    // Magnitude is untouched by delay and offset.
    QVERIFY(near(delay.readout(50).linear, 0.8, 1e-12));
}

void tst_TermView::lengthOfDelay_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<double>("velocityFactor");
    QTest::addColumn<double>("metres");
    QTest::newRow("1 ns in air") << 1e-9 << 1.0 << 0.299792458;
    // The length is delay times the speed of light times the velocity factor: 5e-9 * 299792458 *
    // 0.695 is about 1.0418 m.
    QTest::newRow("5 ns in PTFE cable") << 5e-9 << 0.695 << 1.041778791550;
    QTest::newRow("no delay") << 0.0 << 0.66 << 0.0;
}

void tst_TermView::lengthOfDelay()
{
    QFETCH(double, seconds);
    QFETCH(double, velocityFactor);
    QFETCH(double, metres);
    QVERIFY(near(GroupDelay::lengthMetres(seconds, velocityFactor), metres, 1e-12));
}

void tst_TermView::fittedDelayOfLine()
{
    const QVector<double> hertz = unevenSweep(401);
    QVector<Complex> values = pureDelay(hertz, 4.2e-9);
    // On a pure delay the phase is exactly a line, so the fit must return its slope even though
    // the steps are uneven.
    QVERIFY(near(GroupDelay::fittedSeconds(hertz, values), 4.2e-9, 1e-18));
    // The fixture's line with its ripple fits between the library's smallest and largest delay.
    const Cable fixture = cable();
    const double fitted = GroupDelay::fittedSeconds(fixture.hertz, fixture.values);
    const auto [low, high] = std::minmax_element(fixture.delay.cbegin(), fixture.delay.cend());
    QVERIFY(*low < fitted && fitted < *high);
    // A slope needs two points. With one the fit gives NaN instead of 0, which would look like a
    // real line without delay.
    QVERIFY(std::isnan(GroupDelay::fittedSeconds({ 1e9 }, { Complex(1, 0) })));
}

void tst_TermView::termKinds_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    // The port at the end and the direction at the start are dropped, so both ports or both
    // directions of a term share one kind, and with it one set of remembered settings. A name with
    // neither stays whole.
    QTest::newRow("port 1") << "Directivity Port 1" << "Directivity";
    QTest::newRow("port 2") << "Source Match Port 2" << "Source Match";
    QTest::newRow("forward") << "Forward Transmission Tracking" << "Transmission Tracking";
    QTest::newRow("reverse") << "Reverse Isolation" << "Isolation";
    QTest::newRow("other name") << "Switch Term" << "Switch Term";
}

void tst_TermView::termKinds()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QCOMPARE(ViewMemory::termKind(name), kind);
}

void tst_TermView::rememberedPerKind()
{
    // This check has to come before the save below: it expects defaults for a kind under which
    // nothing is stored yet.
    QVERIFY(ViewMemory::load(QStringLiteral("Load Match")) == ViewSettings {});
    ViewSettings smith;
    smith.format = TraceFormat::Smith;
    smith.referenceOhms = 75;
    smith.electricalDelaySeconds = 1.25e-9;
    smith.phaseOffsetDegrees = -12.5;
    smith.aperture = { DelayAperture::Unit::Hertz, 2e6 };
    smith.velocityFactor = 0.7;
    ViewMemory::save(QStringLiteral("Load Match"), smith);
    QVERIFY(ViewMemory::load(QStringLiteral("Load Match")) == smith);
    // Saving one kind must leave the others at their defaults.
    QVERIFY(ViewMemory::load(QStringLiteral("Directivity")) == ViewSettings {});
}

void tst_TermView::readoutsAndMarkerSearch()
{
    const QVector<double> hertz { 1e6, 2e6, 4e6, 8e6 };
    const QVector<Complex> values { { 0.1, 0 }, { 0, 0.5 }, { -0.01, 0 }, { 0, -0.2 } };
    ViewSettings settings;
    TermView view(hertz, values, settings);
    QCOMPARE(view.nearestIndex(0), 0);
    // The distances are 0.9 MHz to the point at 2 MHz and 1.1 MHz to the one at 4 MHz. Frequencies
    // outside the sweep, as in the first and last of these checks, go to the nearest end.
    QCOMPARE(view.nearestIndex(2.9e6), 1);
    QCOMPARE(view.nearestIndex(3e6), 1); // halfway goes to the lower point
    QCOMPARE(view.nearestIndex(3.1e6), 2);
    QCOMPARE(view.nearestIndex(1e9), 3);
    // By magnitude the values are 0.1, 0.5, 0.01 and 0.2, so the maximum is at index 1 and the
    // minimum at index 2.
    QCOMPARE(view.extremeIndex(true), 1);
    QCOMPARE(view.extremeIndex(false), 2);

    settings.format = TraceFormat::Imaginary;
    view = TermView(hertz, values, settings);
    // The search follows the format shown. The imaginary parts are 0, 0.5, 0 and -0.2, so the
    // minimum moves from index 2 to index 3.
    QCOMPARE(view.extremeIndex(false), 3);
    const PointReadout readout = view.readout(1);
    QCOMPARE(readout.frequencyHz, 2e6);
    QVERIFY(near(readout.db, 20 * std::log10(0.5), 1e-12));
    QCOMPARE(readout.phaseDegrees, 90.0);
    QCOMPARE(Readouts::valueText(readout, TraceFormat::LogMagnitude), QStringLiteral("-6.02 dB"));
    QCOMPARE(Readouts::valueText(readout, TraceFormat::Polar), QStringLiteral("0.5000 / 90.00 deg"));
    QCOMPARE(Readouts::frequencyText(2e6), QStringLiteral("2 MHz"));
    QCOMPARE(Readouts::frequencyText(1.2345e9), QStringLiteral("1.2345 GHz"));
    QCOMPARE(Readouts::deltaText(-1.5, TraceFormat::LogMagnitude), QStringLiteral("-1.50 dB"));
    // The tooltip names every format once.
    QCOMPARE(Readouts::allFormats(readout, 50).count(QLatin1Char('\n')),
             TraceFormats::all().size() - 1);
    // Lists of unequal length make an empty view, and an empty view has no nearest point and
    // answers -1. Callers must check for that before using the index.
    QCOMPARE(TermView({ 1, 2 }, { Complex(1, 0) }, {}).size(), 0);
    QCOMPARE(TermView().nearestIndex(1), -1);
}

void tst_TermView::curveOnComplexPlane()
{
    ViewSettings settings;
    settings.format = TraceFormat::Polar;
    const PlotCurve curve = TermView({ 1e6, 2e6 }, { { 0.25, -0.5 }, { -1, 0.125 } }, settings).curve();
    // In a polar view x and y are the real and imaginary parts, and frequency is on neither axis.
    // The log magnitude curve below puts MHz on x instead.
    QCOMPARE(curve.x, (QVector<double> { 0.25, -1 }));
    QCOMPARE(curve.y, (QVector<double> { -0.5, 0.125 }));
    settings.format = TraceFormat::LogMagnitude;
    const PlotCurve db = TermView({ 1e6, 2e6 }, { { 0.1, 0 }, { 0, 0 } }, settings).curve();
    QCOMPARE(db.x, (QVector<double> { 1, 2 }));
    QCOMPARE(db.y.at(0), -20.0);
    // A zero value stays in the curve as an infinite y, so positions still match the sweep.
    // TermData::magnitudePoints, by contrast, leaves such points out.
    QVERIFY(std::isinf(db.y.at(1)));
}

QTEST_GUILESS_MAIN(tst_TermView)
#include "tst_termview.moc"
