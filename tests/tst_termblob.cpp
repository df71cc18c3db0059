// SPDX-License-Identifier: GPL-3.0-or-later
// The stored form of the numbers: little-endian doubles, exact to the bit.

#include "history/termblob.h"
#include "history/termsummary.h"

#include <QTest>

#include <cstring>
#include <limits>

class tst_TermBlob : public QObject
{
    Q_OBJECT

private slots:
    // The byte order is fixed whatever the machine's: 1.0 is 00 00 00 00 00 00 F0 3F.
    void layoutIsLittleEndian()
    {
        QCOMPARE(TermBlob::fromDoubles({ 1.0, -2.0 }).toHex(),
                 QByteArray("000000000000f03f00000000000000c0"));
        QCOMPARE(TermBlob::fromComplex({ { 1.0, -2.0 } }), TermBlob::fromDoubles({ 1.0, -2.0 }));
    }

    void everyBitComesBack()
    {
        using L = std::numeric_limits<double>;
        const QVector<double> values { -0.0, L::denorm_min(), L::max(), -L::infinity(),
                                       L::quiet_NaN(), 0.1, 1e-300, -123456.789 };
        const auto back = TermBlob::toDoubles(TermBlob::fromDoubles(values));
        QVERIFY(back);
        QCOMPARE(back->size(), values.size());
        QCOMPARE(std::memcmp(back->constData(), values.constData(), values.size() * sizeof(double)), 0);

        QVector<std::complex<double>> pairs;
        for (int i = 0; i + 1 < values.size(); i += 2)
            pairs.append(std::complex<double>(values.at(i), values.at(i + 1)));
        const auto pairsBack = TermBlob::toComplex(TermBlob::fromComplex(pairs));
        QVERIFY(pairsBack);
        QCOMPARE(std::memcmp(pairsBack->constData(), values.constData(), values.size() * sizeof(double)), 0);
    }

    void partialValueIsRefused()
    {
        QVERIFY(!TermBlob::toDoubles(QByteArray(12, 0)));
        QVERIFY(!TermBlob::toComplex(QByteArray(8, 0)));
        QVERIFY(TermBlob::toComplex(QByteArray()));
    }

    // K equal-width bands: the stop frequency is in the last band, a band edge starts the
    // next band.
    void bandOf_data()
    {
        QTest::addColumn<double>("frequency");
        QTest::addColumn<int>("band");
        QTest::newRow("start") << 1e9 << 0;
        QTest::newRow("just below the first edge") << 1.0999e9 << 0;
        QTest::newRow("first edge") << 1.1e9 << 1;
        QTest::newRow("middle") << 1.55e9 << 5;
        QTest::newRow("stop") << 2e9 << 9;
        QTest::newRow("below the sweep") << 0.5e9 << 0;
    }

    void bandOf()
    {
        QFETCH(double, frequency);
        QFETCH(int, band);
        QCOMPARE(TermSummaries::bandOf(frequency, 1e9, 2e9, 10), band);
    }

    // Statistics skip the points whose magnitude is 0 (minus infinity dB).
    void summaryOfBands()
    {
        const QVector<double> frequencies { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 };
        QVector<std::complex<double>> values(11, 0.1);
        values[0] = 0;
        values[10] = 1;
        const TermSummary summary = TermSummaries::summarize(0, "D", values, frequencies);
        QCOMPARE(summary.whole.minDb, -20.0);
        QCOMPARE(summary.whole.maxDb, 0.0);
        QCOMPARE(summary.whole.meanDb, -18.0);
        QVERIFY(std::isnan(summary.bands.at(0).meanDb));
        QCOMPARE(summary.bands.at(9).minDb, -20.0); // points 9 and 10
        QCOMPARE(summary.bands.at(9).maxDb, 0.0);
        const auto back = TermSummaries::bandsFromBlob(TermSummaries::bandsToBlob(summary.bands));
        QCOMPARE(back.size(), 10);
        QCOMPARE(back.at(9).meanDb, -10.0);
    }
};

QTEST_GUILESS_MAIN(tst_TermBlob)
#include "tst_termblob.moc"
