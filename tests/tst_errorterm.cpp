// SPDX-License-Identifier: GPL-3.0-or-later
// An error term with its chart: what it is made from and how a refresh replaces its data.

#include "gui/charts/errorterm.h"
#include "gui/charts/chartview.h"

#include <QLineSeries>
#include <QTest>
#include <QValueAxis>

#include <cmath>

using namespace QtCharts;

namespace {

// Feeds an error term with lists of reply texts and checks the data, the series and the axes that
// come out. The texts are, in order, start, stop, frequency list, data as real and imaginary
// pairs, and title; frequencies arrive in Hz and are kept in MHz. These constants form one valid
// sweep of three points, and the tests swap single texts to reach the edge cases. The refresh
// tests build a term first and then call updateFromReplies(), which must replace the old contents
// in the same chart view, or build the chart if there is none yet.
const QString Start = QStringLiteral("1000000000\n");
const QString Stop = QStringLiteral("3000000000\n");
const QString Frequencies = QStringLiteral("1e9,2e9,3e9\n");
// |z| of 0.1, 0.01 and 0.05: -20, -40 and about -26.02 dB.
const QString Data = QStringLiteral("0.1,0,0,0.01,0.03,0.04\n");

// Needs a term that has a chart, so one made from all five texts. The cast gives null if the first
// axis in that direction is not a value axis.
QValueAxis *axis(const ErrorTerm &term, Qt::Orientation orientation)
{
    return qobject_cast<QValueAxis *>(term.chartView()->chart()->axes(orientation).first());
}

} // namespace

