// SPDX-License-Identifier: GPL-3.0-or-later
// The jump rule on real measured data (a WR-1.5 one-port calibration and the raw measurements
// of its standards, tests/data): the clean data at its own points is flagged only at the
// anomaly it holds, large faults injected into its tracking terms are found at their
// frequency, and a null is no jump. tests/jumptable.cpp measures the whole detection table.

#include "measuredterms.h"

#include <QTest>

Q_DECLARE_METATYPE(TermSeries)

using namespace MeasuredTerms;

class tst_JumpRule : public QObject
{
    Q_OBJECT

private slots:
    void cleanDataIsFlaggedOnlyAtItsAnomaly_data()
    {
        QTest::addColumn<TermSeries>("term");
        for (const TermSeries &term : measured())
            QTest::addRow("%s", qPrintable(term.name)) << term;
    }

    void cleanDataIsFlaggedOnlyAtItsAnomaly()
    {
        QFETCH(TermSeries, term);
        for (const double hz : jumpsAtHz(term))
            QVERIFY2(nearTheKnownSpike(hz), qPrintable(QString::number(hz / 1e9)));
    }

    // The spike of 7.5 dB in the measured reflection tracking (one point, against steps of
    // about 0.4 dB around it) is found beside its point.
    void theKnownSpikeIsFound()
    {
        const QVector<double> found
            = jumpsAtHz(measuredTerm(QStringLiteral("Reflection Tracking Port 1")));
        QCOMPARE(found.size(), 1);
        QVERIFY(nearTheKnownSpike(found.first()));
    }

    void threefoldStepsInTrackingAreFound_data()
    {
        QTest::addColumn<TermSeries>("term");
        QTest::addColumn<int>("at");
        for (const char *name : { "Reflection Tracking Port 1", "Raw Short",
                                  "Raw Delay Short 132 um", "Raw Delay Short 85 um" }) {
            for (const int at : { 30, 50, 70, 100, 130, 150, 170 }) {
                QTest::addRow("%s, x3 at point %d", name, at)
                    << injected(measuredTerm(QLatin1String(name)), Scale, 3, at) << at;
            }
        }
    }

    void threefoldStepsInTrackingAreFound()
    {
        QFETCH(TermSeries, term);
        QFETCH(int, at);
        QVERIFY(jumpsAtHz(term).contains(term.frequenciesHz.at(at)));
    }

    // A match term whose two parts nearly cancel: nulls of about 34 dB every 14 points.
    void aNullIsNoJump()
    {
        TermSeries match;
        match.name = QStringLiteral("Source Match Port 2");
        for (int i = 0; i < 201; ++i) {
            match.frequenciesHz.append(1e9 + i * 5e7);
            match.values.append(std::polar(0.1, -0.2 * i) + std::polar(0.098, -0.65 * i));
        }
        QCOMPARE(TermCheck::findJumps(match, JumpRule()).points, QVector<int>());
    }
};

QTEST_GUILESS_MAIN(tst_JumpRule)
#include "tst_jumprule.moc"
