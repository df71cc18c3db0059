// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader is told about an error term's chart.

#include "core/terms/termdata.h"
#include "core/terms/termdescription.h"

#include <QTest>

#include <limits>

// Checks the sentence that termChartDescription builds from a TermData, row by row, against the
// full expected text. The sentence has a fixed beginning, then the point count with the frequency
// limits, then the range of finite values. The later parts drop out when the data cannot supply
// them.
class tst_TermDescription : public QObject
{
    Q_OBJECT

private slots:
    void description_data()
    {
        QTest::addColumn<QVector<double>>("frequencies");
        QTest::addColumn<QVector<double>>("values");
        QTest::addColumn<QString>("description");

        const double infinity = std::numeric_limits<double>::infinity();
        // The values fall along the sweep, yet the text names the lower limit first, so -45
        // precedes -20.5.
        QTest::newRow("a sweep")
            << QVector<double> { 100, 4300, 8500 } << QVector<double> { -20.5, -31.25, -45 }
            << "Magnitude in dB against frequency: 3 points from 100 to 8500 MHz, values from "
               "-45 to -20.5 dB";
        // A count of 1 takes the singular word, and both ranges still name two equal limits.
        QTest::newRow("one point") << QVector<double> { 2400.5 } << QVector<double> { -3 }
                                   << "Magnitude in dB against frequency: 1 point from 2400.5 "
                                      "to 2400.5 MHz, values from -3 to -3 dB";
        // Infinite values still count as points with frequencies, so just the value range is left
        // out.
        QTest::newRow("only zero values, which have no finite dB")
            << QVector<double> { 1, 2 } << QVector<double> { -infinity, -infinity }
            << "Magnitude in dB against frequency: 2 points from 1 to 2 MHz";
        // Two frequencies with one value cannot be paired, so the result is the same as for empty
        // data.
        QTest::newRow("values that do not match the frequencies")
            << QVector<double> { 1, 2 } << QVector<double> { -1 }
            << "Magnitude in dB against frequency: no data";
        QTest::newRow("nothing") << QVector<double>() << QVector<double>()
                                 << "Magnitude in dB against frequency: no data";
    }
    void description()
    {
        QFETCH(QVector<double>, frequencies);
        QFETCH(QVector<double>, values);
        QFETCH(QString, description);
        TermData data;
        // The fields are set directly, without a reply to parse, and complexValues stays empty, so
        // the text has to come from the frequencies and dB values alone.
        data.frequenciesMHz = frequencies;
        data.valuesDb = values;
        QCOMPARE(termChartDescription(data), description);
    }
};

QTEST_GUILESS_MAIN(tst_TermDescription)
#include "tst_termdescription.moc"
