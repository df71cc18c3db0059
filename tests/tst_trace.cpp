// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/charts/trace.h"

#include <QtTest>

#include <cmath>
#include <limits>

namespace {

// Stands for samples without a drawable value, and gives the starting bounds of a search for
// extremes.
const double Inf = std::numeric_limits<double>::infinity();
const double NaN = std::numeric_limits<double>::quiet_NaN();

// Each value is computed from its index instead of by repeated adding, so rounding errors do not
// build up over 100001 samples. ramp(4) gives 0, 1, 2, 3.
QVector<double> ramp(int count, double first = 0, double step = 1)
{
    QVector<double> values;
    for (int i = 0; i < count; ++i)
        values.append(first + step * i);
    return values;
}

// Deterministic noise, so a failure can be reproduced.
QVector<double> noise(int count, double amplitude)
{
    QVector<double> values;
    quint32 state = 12345;
    for (int i = 0; i < count; ++i) {
        // The unsigned arithmetic wraps at 32 bits by definition, so the sequence is the same on
        // every platform.
        state = state * 1664525u + 1013904223u;
        // The upper 24 bits give a fraction from 0 up to, but not including, 1. Taking off 0.5
        // centres it on zero: an amplitude of 40 yields values from -20 to just under 20.
        values.append(amplitude * (double(state >> 8) / double(1u << 24) - 0.5));
    }
    return values;
}

// The smallest and largest value of every pixel column, as a renderer fills them.
QVector<QPair<double, double>> columnExtremes(const QVector<QPointF> &points, double xMin,
                                              double xMax, int columns)
{
    // Reversed bounds let the first point in a column replace both. A column without points keeps
    // them, so it only matches a column that is empty too.
    QVector<QPair<double, double>> extremes(columns, { Inf, -Inf });
    for (const QPointF &point : points) {
        // A reduced trace may carry one neighbour beyond each edge. These belong to no column and
        // must not count here.
        if (point.x() < xMin || point.x() > xMax || !std::isfinite(point.y()))
            continue;
        // A point exactly at xMax would land one past the last column, hence the limit. With a
        // range of 0 to 8 and two columns, x = 5 gives 1, and x = 8 gives 2, which becomes 1.
        const int column
            = std::min(columns - 1, int((point.x() - xMin) / ((xMax - xMin) / columns)));
        extremes[column].first = std::min(extremes[column].first, point.y());
        extremes[column].second = std::max(extremes[column].second, point.y());
    }
    return extremes;
}

// Pairs the lists by index; y must be at least as long as x.
QVector<QPointF> allPoints(const QVector<double> &x, const QVector<double> &y)
{
    QVector<QPointF> points;
    for (int i = 0; i < x.size(); ++i)
        points.append(QPointF(x.at(i), y.at(i)));
    return points;
}

} // namespace

// The reduction a chart draws of a large trace and the picking of measured points under the
// pointer, checked against the whole data.
class TestTrace : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs a slot ending in _data first and then calls its namesake once for each row.
    void drawnPoints_data();
    void drawnPoints();
    void reductionKeepsEveryColumnsExtremes_data();
    void reductionKeepsEveryColumnsExtremes();
    void mismatchedLengthsGiveEmptyTrace();

    void nearestPoint_data();
    void nearestPoint();
    void nearestPointMatchesFullSearch();
};

