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

// An isolation term: a noise floor whose magnitude scatters by 6 dB either way and whose
// phase is random at every point. Deterministic, so the test always sees the same values.
QVector<std::complex<double>> noiseFloor(int points)
{
    QVector<std::complex<double>> values;
    quint32 state = 12345;
    const auto uniform = [&state] {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) / double(1u << 24) * 2 - 1;
    };
    for (int i = 0; i < points; ++i) {
        const double db = -100 + 6 * uniform();
        values.append(std::polar(std::pow(10.0, db / 20), Pi * uniform()));
    }
    return values;
}

// The jump rule as its description states it, neighbourhood sorted at every step: what the
// program's faster search must agree with.
QVector<int> jumpsByTheRule(const QVector<std::complex<double>> &values)
{
    QVector<int> found;
    if (values.size() < TermCheck::JumpMinimumPoints)
        return found;
    const auto stepAt = [&values](int i) { return std::abs(values.at(i + 1) - values.at(i)); };
    const int steps = values.size() - 1;
    for (int i = 0; i < steps; ++i) {
        const double step = stepAt(i);
        if (!std::isfinite(step)
            || step <= TermCheck::JumpFloorShare
                    * std::max(std::abs(values.at(i)), std::abs(values.at(i + 1))))
            continue;
        std::vector<double> others;
        for (int k = std::max(0, i - TermCheck::JumpWindow);
             k <= std::min(steps - 1, i + TermCheck::JumpWindow); ++k) {
            if (k != i && std::isfinite(stepAt(k)))
                others.push_back(stepAt(k));
        }
        if (int(others.size()) < TermCheck::JumpMinimumPoints - 2)
            continue;
        std::sort(others.begin(), others.end());
        const size_t half = others.size() / 2;
        const double median
            = others.size() % 2 ? others[half] : (others[half - 1] + others[half]) / 2;
        if (step > TermCheck::JumpFactor * median)
            found.append(i);
    }
    return found;
}

