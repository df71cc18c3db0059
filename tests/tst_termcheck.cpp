// SPDX-License-Identifier: GPL-3.0-or-later
// The checks of one term: its verdict against a profile, its anomaly flags (the jump rule
// against real measured calibrations above all) and its change since a reference.

#include "core/files/csvreader.h"
#include "core/health/termcheck.h"
#include "healthfixtures.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

Q_DECLARE_METATYPE(Verdict)
Q_DECLARE_METATYPE(TermSeries)
Q_DECLARE_METATYPE(QVector<std::complex<double>>)

namespace {

using HealthFixtures::profile;

constexpr double Pi = 3.14159265358979323846;
const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

// A term whose magnitude follows `db` on the frequencies `ghz`; its phase turns by a fixed
// step per point, as a term behind a length of cable does.
TermSeries dbTerm(const QString &name, const QVector<double> &ghz, const QVector<double> &db)
{
    TermSeries term;
    term.name = name;
    for (int i = 0; i < db.size(); ++i) {
        term.frequenciesHz.append(ghz.at(i) * 1e9);
        term.values.append(std::polar(std::pow(10.0, db.at(i) / 20), -0.3 * i));
    }
    return term;
}

TermSeries complexTerm(const QString &name, const QVector<std::complex<double>> &values)
{
    return HealthFixtures::evenlySpaced(name, values, 1e9, 1e7);
}

// A smooth term of `points` points: a magnitude ripple and a turning phase.
QVector<std::complex<double>> smooth(int points, double level)
{
    QVector<std::complex<double>> values;
    for (int i = 0; i < points; ++i) {
        const double magnitude = level * (1 + 0.3 * std::sin(i / 15.0));
        values.append(std::polar(magnitude, -2 * Pi * i / 40.0));
    }
    return values;
}

QVector<std::complex<double>> withStep(QVector<std::complex<double>> values, int from,
                                       std::complex<double> step)
{
    for (int i = from; i < values.size(); ++i)
        values[i] += step;
    return values;
}

QStringList flagNames(const QVector<Flag> &flags)
{
    QStringList names;
    for (Flag flag : flags)
        names.append(TermCheck::flagName(flag));
    return names;
}

QStringList anomalyNames(const TermSeries &term, const LimitProfile &limits = LimitProfile())
{
    return flagNames(
        TermCheck::anomalies(term, limits, TermCheck::findJumps(term, limits.jumpRule)));
}

// The term with its values from `from` on turned by `deg`.
TermSeries rotatedFrom(TermSeries term, int from, double deg)
{
    for (int i = from; i < term.values.size(); ++i)
        term.values[i] *= std::polar(1.0, deg * Pi / 180);
    return term;
}

// A term behind a line: constant magnitude, phase turning by `degPerPoint` per `stepHz`.
TermSeries delayed(const QString &name, double startHz, double stepHz, int points,
                   double degPerPoint, double magnitude)
{
    TermSeries term;
    term.name = name;
    for (int i = 0; i < points; ++i) {
        const double hz = startHz + i * stepHz;
        term.frequenciesHz.append(hz);
        // From 0 Hz, so that two sweeps with the same turn per hertz describe the same term.
        const double turns = hz / stepHz * degPerPoint / 360;
        term.values.append(std::polar(magnitude, -2 * Pi * turns));
    }
    return term;
}

} // namespace