// The rows pass a small wholeLimit to force the reduction on a handful of points, so that the
// expected result can be worked out by hand.
void TestTrace::drawnPoints_data()
{
    QTest::addColumn<QVector<double>>("x");
    QTest::addColumn<QVector<double>>("y");
    QTest::addColumn<double>("xMin");
    QTest::addColumn<double>("xMax");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("wholeLimit");
    QTest::addColumn<QVector<QPointF>>("expected");

    QTest::newRow("small trace whole, beyond the range too")
        << QVector<double> { 0, 1, 2 } << QVector<double> { -1, -2, -3 } << 0.5 << 1.5 << 1
        << Trace::WholeLimit << QVector<QPointF> { { 0, -1 }, { 1, -2 }, { 2, -3 } };
    QTest::newRow("small trace without its infinite value")
        << QVector<double> { 0, 1, 2 } << QVector<double> { -1, -Inf, -3 } << 0.0 << 2.0 << 100
        << Trace::WholeLimit << QVector<QPointF> { { 0, -1 }, { 2, -3 } };
    // Each column is 4 wide. The first holds 0, 5, -3, 1 and keeps 5 at x = 1 and -3 at x = 2; the
    // second holds 2, 2, 9, -1 and keeps 9 and -1. The points stay in x order, whichever extreme
    // comes first.
    QTest::newRow("extremes of each column in their order")
        << ramp(8) << QVector<double> { 0, 5, -3, 1, 2, 2, 9, -1 } << 0.0 << 8.0 << 2 << 4
        << QVector<QPointF> { { 1, 5 }, { 2, -3 }, { 6, 9 }, { 7, -1 } };
    QTest::newRow("falling column keeps its first and last")
        << ramp(6) << QVector<double> { 5, 4, 3, 2, 1, 0 } << 0.0 << 6.0 << 1 << 4
        << QVector<QPointF> { { 0, 5 }, { 5, 0 } };
    // Inside 3 to 6 the values are 7, 3, 8, 4, so 3 and 8 remain. The points at x = 2 and x = 7
    // are added so that the line runs on to both edges of the plot.
    QTest::newRow("nearest points beyond both edges")
        << ramp(10) << QVector<double> { 0, 1, 2, 7, 3, 8, 4, 5, 6, 9 } << 3.0 << 6.0 << 1 << 4
        << QVector<QPointF> { { 2, 2 }, { 4, 3 }, { 5, 8 }, { 7, 5 } };
    // Columns are half a unit wide and hold one point at most. That point is both smallest and
    // largest, and must still appear only once.
    QTest::newRow("sparse columns keep their points")
        << ramp(6) << QVector<double> { 1, 2, 3, 4, 5, 6 } << 0.0 << 6.0 << 12 << 4
        << allPoints(ramp(6), { 1, 2, 3, 4, 5, 6 });
    // The left neighbour at x = 1 is infinite, so the search has to go on to x = 0. Inside the
    // range only the finite values at 3 and 5 are left.
    QTest::newRow("infinite values skipped, also at the edges")
        << ramp(8) << QVector<double> { 3, -Inf, -Inf, 1, -Inf, 2, -Inf, 4 } << 2.0 << 6.0 << 1 << 4
        << QVector<QPointF> { { 0, 3 }, { 3, 1 }, { 5, 2 }, { 7, 4 } };
    // Five points exceed the limit of 2, but x does not ascend, so neither range nor columns may
    // cut anything away.
    QTest::newRow("descending x shown whole")
        << QVector<double> { 5, 4, 3, 2, 1 } << QVector<double> { 1, 2, 3, 4, 5 } << 2.0 << 3.0 << 1
        << 2 << allPoints({ 5, 4, 3, 2, 1 }, { 1, 2, 3, 4, 5 });
    QTest::newRow("a missing x breaks the order: whole without it")
        << QVector<double> { 0, NaN, 2, 3, 4 } << QVector<double> { 1, 2, 3, 4, 5 } << 0.0 << 4.0
        << 1 << 2 << QVector<QPointF> { { 0, 1 }, { 2, 3 }, { 3, 4 }, { 4, 5 } };
    QTest::newRow("no columns, nothing to draw")
        << ramp(8) << ramp(8) << 0.0 << 8.0 << 0 << 4 << QVector<QPointF> {};
    QTest::newRow("empty range, nothing to draw")
        << ramp(8) << ramp(8) << 3.0 << 3.0 << 10 << 4 << QVector<QPointF> {};
    // All data lies left of the range, so only the neighbour before the left edge is found.
    QTest::newRow("range past the data: the last point only")
        << ramp(8) << ramp(8) << 20.0 << 30.0 << 10 << 4 << QVector<QPointF> { { 7, 7 } };
}