class tst_ErrorTerm : public QObject
{
    Q_OBJECT

private slots:
    // The number of texts decides what is built: three or four give just the sweep, five give data
    // and chart, and the counts of two and six tried here give nothing.
    void madeFromItsTexts_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("frequencies");
        QTest::addColumn<int>("values");
        QTest::addColumn<bool>("chart");
        QTest::newRow("three: the sweep")
            << QStringList { Start, Stop, Frequencies } << 3 << 0 << false;
        QTest::newRow("four: the data reply alone is not used")
            << QStringList { Start, Stop, Frequencies, Data } << 3 << 0 << false;
        QTest::newRow("five: data and chart")
            << QStringList { Start, Stop, Frequencies, Data, "Directivity Port 1" } << 3 << 3
            << true;
        QTest::newRow("two: nothing") << QStringList { Start, Stop } << 0 << 0 << false;
        QTest::newRow("six: nothing")
            << QStringList { Start, Stop, Frequencies, Data, "x", "y" } << 0 << 0 << false;
    }

    void madeFromItsTexts()
    {
        QFETCH(QStringList, texts);
        QFETCH(int, frequencies);
        QFETCH(int, values);
        QFETCH(bool, chart);
        ErrorTerm term(texts);
        QCOMPARE(term.data().frequenciesMHz.size(), frequencies);
        QCOMPARE(term.data().valuesDb.size(), values);
        QCOMPARE(term.chartView() != nullptr, chart);
        // The catalogue has its twelve entries whatever the texts were, even when they were not
        // used.
        QCOMPARE(term.catalogue().size(), 12);
    }

    void chartShowsTheTerm()
    {
        ErrorTerm term({ Start, Stop, Frequencies, Data, QStringLiteral("Source Match Port 2") });
        QChart *chart = term.chartView()->chart();

        QCOMPARE(chart->title(), QStringLiteral("Source Match Port 2"));
        QCOMPARE(chart->titleFont().pixelSize(), 18);
        QCOMPARE(chart->titleFont().weight(), int(QFont::Bold));
        QCOMPARE(chart->titleFont().family(), QStringLiteral("Roboto"));
        QCOMPARE(chart->theme(), QChart::ChartThemeDark);
        QVERIFY(!chart->legend()->isVisible());
        QVERIFY(term.chartView()->renderHints() & QPainter::Antialiasing);

        const auto points = term.series()->pointsVector();
        // Checked first, so that the at() calls below stay in range.
        QCOMPARE(points.size(), 3);
        QCOMPARE(points.at(0), QPointF(1000, -20));
        QCOMPARE(points.at(1), QPointF(2000, -40));
        QCOMPARE(axis(term, Qt::Horizontal)->min(), 1000.0);
        QCOMPARE(axis(term, Qt::Horizontal)->max(), 3000.0);
        QCOMPARE(axis(term, Qt::Horizontal)->titleText(), QStringLiteral("Frequency (MHz)"));
        // The axis spans the smallest to the largest dB value, wherever they stand in the sweep:
        // the minimum is the middle point, and the third, at about -26.02 dB, lies between.
        QCOMPARE(axis(term, Qt::Vertical)->min(), -40.0);
        QCOMPARE(axis(term, Qt::Vertical)->max(), -20.0);
        QCOMPARE(axis(term, Qt::Vertical)->titleText(), QStringLiteral("dB"));
    }

    void infiniteValuesAreKeptButNotRanged()
    {
        // The pairs 0,0 then 0.1,0 then 0.01,0 give minus infinity, -20 and -40 dB.
        ErrorTerm term({ Start, Stop, Frequencies, QStringLiteral("0,0,0.1,0,0.01,0\n"),
                         QStringLiteral("Forward Isolation") });
        QVERIFY(std::isinf(term.data().valuesDb.first()));
        // The infinite value stays in the data but is left out of the series, and the axis takes
        // its range from the two finite values.
        QCOMPARE(term.series()->count(), 2);
        QCOMPARE(axis(term, Qt::Vertical)->min(), -40.0);
        QCOMPARE(axis(term, Qt::Vertical)->max(), -20.0);
    }

    void stopBelowTheFloorKeepsTheDataExtent()
    {
        ErrorTerm term({ QStringLiteral("100000\n"), QStringLiteral("200000\n"),
                         QStringLiteral("1e5,1.5e5,2e5\n"), Data, QStringLiteral("x") });
        // The stop of 200 kHz is stored as 0 and can't serve as an axis limit. The range then
        // comes from the frequency list: 1e5 to 2e5 Hz, or 0.1 to 0.2 MHz.
        QCOMPARE(term.data().stopMHz, 0.0);
        QCOMPARE(axis(term, Qt::Horizontal)->min(), 0.1);
        QCOMPARE(axis(term, Qt::Horizontal)->max(), 0.2);
    }

    void refreshReplacesDataTitleAndCallouts()
    {
        ErrorTerm term({ Start, Stop, Frequencies, Data, QStringLiteral("Directivity Port 1") });
        ChartView *view = term.chartView();
        // A callout must be kept before the refresh, otherwise the count of 0 checked at the end
        // would prove nothing.
        view->tooltip(QPointF(1000, -20), true);
        view->keepCallout();
        QCOMPARE(view->keptCalloutCount(), 1);

        term.updateFromReplies({ QStringLiteral("2000000000\n"), QStringLiteral("4000000000\n"),
                                 QStringLiteral("2e9,4e9\n"), QStringLiteral("1,0,0.001,0\n"),
                                 QStringLiteral("Source Match Port 1") });

        // The refresh must reuse the view, so pointers to it held elsewhere stay valid.
        QCOMPARE(term.chartView(), view);
        QCOMPARE(view->chart()->title(), QStringLiteral("Source Match Port 1"));
        // Magnitudes 1 and 0.001 are 0 and -60 dB. The new sweep has two points, so nothing of the
        // old three may remain.
        QCOMPARE(term.series()->pointsVector(), (QVector<QPointF> { { 2000, 0 }, { 4000, -60 } }));
        QCOMPARE(axis(term, Qt::Horizontal)->min(), 2000.0);
        QCOMPARE(axis(term, Qt::Vertical)->min(), -60.0);
        QCOMPARE(axis(term, Qt::Vertical)->max(), 0.0);
        QCOMPARE(view->keptCalloutCount(), 0);
        // The view has a trace of its own beside the series, and it must follow the refresh too.
        QCOMPARE(view->trace().size(), 2);
        QCOMPARE(view->trace().point(1), QPointF(4000, -60));
    }

    void refreshWithBadDataShowsNoStalePoints_data()
    {
        QTest::addColumn<QString>("frequencies");
        QTest::addColumn<QString>("data");
        // One bad field is enough to drop all the points, also those before it.
        QTest::newRow("data not a number") << Frequencies << "0.1,0,ERR,0.01,0.03,0.04\n";
        QTest::newRow("data reply empty") << Frequencies << "";
        // Two complex values against three frequencies.
        QTest::newRow("fewer values than frequencies") << Frequencies << "0.1,0,0.2,0\n";
        QTest::newRow("frequency list broken") << "1e9,,3e9\n" << Data;
    }

    void refreshWithBadDataShowsNoStalePoints()
    {
        QFETCH(QString, frequencies);
        QFETCH(QString, data);
        ErrorTerm term({ Start, Stop, Frequencies, Data, QStringLiteral("Directivity Port 1") });

        // The term starts with three good points, so any that were left over would show in the
        // count below.
        term.updateFromReplies(
            { Start, Stop, frequencies, data, QStringLiteral("Load Match Port 2") });

        // The title changes even though the data can't be used, so the empty chart carries the
        // name of the new term and not the old one.
        QCOMPARE(term.chartView()->chart()->title(), QStringLiteral("Load Match Port 2"));
        QCOMPARE(term.series()->count(), 0);
        QVERIFY(!term.data().isConsistent());
    }

    void refreshBuildsAMissingChart()
    {
        // Three texts give a sweep without a chart, so the refresh has to create the view, series
        // and title itself.
        ErrorTerm term({ Start, Stop, Frequencies });
        QVERIFY(!term.chartView());
        term.updateFromReplies(
            { Start, Stop, Frequencies, Data, QStringLiteral("Forward Isolation") });
        QVERIFY(term.chartView());
        QCOMPARE(term.chartView()->chart()->title(), QStringLiteral("Forward Isolation"));
        QCOMPARE(term.series()->count(), 3);
    }
};

// Charts are shown in widgets, which need a QApplication, and this main creates one.
QTEST_MAIN(tst_ErrorTerm)
#include "tst_errorterm.moc"