class tst_TermCheck : public QObject
{
    Q_OBJECT

private slots:
    void verdicts_data()
    {
        QTest::addColumn<QByteArray>("limits");
        QTest::addColumn<TermSeries>("term");
        QTest::addColumn<Verdict>("verdict");
        QTest::addColumn<double>("margin");
        QTest::addColumn<double>("atHz");

        const QVector<double> ghz { 1, 2, 3, 4 };
        const TermSeries directivity
            = dbTerm(QStringLiteral("Directivity Port 1"), ghz, { -40, -35, -32, -38 });
        QTest::newRow("pass") << QByteArray(R"({"term": "directivity", "max_db": -25})")
                              << directivity << Verdict::Pass << 7.0 << 3e9;
        QTest::newRow("warn, inside the default margin of 3 dB")
            << QByteArray(R"({"term": "directivity", "max_db": -30})") << directivity
            << Verdict::Warn << 2.0 << 3e9;
        QTest::newRow("fail") << QByteArray(R"({"term": "Directivity Port 1", "max_db": -34})")
                              << directivity << Verdict::Fail << -2.0 << 3e9;
        QTest::newRow("a margin of exactly 0 is a warning, not a failure")
            << QByteArray(R"({"term": "isolation", "max_db": -20})")
            << complexTerm(QStringLiteral("Reverse Isolation"), { { 0.01, 0 }, { 0.1, 0 } })
            << Verdict::Warn << 0.0 << 1.01e9;
        QTest::newRow("band leaves out the worst point, bounds inclusive")
            << QByteArray(R"({"term": "directivity", "max_db": -30, "from_hz": 1e9, "to_hz": 2e9})")
            << directivity << Verdict::Pass << 5.0 << 2e9;
        QTest::newRow("lower limit") << QByteArray(R"({"term": "directivity", "min_db": -39})")
                                     << directivity << Verdict::Fail << -1.0 << 1e9;
        QTest::newRow("worst over both bounds of a limit")
            << QByteArray(R"({"term": "directivity", "min_db": -45, "max_db": -33})") << directivity
            << Verdict::Fail << -1.0 << 3e9;
        QTest::newRow("worst over two limits")
            << QByteArray(R"({"term": "directivity", "max_db": -20},
                             {"term": "Directivity Port 1", "min_db": -41})")
            << directivity << Verdict::Warn << 1.0 << 1e9;
        // Magnitudes of 0.5 exactly, so that the two margins are equal to the last bit.
        QTest::newRow("ties go to the lowest frequency")
            << QByteArray(R"({"term": "reflection tracking", "min_db": -3})")
            << complexTerm(QStringLiteral("Reflection Tracking Port 1"),
                           { { 0.9, 0 }, { 0, 0.5 }, { 0.7, 0 }, { -0.5, 0 } })
            << Verdict::Fail << 20 * std::log10(0.5) + 3 << 1.01e9;
        QTest::newRow("no limit for this kind")
            << QByteArray(R"({"term": "load match", "max_db": -10})") << directivity
            << Verdict::Unchecked << NaN << NaN;
        QTest::newRow("band outside the sweep")
            << QByteArray(R"({"term": "directivity", "max_db": -10, "from_hz": 5e9})")
            << directivity << Verdict::Unchecked << NaN << NaN;
        QTest::newRow("a zero value is infinitely far below a lower limit")
            << QByteArray(R"({"term": "isolation", "min_db": -200})")
            << complexTerm(QStringLiteral("Forward Isolation"), { { 1e-6, 0 }, { 0, 0 } })
            << Verdict::Fail << -Inf << 1.01e9;
    }

    void verdicts()
    {
        QFETCH(QByteArray, limits);
        QFETCH(TermSeries, term);
        QFETCH(Verdict, verdict);
        QFETCH(double, margin);
        QFETCH(double, atHz);
        const TermVerdict result
            = TermCheck::judge(term, profile("{\"limits\": [" + limits + "]}"));
        QCOMPARE(TermCheck::verdictName(result.verdict), TermCheck::verdictName(verdict));
        if (std::isnan(margin)) {
            QVERIFY(std::isnan(result.worstMarginDb));
            QVERIFY(std::isnan(result.worstFrequencyHz));
            return;
        }
        // Magnitudes go through a complex value and a logarithm: equal to rounding.
        QVERIFY2(result.worstMarginDb == margin || std::abs(result.worstMarginDb - margin) < 1e-9,
                 qPrintable(QString::number(result.worstMarginDb, 'g', 17)));
        QCOMPARE(result.worstFrequencyHz, atHz);
    }

    void warnMarginComesFromTheProfile()
    {
        const TermSeries term = dbTerm(QStringLiteral("Load Match Port 2"), { 1, 2 }, { -25, -24 });
        const QByteArray limit = R"("limits": [{"term": "load match", "max_db": -20}])";
        QCOMPARE(TermCheck::judge(term, profile("{" + limit + "}")).verdict, Verdict::Pass);
        QCOMPARE(TermCheck::judge(term, profile("{\"warn_margin_db\": 5, " + limit + "}")).verdict,
                 Verdict::Warn);
    }