void TestTrace::drawnPoints()
{
    QFETCH(QVector<double>, x);
    QFETCH(QVector<double>, y);
    QFETCH(double, xMin);
    QFETCH(double, xMax);
    QFETCH(int, columns);
    QFETCH(int, wholeLimit);
    QFETCH(QVector<QPointF>, expected);

    QCOMPARE(Trace(x, y).drawnPoints(xMin, xMax, columns, wholeLimit), expected);
}

void TestTrace::reductionKeepsEveryColumnsExtremes_data()
{
    QTest::addColumn<QVector<double>>("y");
    QTest::addColumn<double>("xMin");
    QTest::addColumn<double>("xMax");
    QTest::addColumn<int>("columns");

    // An odd count makes x run from 0 to exactly 100000, the end of the whole-sweep ranges below.
    const int count = 100001;
    QVector<double> peak(count, -30);
    // A column covers about 315 samples here, so a reduction that merely took every so many
    // samples would lose this one.
    peak[54321] = -2; // one sample wide
    QVector<double> null(count, -20);
    null[777] = -95;
    QVector<double> sine;
    for (int i = 0; i < count; ++i)
        sine.append(-40 + 10 * std::sin(i / 300.0));
    QVector<double> withGaps = noise(count, 20);
    // With 700 columns each covers about 143 samples, so every column contains at least one gap.
    for (int i = 0; i < count; i += 97)
        withGaps[i] = -Inf;

    QTest::newRow("noise, whole sweep") << noise(count, 40) << 0.0 << 100000.0 << 640;
    // Both edges fall between two samples, and a column covers about 7 of them, so column borders
    // do not line up with the data.
    QTest::newRow("noise, zoomed in") << noise(count, 40) << 31234.5 << 35678.9 << 640;
    QTest::newRow("narrow peak") << peak << 0.0 << 100000.0 << 317;
    QTest::newRow("narrow null") << null << 0.0 << 100000.0 << 1000;
    // Columns are 50 wide, so the first 100 of them lie before the data and must stay empty.
    QTest::newRow("sine, panned past the start") << sine << -5000.0 << 20000.0 << 500;
    QTest::newRow("infinite values among noise") << withGaps << 0.0 << 100000.0 << 700;
}

void TestTrace::reductionKeepsEveryColumnsExtremes()
{
    QFETCH(QVector<double>, y);
    QFETCH(double, xMin);
    QFETCH(double, xMax);
    QFETCH(int, columns);

    const QVector<double> x = ramp(y.size());
    const Trace trace(x, y);
    // Makes sure that the default limit is exceeded; a trace returned whole would satisfy the
    // extremes without any reduction.
    QVERIFY(trace.isLarge());
    const QVector<QPointF> drawn = trace.drawnPoints(xMin, xMax, columns);

    // Two points for each column and one neighbour beyond each edge: at most 1282 for 640 columns.
    QVERIFY(drawn.size() <= 2 * columns + 2);
    QCOMPARE(columnExtremes(drawn, xMin, xMax, columns),
             columnExtremes(allPoints(x, y), xMin, xMax, columns));
    // Strictly rising x shows that no point is repeated and that the line never runs backwards.
    for (int i = 1; i < drawn.size(); ++i)
        QVERIFY(drawn.at(i - 1).x() < drawn.at(i).x());
}

// Three x values and two y values cannot be paired, so nothing is kept, not even the two complete
// pairs.
void TestTrace::mismatchedLengthsGiveEmptyTrace()
{
    const Trace trace({ 1, 2, 3 }, { 1, 2 });
    QVERIFY(trace.isEmpty());
    QVERIFY(trace.drawnPoints(0, 3, 10).isEmpty());
    QVERIFY(!trace.xExtent());
}

