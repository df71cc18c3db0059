// SPDX-License-Identifier: GPL-3.0-or-later
// Limits learned from trusted calibrations: every reading they were learned from passes them,
// a term worse than all of them by more than the margin fails, and the profile reads back.

#include "historyfixtures.h"

#include "core/health/healthreport.h"
#include "history/learnedlimits.h"

#include <QTest>

namespace {

QVector<TermSeries> seriesOf(const Reading &reading)
{
    QVector<TermSeries> terms;
    for (const ReadingTerm &term : reading.terms)
        terms.append({ term.name, reading.frequenciesHz, term.values });
    return terms;
}

} // namespace

class tst_LearnedLimits : public QObject
{
    Q_OBJECT

private slots:
    void learnedReadingsPassAndWorseOnesFail_data()
    {
        QTest::addColumn<int>("term"); // catalogue position changed in the worse reading
        QTest::addColumn<double>("factor"); // its values scaled at one point
        QTest::addColumn<bool>("passes");

        QTest::newRow("directivity 1 dB worse, margin 0.5") << 0 << std::pow(10.0, 1 / 20.0) << false;
        QTest::newRow("directivity 0.3 dB worse, margin 0.5") << 0 << std::pow(10.0, 0.3 / 20.0) << true;
        QTest::newRow("tracking 1 dB lower") << 6 << std::pow(10.0, -1 / 20.0) << false;
        QTest::newRow("directivity 1 dB better") << 0 << std::pow(10.0, -1 / 20.0) << true;
    }

    void learnedReadingsPassAndWorseOnesFail()
    {
        QFETCH(int, term);
        QFETCH(double, factor);
        QFETCH(bool, passes);

        QVector<Reading> trusted;
        for (int seed = 0; seed < 5; ++seed)
            trusted.append(historyReading("A-1", seed * 3, 201));
        const LimitProfile learned = LearnedLimits::learn(trusted, { 0.5, 10, "A-1" });
        const ProfileResult profile = LimitProfiles::parse(LearnedLimits::toJson(learned));
        QVERIFY2(profile.profile, qPrintable(profile.error));
        QCOMPARE(profile.profile->limits.size(), 12 * 10);
        for (const Reading &reading : trusted)
            QVERIFY(Health::check(seriesOf(reading), profile.profile, std::nullopt).passes());

        // The worst reading at its worst point of this term, made worse still.
        Reading worse = trusted.last();
        const bool tracking = worse.terms.at(term).name.contains("Tracking");
        int at = 0;
        for (int i = 0; i < worse.points(); ++i) {
            const double now = std::abs(worse.terms.at(term).values.at(i));
            const double best = std::abs(worse.terms.at(term).values.at(at));
            if (tracking ? now < best : now > best)
                at = i;
        }
        worse.terms[term].values[at] *= factor;
        QCOMPARE(Health::check(seriesOf(worse), profile.profile, std::nullopt).passes(), passes);
    }

    // A reading of another sweep does not widen the limits.
    void otherSweepsAreSkipped()
    {
        Reading other = historyReading("A-1", 0, 101);
        for (auto &term : other.terms)
            term.values.fill(1.0);
        const LimitProfile withOther = LearnedLimits::learn({ historyReading("A-1", 0, 201), other }, { 0, 4, "x" });
        const LimitProfile alone = LearnedLimits::learn({ historyReading("A-1", 0, 201) }, { 0, 4, "x" });
        QCOMPARE(LearnedLimits::toJson(withOther), LearnedLimits::toJson(alone));
        QCOMPARE(alone.limits.first().fromHz.value(), 300e3);
        QCOMPARE(alone.limits.at(3).toHz.value(), 20e9);
    }
};

QTEST_GUILESS_MAIN(tst_LearnedLimits)
#include "tst_learnedlimits.moc"