    void flags_data()
    {
        QTest::addColumn<TermSeries>("term");
        QTest::addColumn<QStringList>("flags");
        using C = std::complex<double>;
        const QVector<C> zeros(20, C(0, 0));
        const QVector<C> ones(20, C(1, 0));
        QTest::newRow("smooth term, no flag")
            << complexTerm(QStringLiteral("Source Match Port 1"), smooth(201, 0.08))
            << QStringList();
        QTest::newRow("all-zero isolation: omitted, not a failure")
            << complexTerm(QStringLiteral("Forward Isolation"), zeros)
            << QStringList { "omitted" };
        QTest::newRow("all-zero directivity: not measured")
            << complexTerm(QStringLiteral("Directivity Port 2"), zeros)
            << QStringList { "not-measured" };
        QTest::newRow("all one: not measured")
            << complexTerm(QStringLiteral("Reverse Transmission Tracking"), ones)
            << QStringList { "not-measured" };
        QTest::newRow("constant but not a placeholder") << complexTerm(
            QStringLiteral("Reverse Transmission Tracking"), QVector<C>(20, C(0.5, 0)))
                                                        << QStringList();
        QTest::newRow("NaN") << complexTerm(QStringLiteral("Directivity Port 1"),
                                            { { 0.01, 0 }, { NaN, 0 }, { 0.01, 0 } })
                             << QStringList { "non-finite" };
        QTest::newRow("infinite imaginary part")
            << complexTerm(QStringLiteral("Forward Isolation"), { { 1e-5, 0 }, { 0, -Inf } })
            << QStringList { "non-finite" };
        QTest::newRow("match above 0 dB") << complexTerm(QStringLiteral("Load Match Port 1"),
                                                         { { 0.3, 0 }, { 0.8, 0.7 }, { 0.3, 0 } })
                                          << QStringList { "above-0-dB" };
        QTest::newRow("directivity at exactly 0 dB is possible")
            << complexTerm(QStringLiteral("Directivity Port 2"), { { 1, 0 }, { 0, -1 } })
            << QStringList();
        QTest::newRow("match a hair above 0 dB") << complexTerm(
            QStringLiteral("Source Match Port 1"), { { 0.3, 0 }, { 0, -std::nextafter(1.0, 2.0) } })
                                                 << QStringList { "above-0-dB" };
        QTest::newRow("match too large to square")
            << complexTerm(QStringLiteral("Load Match Port 2"), { { 0.3, 0 }, { 1e200, -1e200 } })
            << QStringList { "above-0-dB" };
        QTest::newRow("tracking above 0 dB is no anomaly")
            << complexTerm(QStringLiteral("Reflection Tracking Port 1"), { { 1.2, 0 }, { 1.3, 0 } })
            << QStringList();
        QTest::newRow("step in a smooth term: jump")
            << complexTerm(
            QStringLiteral("Directivity Port 1"), withStep(smooth(201, 0.01), 120, C(0.02, 0.01)))
                                                     << QStringList { "jump" };
        QTest::newRow("step in a constant stretch: jump")
            << complexTerm(QStringLiteral("Forward Transmission Tracking"),
                           withStep(QVector<C>(40, C(0.9, 0.1)), 25, C(0.5, 0)))
            << QStringList { "jump" };
        QTest::newRow("half a turn in a term behind a line: jump")
            << rotatedFrom(delayed(QStringLiteral("Reverse Transmission Tracking"), 1e9, 1e7, 201,
                                   35, 0.8),
                           90, 180)
            << QStringList { "jump" };
        QTest::newRow("a term behind a line turning 45 degrees a point: no jump")
            << delayed(QStringLiteral("Forward Transmission Tracking"), 1e9, 1e7, 201, 45, 0.8)
            << QStringList();
        QTest::newRow("a phase turning near half a turn a point: undersampled")
            << delayed(QStringLiteral("Forward Transmission Tracking"), 1e9, 1e7, 201, 170, 0.8)
            << QStringList { "undersampled" };
        QTest::newRow("step at the first point: jump") << complexTerm(
            QStringLiteral("Source Match Port 2"), withStep(smooth(201, 0.1), 1, C(0.3, 0)))
                                                       << QStringList { "jump" };
        QTest::newRow("rounding-sized step in a flat term, no jump")
            << complexTerm(QStringLiteral("Forward Transmission Tracking"),
                           withStep(QVector<C>(40, C(0.9, 0.1)), 25, C(1e-4, 0)))
            << QStringList();
        QTest::newRow("five points are too few to judge a step")
            << complexTerm(QStringLiteral("Directivity Port 1"),
                           withStep(QVector<C>(5, C(0.01, 0)), 3, C(0.01, 0)))
            << QStringList();
        QTest::newRow("several at once")
            << complexTerm(QStringLiteral("Directivity Port 1"),
                           withStep(withStep(smooth(60, 0.5), 30, C(1, 0)), 59, C(NaN, 0)))
            << QStringList { "non-finite", "above-0-dB", "jump" };
    }

    void flags()
    {
        QFETCH(TermSeries, term);
        QFETCH(QStringList, flags);
        QCOMPARE(anomalyNames(term), flags);
    }