// The expected value is an index into the trace, or -1 if no point lies within 6 pixels. The point
// (4, 5) is drawn at (40, 50).
void TestTrace::nearestPoint_data()
{
    QTest::addColumn<QVector<double>>("x");
    QTest::addColumn<QVector<double>>("y");
    QTest::addColumn<QPointF>("pointer");
    QTest::addColumn<int>("expected");

    // The plot of the mapping below: ten pixels to a unit, y upwards from the bottom edge.
    const QVector<double> steps = ramp(11);
    const QVector<double> flat(11, 5.0);
    QTest::newRow("on a point") << steps << flat << QPointF(40, 50) << 4;
    QTest::newRow("nearer of two neighbours") << steps << flat << QPointF(43, 52) << 4;
    // The offset is 4 across and 4.4 down: 16 + 19.36 = 35.36, just under the squared radius of
    // 36.
    QTest::newRow("just inside the radius") << steps << flat << QPointF(44, 54.4) << 4;
    QTest::newRow("beyond the radius") << steps << flat << QPointF(45, 59) << -1;
    QTest::newRow("far above the line") << steps << flat << QPointF(40, 20) << -1;
    // The first point has the pointer's x but lies 88 pixels below it. The second is 3 pixels to
    // the side and 2 above, so it wins.
    QTest::newRow("screen distance, not x, decides")
        << QVector<double> { 5, 5.3 } << QVector<double> { 0, 9 } << QPointF(50, 12) << 1;
    QTest::newRow("infinite value never picked")
        << QVector<double> { 4, 4.5 } << QVector<double> { -Inf, 5 } << QPointF(40, 50) << 1;
    QTest::newRow("descending x still found")
        << QVector<double> { 9, 7, 5, 3 } << QVector<double> { 1, 2, 3, 4 } << QPointF(51, 70) << 2;
    // The first two points coincide; the lower index is returned.
    QTest::newRow("first of two at the same place")
        << QVector<double> { 2, 2, 2 } << QVector<double> { 5, 5, 6 } << QPointF(20, 50) << 0;
    QTest::newRow("empty trace") << QVector<double> {} << QVector<double> {} << QPointF(0, 0) << -1;
}

void TestTrace::nearestPoint()
{
    QFETCH(QVector<double>, x);
    QFETCH(QVector<double>, y);
    QFETCH(QPointF, pointer);
    QFETCH(int, expected);

    PlotMapping mapping;
    mapping.plotArea = QRectF(0, 0, 100, 100);
    mapping.xMin = 0;
    mapping.xMax = 10;
    mapping.yMin = 0;
    mapping.yMax = 10;
    QCOMPARE(Trace(x, y).nearestPoint(mapping, pointer, 6), expected);
}

// Compares the search with a plain scan of all samples. About 5950 of them fall in the visible
// range, roughly nine to a pixel, so near neighbours compete closely.
void TestTrace::nearestPointMatchesFullSearch()
{
    const int count = 100001;
    const QVector<double> x = ramp(count, 100, 0.084);
    const QVector<double> y = noise(count, 60);
    const Trace trace(x, y);
    PlotMapping mapping;
    mapping.plotArea = QRectF(70, 40, 640, 300);
    mapping.xMin = 3000;
    mapping.xMax = 3500;
    mapping.yMin = -40;
    mapping.yMax = 40;
    const double radius = 5;

    int found = 0;
    for (int step = 0; step < 400; ++step) {
        // The pointer moves from 10 pixels left of the plot to 28 right of it. The factor 37
        // scatters its height between 30 and 349, so places above and below the plot occur as
        // well.
        const QPointF pointer(60 + step * 1.7, 30 + (step * 37) % 320);
        int expected = -1;
        double best = radius * radius;
        for (int i = 0; i < count; ++i) {
            const QPointF offset = mapping.toPosition(x.at(i), y.at(i)) - pointer;
            const double squared = QPointF::dotProduct(offset, offset);
            // A first hit may lie exactly on the radius, while later ones must be strictly nearer.
            // Ties therefore go to the lowest index, the rule that nearestPoint must share.
            if (squared <= best && (expected < 0 || squared < best)) {
                expected = i;
                best = squared;
            }
        }
        QCOMPARE(trace.nearestPoint(mapping, pointer, radius), expected);
        found += expected >= 0;
    }
    // Both outcomes occur, so the comparison above has shown something.
    QVERIFY(found > 20);
    QVERIFY(found < 380);
}

QTEST_APPLESS_MAIN(TestTrace)

#include "tst_trace.moc"