// Noise with a spike every few points whose size runs from a little under to well over the
// jump factor, and, if asked, stretches of equal values and non-finite points among them.
QVector<std::complex<double>> spiky(int points, bool flatAndNonFinite)
{
    QVector<std::complex<double>> values = noiseFloor(points);
    for (int i = 7; i < points; i += 13)
        values[i] *= 2 + (i / 13) % 40;
    if (flatAndNonFinite) {
        for (int i = 100; i < points; i += 500) {
            for (int k = i; k < std::min(points, i + 30); ++k)
                values[k] = values.at(i);
            values[std::min(points - 1, i + 40)] = { NaN, 0 };
            values[std::min(points - 1, i + 60)] = { Inf, 0 };
        }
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
        QTest::newRow("all zero: not measured")
            << complexTerm(QStringLiteral("Forward Isolation"), zeros)
            << QStringList { "not-measured" };
        QTest::newRow("all one: not measured")
            << complexTerm(QStringLiteral("Reverse Transmission Tracking"), ones)
            << QStringList { "not-measured" };
        QTest::newRow("constant but not a placeholder") << complexTerm(
            QStringLiteral("Reverse Transmission Tracking"), QVector<C>(20, C(0.5, 0)))
                                                        << QStringList();
        QTest::newRow("zeros and one value: no placeholder, but a jump")
            << complexTerm(QStringLiteral("Forward Isolation"), withStep(zeros, 19, C(1e-5, 0)))
            << QStringList { "jump" };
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
        QTest::newRow("step in a smooth term: jump") << complexTerm(
            QStringLiteral("Directivity Port 1"), withStep(smooth(201, 0.01), 120, C(0.02, 0.01)))
                                                     << QStringList { "jump" };
        QTest::newRow("step in a constant stretch: jump")
            << complexTerm(QStringLiteral("Forward Transmission Tracking"),
                           withStep(QVector<C>(40, C(0.9, 0.1)), 25, C(0.05, 0)))
            << QStringList { "jump" };
        QTest::newRow("step at the first point: jump") << complexTerm(
            QStringLiteral("Source Match Port 2"), withStep(smooth(201, 0.1), 1, C(0.3, 0)))
                                                       << QStringList { "jump" };
        QTest::newRow("noise floor of an isolation term, no jump")
            << complexTerm(QStringLiteral("Reverse Isolation"), noiseFloor(10001)) << QStringList();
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
        QCOMPARE(flagNames(TermCheck::anomalies(term)), flags);
    }

    void jumpIsPlacedOnItsStep()
    {
        const auto values = withStep(smooth(201, 0.01), 120, { 0.02, 0.01 });
        QCOMPARE(TermCheck::jumps(values), QVector<int> { 119 });
    }

    void jumpsFollowTheRule_data()
    {
        QTest::addColumn<QVector<std::complex<double>>>("values");
        QTest::newRow("noise floor") << noiseFloor(20001);
        QTest::newRow("noise with spikes") << spiky(20001, false);
        QTest::newRow("spikes, flat stretches, non-finite points") << spiky(20001, true);
        QTest::newRow("smooth with steps")
            << withStep(withStep(smooth(2001, 0.01), 500, { 0.05, 0 }), 1500, { 0, 0.002 });
        QTest::newRow("flat with small steps") << withStep(
            withStep(QVector<std::complex<double>>(300, { 0.9, 0.1 }), 100, { 1e-4, 0 }), 200,
            { 0.05, 0 });
    }

    void jumpsFollowTheRule()
    {
        QFETCH(QVector<std::complex<double>>, values);
        const QVector<int> expected = jumpsByTheRule(values);
        QCOMPARE(TermCheck::jumps(values), expected);
    }

    // The rule must stay quiet on real calibrations, however ragged their terms are (the
    // fixture's reflection tracking has a one-point spike eight times its median step).
    void noJumpInMeasuredCalibration()
    {
        const CsvReadResult read
            = CsvReader::read(QStringLiteral(TESTDATA_DIR "/skrf-one-port-calibration.csv"));
        QVERIFY2(read.ok, qPrintable(read.error));
        QCOMPARE(read.terms.size(), 3);
        for (const CsvTerm &term : read.terms) {
            const TermSeries series = TermSeries::fromTermData(term.name, term.data);
            QCOMPARE(series.values.size(), 201);
            QCOMPARE(flagNames(TermCheck::anomalies(series)), QStringList());
        }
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

    void changeOnDifferentSweeps_data()
    {
        QTest::addColumn<TermSeries>("now");
        QTest::addColumn<bool>("common");
        QTest::addColumn<double>("maxDb");
        QTest::addColumn<double>("atHz");
        QTest::addColumn<double>("maxVector");

        // The reference: real and imaginary parts that run linearly from 1 to 3 GHz, so
        // interpolating them is exact.
        const auto linear = [](double hz) {
            const double t = (hz - 1e9) / 2e9;
            return std::complex<double>(0.1 + 0.2 * t, -0.1 + 0.4 * t);
        };
        TermSeries fine;
        fine.name = QStringLiteral("Source Match Port 1");
        for (double hz = 0.5e9; hz <= 3.5e9; hz += 0.25e9) {
            fine.frequenciesHz.append(hz);
            fine.values.append(linear(hz));
        }
        QTest::newRow("same values on a finer and wider sweep")
            << fine << true << 0.0 << 1e9 << 0.0;

        TermSeries moved = fine;
        // At 2.25 GHz, between reference points: twice the interpolated value.
        const int index = fine.frequenciesHz.indexOf(2.25e9);
        moved.values[index] *= 2;
        QTest::newRow("a change between reference points")
            << moved << true << 20 * std::log10(2.0) << 2.25e9 << std::abs(linear(2.25e9));

        TermSeries outside;
        outside.name = fine.name;
        outside.frequenciesHz = { 4e9, 5e9 };
        outside.values = { { 0.1, 0 }, { 0.2, 0 } };
        QTest::newRow("no common range") << outside << false << 0.0 << 0.0 << 0.0;
    }

    void changeOnDifferentSweeps()
    {
        QFETCH(TermSeries, now);
        QFETCH(bool, common);
        QFETCH(double, maxDb);
        QFETCH(double, atHz);
        QFETCH(double, maxVector);
        TermSeries reference;
        reference.name = now.name;
        reference.frequenciesHz = { 1e9, 2e9, 3e9 };
        reference.values = { { 0.1, -0.1 }, { 0.2, 0.1 }, { 0.3, 0.3 } };

        const std::optional<TermChange> change = TermCheck::compare(now, reference);
        QCOMPARE(change.has_value(), common);
        if (!common)
            return;
        QVERIFY2(std::abs(change->maxDb - maxDb) < 1e-9,
                 qPrintable(QString::number(change->maxDb)));
        if (maxDb != 0)
            QCOMPARE(change->atHz, atHz);
        QVERIFY2(std::abs(change->maxVector - maxVector) < 1e-12,
                 qPrintable(QString::number(change->maxVector)));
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