    // Whether a term may be left out is the profile's to say, per term or kind.
    void omissionFollowsTheProfile_data()
    {
        QTest::addColumn<QString>("term");
        QTest::addColumn<QByteArray>("limits");
        QTest::addColumn<QString>("flag");
        QTest::newRow("isolation by default") << "Reverse Isolation" << QByteArray() << "omitted";
        QTest::newRow("isolation that must be measured")
            << "Reverse Isolation" << QByteArray(R"({"term": "isolation", "omission": "fails"})")
            << "not-measured";
        QTest::newRow("a load match the profile lets go")
            << "Load Match Port 2"
            << QByteArray(R"({"term": "Load Match Port 2", "omission": "allowed"})") << "omitted";
        QTest::newRow("the other load match still fails")
            << "Load Match Port 1"
            << QByteArray(R"({"term": "Load Match Port 2", "omission": "allowed"})")
            << "not-measured";
    }

    void omissionFollowsTheProfile()
    {
        QFETCH(QString, term);
        QFETCH(QByteArray, limits);
        QFETCH(QString, flag);
        const TermSeries zeros = complexTerm(term, QVector<std::complex<double>>(30, { 0, 0 }));
        QCOMPARE(anomalyNames(zeros, profile("{\"limits\": [" + limits + "]}")),
                 QStringList { flag });
    }

    // A step lands on the first point after it; a one-point spike on its point.
    void jumpIsPlacedOnItsPoint()
    {
        const TermSeries term = delayed(QStringLiteral("Reflection Tracking Port 1"), 1e9, 1e7,
                                        201, 30, 0.5);
        TermSeries stepped = term;
        for (int i = 120; i < 201; ++i)
            stepped.values[i] *= 2;
        stepped.values[60] *= 3;
        QCOMPARE(TermCheck::findJumps(stepped, JumpRule()).points, (QVector<int> { 60, 120 }));
    }

    void changeOnEqualSweeps()
    {
        // Halving and doubling 0.5 change the magnitude by the same number of dB, to the bit.
        const TermSeries before = complexTerm(QStringLiteral("Load Match Port 1"),
                                              { { 0.5, 0 }, { 0.5, 0 }, { 0.5, 0 } });
        const TermSeries now = complexTerm(QStringLiteral("Load Match Port 1"),
                                           { { 0.5, 0 }, { 0, 1 }, { 0.25, 0 } });
        const std::optional<TermChange> change = TermCheck::compare(now, before);
        QVERIFY(change);
        QCOMPARE(change->maxDb, -20 * std::log10(0.5));
        QCOMPARE(change->atHz, 1.01e9);
        QCOMPARE(change->maxVector, std::abs(std::complex<double>(-0.5, 1)));

        const TermSeries fallen = complexTerm(QStringLiteral("Load Match Port 1"),
                                              { { 0.5, 0 }, { 0.5, 0 }, { 0.25, 0 } });
        QCOMPARE(TermCheck::compare(fallen, before)->maxDb, 20 * std::log10(0.5));

        const std::optional<TermChange> none = TermCheck::compare(before, before);
        QVERIFY(none);
        QCOMPARE(none->maxDb, 0.0);
        QCOMPARE(none->atHz, 1e9);
        QCOMPARE(none->maxVector, 0.0);
    }

    // A reference taken at every other point of the same span is compared at the shared
    // frequencies; another sweep through the reference interpolated in dB and unwrapped phase,
    // which follows a term behind a line exactly, so an unchanged calibration shows no change.
    void changeOnDifferentSweeps_data()
    {
        QTest::addColumn<TermSeries>("now");
        QTest::addColumn<bool>("interpolated");
        QTest::addColumn<int>("compared");
        QTest::addColumn<double>("maxDb");
        QTest::addColumn<double>("atHz");

        const QString name = QStringLiteral("Forward Transmission Tracking");
        // The reference: 101 points from 1 to 2 GHz, 40 degrees a point.
        QTest::newRow("same term on twice the points: shared frequencies")
            << delayed(name, 1e9, 5e6, 201, 20, 0.7) << false << 101 << 0.0 << 1e9;
        QTest::newRow("same term on a shifted grid: interpolated")
            << delayed(name, 1.0025e9, 5e6, 200, 20, 0.7) << true << 200 << 0.0 << 1e9;
        TermSeries halved = delayed(name, 1.0025e9, 5e6, 200, 20, 0.7);
        halved.values[77] /= 2;
        QTest::newRow("a change between reference points")
            << halved << true << 200 << 20 * std::log10(0.5) << halved.frequenciesHz.at(77);
        TermSeries wider = delayed(name, 0.5e9, 1e7, 201, 40, 0.7);
        QTest::newRow("a wider sweep, shared where it overlaps")
            << wider << false << 101 << 0.0 << 1e9;
    }

    void changeOnDifferentSweeps()
    {
        QFETCH(TermSeries, now);
        QFETCH(bool, interpolated);
        QFETCH(int, compared);
        QFETCH(double, maxDb);
        QFETCH(double, atHz);
        const TermSeries reference = delayed(now.name, 1e9, 1e7, 101, 40, 0.7);
        const std::optional<TermChange> change = TermCheck::compare(now, reference);
        QVERIFY(change);
        QCOMPARE(change->interpolated, interpolated);
        QCOMPARE(change->comparedPoints, compared);
        QVERIFY2(std::abs(change->maxDb - maxDb) < 1e-9,
                 qPrintable(QString::number(change->maxDb)));
        if (maxDb != 0)
            QCOMPARE(change->atHz, atHz);
    }

    void noCommonGround_data()
    {
        QTest::addColumn<TermSeries>("reference");
        QTest::addColumn<int>("status");
        const QString name = QStringLiteral("Reverse Isolation");
        QTest::newRow("no common range")
            << delayed(name, 5e9, 1e7, 50, 10, 1e-4) << int(TermComparison::NoCommonRange);
        QTest::newRow("a reference turning too fast to unwrap")
            << delayed(name, 1.0025e9, 5e6, 100, 100, 1e-4) << int(TermComparison::Undersampled);
    }

    void noCommonGround()
    {
        QFETCH(TermSeries, reference);
        QFETCH(int, status);
        const TermSeries now = delayed(reference.name, 1e9, 5e6, 101, 10, 1e-4);
        QCOMPARE(int(TermCheck::comparePoints(now, reference).status), status);
        QVERIFY(!TermCheck::compare(now, reference));
    }

    // Drift judged per band; a limit smaller than the warning margin still lets an unchanged
    // term pass.
    void judgedDrift_data()
    {
        QTest::addColumn<QByteArray>("limit");
        QTest::addColumn<Verdict>("verdict");
        QTest::newRow("1 dB allowed, 3.1 dB changed")
            << QByteArray(R"({"term": "transmission tracking", "max_change_db": 1})")
            << Verdict::Fail;
        QTest::newRow("4 dB allowed: inside the warning margin")
            << QByteArray(R"({"term": "transmission tracking", "max_change_db": 4})")
            << Verdict::Warn;
        QTest::newRow("8 dB allowed") << QByteArray(R"({"term": "transmission tracking", "max_change_db": 8})")
                                      << Verdict::Pass;
        QTest::newRow("outside the band of the change")
            << QByteArray(R"({"term": "transmission tracking", "max_change_db": 1, "to_hz": 1.4e9})")
            << Verdict::Pass;
        QTest::newRow("vector change of -13.5 dB against -20 dB allowed")
            << QByteArray(R"({"term": "Forward Transmission Tracking", "max_change_vector_db": -20})")
            << Verdict::Fail;
        QTest::newRow("no change limit") << QByteArray(R"({"term": "isolation", "max_change_db": 1})")
                                         << Verdict::Unchecked;
    }

    void judgedDrift()
    {
        QFETCH(QByteArray, limit);
        QFETCH(Verdict, verdict);
        const TermSeries reference
            = delayed(QStringLiteral("Forward Transmission Tracking"), 1e9, 1e7, 101, 40, 0.7);
        TermSeries now = reference;
        // -3.1 dB from 1.5 GHz on: a loose connector on one port.
        for (int i = 50; i < now.values.size(); ++i)
            now.values[i] *= std::pow(10, -3.1 / 20);
        const TermComparison comparison = TermCheck::comparePoints(now, reference);
        const TermVerdict judged = TermCheck::judgeChange(
            now.name, comparison, profile("{\"limits\": [" + limit + "]}"));
        QCOMPARE(TermCheck::verdictName(judged.verdict), TermCheck::verdictName(verdict));
    }

    void unitRoundingIsNotADifferentSweep()
    {
        TermSeries reference;
        reference.name = QStringLiteral("Forward Isolation");
        reference.frequenciesHz = { 123.456789 * 1e6, 2e9 };
        reference.values = { { 1e-5, 0 }, { 2e-5, 0 } };
        TermSeries now = reference;
        now.frequenciesHz = { 123456789, 2e9 };
        now.values[0] = { 3e-5, 0 };
        const std::optional<TermChange> change = TermCheck::compare(now, reference);
        QVERIFY(change);
        QCOMPARE(change->atHz, 123456789.0);
        QCOMPARE(change->maxVector, std::abs(now.values.at(0) - reference.values.at(0)));
    }
};

QTEST_GUILESS_MAIN(tst_TermCheck)
#include "tst_termcheck.moc"
