// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/charts/callout.h"
#include "gui/charts/calloutgeometry.h"
#include "gui/charts/chart.h"
#include "gui/charts/chartview.h"

#include <QGesture>
#include <QGestureEvent>
#include <QGraphicsScene>
#include <QLocale>
#include <QMouseEvent>
#include <QTouchEvent>
#include <QWheelEvent>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>
#include <QtTest>

// Tests zooming, scrolling, callouts, theme colours and the drawing of large traces in a chart
// view. Before each test row, init() builds a line of eleven points in a plot of fixed size, so
// expected values can be worked out from pixel counts, and cleanup() destroys it afterwards. The
// mouse(), wheel() and drag() helpers deliver events synchronously to the viewport, so a test can
// read axis ranges, callouts and drawn points straight after them. The coordinate helpers convert
// under the current axes, so a pixel position worked out before a zoom or scroll no longer belongs
// to the same value afterwards.
QT_CHARTS_USE_NAMESPACE

namespace {

// Ranges are compared with a tolerance: zoom and scroll go through pixel arithmetic.
bool near(double actual, double expected)
{
    // The tolerance is relative above 1 and absolute below it: an expected 100 allows 0.0001, an
    // expected 0 allows 0.000001. Without the floor of 1, an expected 0 would have to match
    // exactly.
    return qAbs(actual - expected) <= 1e-6 * qMax(1.0, qAbs(expected));
}

QByteArray describe(double actual, double expected)
{
    // Twelve digits, because the default of six could print two values that failed the comparison
    // as the same number.
    return QByteArray::number(actual, 'g', 12) + " != " + QByteArray::number(expected, 'g', 12);
}

// 100,001 points from 0 to 100 of noise between -45 and -35 dB, with a peak of one point at
// x = 50 and a null of one point at x = 23.456.
void largeTrace(QVector<double> *x, QVector<double> *y)
{
    // A fixed seed gives the same noise in every run, so a failure can be repeated.
    quint32 state = 2024;
    for (int i = 0; i <= 100000; ++i) {
        // Unsigned arithmetic wraps modulo 2^32, which the generator relies on; a signed type
        // would overflow with undefined behaviour.
        state = state * 1664525u + 1013904223u;
        // Both vectors must be empty on entry. Only then does index i belong to x = i / 1000,
        // which the two fixed indexes below and the lookups in the tests depend on.
        x->append(i / 1000.0);
        // The upper 24 bits divided by 2^24 give a fraction from 0 up to but not including 1. A
        // shifted state of 2^23 gives 0.5 and so y = -40.
        y->append(-45 + 10 * double(state >> 8) / double(1u << 24));
    }
    (*y)[50000] = -5;
    (*y)[23456] = -49;
}

} // namespace

// A macro rather than a function, so that a failure returns from the test itself and is reported
// at its own line. Both arguments are evaluated twice, so they must have no side effects.
#define COMPARE_NEAR(actual, expected)                                                             \
    QVERIFY2(near((actual), (expected)), describe((actual), (expected)).constData())

// Drives a chart view with synthetic input and the series' signals, and observes it through
// the axis ranges and the callouts on the chart.
class TestChartView : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init() and cleanup() around each test function, and around each row where a
    // _data() slot supplies rows. A slot named like a test plus _data fills that test's table, so
    // the two must be renamed together.
    void init();
    void cleanup();

    void wheelZoomStopsAtLimit_data();
    void wheelZoomStopsAtLimit();
    void spaceResetsRangesAndZoomLimit();
    void arrowKeysScroll_data();
    void arrowKeysScroll();
    void dragPansWithPointerUntilRelease();

    void hoverShowsAndHidesOneCallout();
    void hoverShowsMeasuredPoints_data();
    void hoverShowsMeasuredPoints();
    void clickKeepsCalloutAndNextHoverMakesNew();
    void clickAwayOrDragKeepsNothing();
    void rightPressRemovesNewestThenArmsPanning();
    void removeAllCalloutsKeepsHoverCallout();
    void attachSeriesRestartsZoomLimit();
    void keptCalloutsFollowAnchor_data();
    void keptCalloutsFollowAnchor();

    void largeTraceIsDrawnPerPixelColumn_data();
    void largeTraceIsDrawnPerPixelColumn();
    void largeTraceHoverFindsMeasuredPoint();
    void hiddenViewDrawsLargeTraceWhenShown();

    void calloutThemeColour_data();
    void calloutThemeColour();
    void setCalloutThemeRecoloursCallouts();
    void keptCalloutIsPaintedInFillColour();

    void touchBeginStopsAnimationsUntilRelease_data();
    void touchBeginStopsAnimationsUntilRelease();
    void touchHoldsHoverUntilRelease();
    void panGestureScrolls_data();
    void panGestureScrolls();
    void pinchGestureZooms_data();
    void pinchGestureZooms();

    void viewWithoutLineSeries_data();
    void viewWithoutLineSeries();

private:
    // These helpers stay out of the private slots section, where Qt Test would treat those without
    // parameters as tests.
    QValueAxis *axisX() const;
    QValueAxis *axisY() const;
    QPoint viewportPosition(const QPointF &value) const;
    QPointF valueAt(const QPoint &viewportPos) const;
    QPointF anchorPlacement(const Callout *callout) const;
    QList<const Callout *> calloutsOnChart() const;
    const Callout *hoverCallout() const;
    void hover(const QPointF &value);
    void hoverAndClick(const QPointF &value);
    void wheel(int delta);
    void mouse(QEvent::Type type, const QPoint &pos, Qt::MouseButton button);
    void drag(const QPoint &from, const QPoint &to, Qt::MouseButton button);

    // These pointers are set anew by init() and are valid only until cleanup(), so nothing may be
    // kept from one row to the next.
    QLineSeries *series = nullptr;
    Chart *chart = nullptr;
    ChartView *view = nullptr;
};

// A failed check in here makes Qt Test skip the test function, so the tests can use the three
// pointers without checking them.
void TestChartView::init()
{
    // Measured points every 10 units, two of them off the -40 dB line.
    series = new QLineSeries;
    for (int x = 0; x <= 100; x += 10)
        series->append(x, x == 50 ? -25 : x == 70 ? -10 : -40);

    chart = new Chart;
    chart->legend()->hide();
    chart->addSeries(series);
    chart->createDefaultAxes();
    // Without animations the geometry is in its final state as soon as an event has been handled.
    // Tests that need animations switch them on themselves.
    chart->setAnimationOptions(QChart::NoAnimation);
    // Replaces the ranges that createDefaultAxes() took from the data. With the plot area below,
    // one x unit is 6.8 pixels and one y unit is 7.2 pixels. These are also the ranges the Space
    // key is expected to bring back.
    axisX()->setRange(0, 100);
    axisY()->setRange(-50, 0);

    // A fixed plot area keeps axis label widths from moving the plot between two readings.
    chart->setPlotArea(QRectF(80, 40, 680, 360));

    view = new ChartView(chart);
    view->resize(800, 450);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view));
}

void TestChartView::cleanup()
{
    // The chart and series go with the view, so their pointers are only cleared; deleting them
    // here as well would free them twice.
    delete view;
    view = nullptr;
    chart = nullptr;
    series = nullptr;
    // Undoes the German default locale that one of the tests sets, which would otherwise stay in
    // force for the tests after it.
    QLocale::setDefault(QLocale::system());
}

QValueAxis *TestChartView::axisX() const
{
    // An empty axis list yields null through value(0), and so does an axis of another type.
    // Callers use the result unchecked, so the chart needs its default axes first.
    return qobject_cast<QValueAxis *>(chart->axes(Qt::Horizontal).value(0));
}

QValueAxis *TestChartView::axisY() const
{
    return qobject_cast<QValueAxis *>(chart->axes(Qt::Vertical).value(0));
}

// Goes from data value to chart, scene and viewport coordinates, rounding to whole pixels at the
// end. With the initial ranges (50, -25) lies at x = 80 + 50 * 6.8 = 420 and y = 40 + 25 * 7.2 =
// 220 in the chart.
QPoint TestChartView::viewportPosition(const QPointF &value) const
{
    return view->mapFromScene(chart->mapToScene(chart->mapToPosition(value)));
}

// The reverse of viewportPosition(). Because that one rounds, a value sent there and back can
// differ by a fraction of a pixel.
QPointF TestChartView::valueAt(const QPoint &viewportPos) const
{
    return chart->mapToValue(chart->mapFromScene(view->mapToScene(viewportPos)));
}

// Works out where a callout belongs under the present axes. Callouts are children of the chart, so
// the result can be compared directly with their pos().
QPointF TestChartView::anchorPlacement(const Callout *callout) const
{
    return calloutPosition(chart->mapToPosition(callout->anchorValue()));
}

// Hidden callouts are included, since they remain children of the chart. Tests that care about
// visibility have to ask for it separately.
QList<const Callout *> TestChartView::calloutsOnChart() const
{
    QList<const Callout *> callouts;
    const QList<QGraphicsItem *> children = chart->childItems();
    for (const QGraphicsItem *item : children) {
        if (const auto callout = dynamic_cast<const Callout *>(item))
            callouts.append(callout);
    }
    return callouts;
}

// Finds the hover callout by elimination: whatever is on the chart and not kept. Null means either
// none or more than one, so a non-null result also proves that there is no stray callout. The one
// returned may be hidden.
const Callout *TestChartView::hoverCallout() const
{
    QList<const Callout *> hover = calloutsOnChart();
    for (int i = 0; i < view->keptCalloutCount(); ++i)
        hover.removeAll(view->keptCalloutAt(i));
    return hover.size() == 1 ? hover.first() : nullptr;
}

void TestChartView::hover(const QPointF &value)
{
    mouse(QEvent::MouseMove, viewportPosition(value), Qt::NoButton);
}

// The move comes first because the click is expected to keep the callout that hovering has brought
// up. Press and release share one position, so the pair cannot be taken for a drag.
void TestChartView::hoverAndClick(const QPointF &value)
{
    const QPoint position = viewportPosition(value);
    mouse(QEvent::MouseMove, position, Qt::NoButton);
    mouse(QEvent::MouseButtonPress, position, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, position, Qt::LeftButton);
}

void TestChartView::wheel(int delta)
{
    // The viewport's centre is at x = 400 or so, while the middle of the plot is at 420. A zoom
    // about the pointer would therefore shift the middle of the range, which the tests check.
    const QPoint centre = view->viewport()->rect().center();
    QWheelEvent event(centre, view->viewport()->mapToGlobal(centre), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view->viewport(), &event);
}

void TestChartView::mouse(QEvent::Type type, const QPoint &pos, Qt::MouseButton button)
{
    // On release the button is no longer held, as in a real event. For a move, the button argument
    // means the one held down during it.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
    QMouseEvent event(type, pos, view->viewport()->mapToGlobal(pos), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &event);
}

// Starts with a move without a button, so the hover state matches the starting point before the
// press. The pointer then jumps to the end in a single step.
void TestChartView::drag(const QPoint &from, const QPoint &to, Qt::MouseButton button)
{
    mouse(QEvent::MouseMove, from, Qt::NoButton);
    mouse(QEvent::MouseButtonPress, from, button);
    mouse(QEvent::MouseMove, to, button);
    mouse(QEvent::MouseButtonRelease, to, button);
}

void TestChartView::wheelZoomStopsAtLimit_data()
{
    // A step in divides the width by 1.1 and a step out divides it by 0.9. Steps out may exceed
    // steps in by one: after one step in, two steps out give 100 / 1.1 / 0.9 / 0.9 = 112.23 and
    // the third is refused.
    QTest::addColumn<QList<int>>("deltas");
    QTest::addColumn<QList<double>>("widths");

    // Widths of the horizontal range (100 at the start) after each wheel step.
    QTest::newRow("fresh view: one step out, then refused")
        << QList<int> { -120, -120 } << QList<double> { 111.111111111, 111.111111111 };
    QTest::newRow("delta 0 zooms in") << QList<int> { 0 } << QList<double> { 90.9090909091 };
    QTest::newRow("after one step in, two steps out")
        << QList<int> { 120, -120, -120, -120 }
        << QList<double> { 90.9090909091, 101.010101010, 112.233445567, 112.233445567 };
    QTest::newRow("steps in are never limited")
        << QList<int> { 120, 120, 120 }
        << QList<double> { 90.9090909091, 82.6446280992, 75.1314800902 };
}

void TestChartView::wheelZoomStopsAtLimit()
{
    QFETCH(QList<int>, deltas);
    QFETCH(QList<double>, widths);

    for (int step = 0; step < deltas.size(); ++step) {
        const double widthBefore = axisX()->max() - axisX()->min();
        QSignalSpy rangeSpy(axisX(), &QValueAxis::rangeChanged);
        wheel(deltas.at(step));
        COMPARE_NEAR(axisX()->max() - axisX()->min(), widths.at(step));
        // Zooming is about the middle of the plot, and a refused step changes nothing.
        COMPARE_NEAR((axisX()->min() + axisX()->max()) / 2, 50.0);
        if (qFuzzyCompare(widthBefore, widths.at(step)))
            QCOMPARE(rangeSpy.count(), 0);
    }
}

void TestChartView::spaceResetsRangesAndZoomLimit()
{
    // The second step is refused, so the zoom-out limit is already used up when Space is pressed.
    // That is what makes the last check of this test meaningful.
    wheel(-120);
    wheel(-120);
    QTest::keyClick(view, Qt::Key_Left);
    drag(QPoint(400, 200), QPoint(450, 260), Qt::LeftButton);
    // Guards against a vacuous pass: the ranges must really have moved before the reset is tested.
    QVERIFY(!near(axisX()->min(), 0.0));

    QTest::keyClick(view, Qt::Key_Space);
    COMPARE_NEAR(axisX()->min(), 0.0);
    COMPARE_NEAR(axisX()->max(), 100.0);
    COMPARE_NEAR(axisY()->min(), -50.0);
    COMPARE_NEAR(axisY()->max(), 0.0);

    // The reset also restarts the zoom-out limit.
    wheel(-120);
    COMPARE_NEAR(axisX()->max() - axisX()->min(), 111.111111111);
}

void TestChartView::arrowKeysScroll_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QPointF>("pixels");

    // Pixels towards larger values of each axis.
    QTest::newRow("left shows smaller x") << int(Qt::Key_Left) << QPointF(-10, 0);
    QTest::newRow("right shows larger x") << int(Qt::Key_Right) << QPointF(10, 0);
    QTest::newRow("up shows larger y") << int(Qt::Key_Up) << QPointF(0, 10);
    QTest::newRow("down shows smaller y") << int(Qt::Key_Down) << QPointF(0, -10);
}

void TestChartView::arrowKeysScroll()
{
    QFETCH(int, key);
    QFETCH(QPointF, pixels);

    // A key press scrolls by 10 pixels, converted here to axis units: 10 * 100 / 680 = 1.47 in x
    // and 10 * 50 / 360 = 1.39 in y. Both ends shift alike, so the widths stay the same.
    const QRectF plot = chart->plotArea();
    QTest::keyClick(view, Qt::Key(key));

    const double dx = pixels.x() * 100 / plot.width();
    const double dy = pixels.y() * 50 / plot.height();
    COMPARE_NEAR(axisX()->min(), dx);
    COMPARE_NEAR(axisX()->max(), 100 + dx);
    COMPARE_NEAR(axisY()->min(), -50 + dy);
    COMPARE_NEAR(axisY()->max(), dy);
}

void TestChartView::dragPansWithPointerUntilRelease()
{
    const QPoint start(400, 200);
    const QPoint end(470, 250);
    // The value under the pointer at the press; it has to be read before the drag changes the
    // axes.
    const QPointF grabbed = valueAt(start);

    mouse(QEvent::MouseMove, start, Qt::NoButton);
    mouse(QEvent::MouseButtonPress, start, Qt::LeftButton);
    mouse(QEvent::MouseMove, end, Qt::LeftButton);

    const QPointF underPointer = valueAt(end);
    COMPARE_NEAR(underPointer.x(), grabbed.x());
    COMPARE_NEAR(underPointer.y(), grabbed.y());
    // The drag goes 70 pixels right and 50 down, so x starts at about -10.3 and y ends at about
    // 6.9.
    QVERIFY(axisX()->min() < 0);
    QVERIFY(axisY()->max() > 0);

    mouse(QEvent::MouseButtonRelease, end, Qt::LeftButton);
    // Created after the release, so it counts only range changes caused by the move without a
    // button.
    QSignalSpy rangeSpy(axisX(), &QValueAxis::rangeChanged);
    mouse(QEvent::MouseMove, start, Qt::NoButton);
    QCOMPARE(rangeSpy.count(), 0);
}

void TestChartView::hoverShowsAndHidesOneCallout()
{
    // German writes a decimal comma. The texts expected below have a point, so they show that the
    // callout format does not follow the default locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QSignalSpy lineHovered(series, &QLineSeries::hovered);

    hover(QPointF(70, -10));
    const Callout *callout = hoverCallout();
    QVERIFY(callout);
    QVERIFY(callout->isVisible());
    QCOMPARE(callout->text(), QStringLiteral("X: 70 \nY: -10 "));
    QCOMPARE(callout->anchorValue(), QPointF(70, -10));
    QCOMPARE(callout->pos(), anchorPlacement(callout));
    // The balloon's bounds reach down to the point it describes.
    QVERIFY(callout->boundingRect().contains(
        callout->mapFromParent(chart->mapToPosition(callout->anchorValue()))));

    // The line passes through -25 at x = 75 and the nearest measured points are more than 34
    // pixels away. The callout is expected to be hidden but not deleted, as the same pointer is
    // used again below.
    hover(QPointF(75, -30));
    QVERIFY(!callout->isVisible());

    hover(QPointF(50, -25));
    QCOMPARE(calloutsOnChart().size(), 1);
    QCOMPARE(hoverCallout(), callout);
    QVERIFY(callout->isVisible());
    QCOMPARE(callout->text(), QStringLiteral("X: 50 \nY: -25 "));

    // The slot writes any point in the callout format.
    view->tooltip(QPointF(0.00001, 1234567.8), true);
    // Values are written with six significant digits, so 1234567.8 is rounded and takes an
    // exponent.
    QCOMPARE(callout->text(), QStringLiteral("X: 1e-05 \nY: 1.23457e+06 "));

    // The chart's own hit-testing of the line is not asked.
    QCOMPARE(lineHovered.count(), 0);
}

void TestChartView::hoverShowsMeasuredPoints_data()
{
    QTest::addColumn<QPointF>("pointedAt");
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QPointF>("anchor");

    QTest::newRow("on a point") << QPointF(30, -40) << QPoint(0, 0) << true << QPointF(30, -40);
    // The offset (4, -3) is 5 pixels from the point and (6, 5) in the next row about 7.8, so the
    // two rows enclose the picking distance from both sides.
    QTest::newRow("a few pixels off")
        << QPointF(70, -10) << QPoint(4, -3) << true << QPointF(70, -10);
    QTest::newRow("too far off") << QPointF(70, -10) << QPoint(6, 5) << false << QPointF();
    QTest::newRow("on the line between two points, not a measured one")
        << QPointF(45, -32.5) << QPoint(0, 0) << false << QPointF();
    QTest::newRow("outside the plot") << QPointF(-20, -40) << QPoint(0, 0) << false << QPointF();
}

void TestChartView::hoverShowsMeasuredPoints()
{
    QFETCH(QPointF, pointedAt);
    QFETCH(QPoint, offset);
    QFETCH(bool, shown);
    QFETCH(QPointF, anchor);

    // Brings up a visible callout first, so rows that expect none test that it gets hidden and not
    // merely that it was never made.
    hover(QPointF(0, -40));
    const Callout *callout = hoverCallout();
    QVERIFY(callout && callout->isVisible());

    mouse(QEvent::MouseMove, viewportPosition(pointedAt) + offset, Qt::NoButton);
    QCOMPARE(callout->isVisible(), shown);
    if (shown) {
        QCOMPARE(callout->anchorValue(), anchor);
        QCOMPARE(callout->text(), calloutLabel(anchor));
    }
}

void TestChartView::clickKeepsCalloutAndNextHoverMakesNew()
{
    hoverAndClick(QPointF(20, -40));
    QCOMPARE(view->keptCalloutCount(), 1);
    // The kept callout must stay the same object with the same text and place while later hovers
    // use another one, hence the pointer and the position saved here.
    const Callout *first = view->keptCalloutAt(0);
    const QPointF firstPos = first->pos();
    QVERIFY(first->isVisible());
    QCOMPARE(first->zValue(), 11.0);

    hover(QPointF(80, -40));
    QCOMPARE(calloutsOnChart().size(), 2);
    QVERIFY(hoverCallout() != first);
    QCOMPARE(first->text(), calloutLabel(QPointF(20, -40)));
    QCOMPARE(first->pos(), firstPos);

    // Hovering over nothing hides the hover callout only; kept ones stay visible.
    hover(QPointF(75, -30));
    QVERIFY(first->isVisible());

    hoverAndClick(QPointF(60, -40));
    QCOMPARE(view->keptCalloutCount(), 2);
    // Kept callouts are listed oldest first, so a new one goes to the end and earlier indexes stay
    // valid.
    QCOMPARE(view->keptCalloutAt(0), first);
    QCOMPARE(view->keptCalloutAt(1)->anchorValue(), QPointF(60, -40));
}

void TestChartView::clickAwayOrDragKeepsNothing()
{
    // A click without a point under it.
    hoverAndClick(QPointF(45, -10));
    QCOMPARE(view->keptCalloutCount(), 0);
    // The list is empty, not just without visible entries: no callout is made until a point has
    // been hit.
    QVERIFY(calloutsOnChart().isEmpty());

    // A drag that starts on a point pans instead.
    const QPoint onPoint = viewportPosition(QPointF(30, -40));
    drag(onPoint, onPoint + QPoint(40, 0), Qt::LeftButton);
    QCOMPARE(view->keptCalloutCount(), 0);
    // Moving 40 pixels right shifts the range by 40 * 100 / 680, so x starts at about -5.9.
    QVERIFY(axisX()->min() < 0);
}

void TestChartView::rightPressRemovesNewestThenArmsPanning()
{
    hoverAndClick(QPointF(20, -40));
    hoverAndClick(QPointF(80, -40));
    const Callout *oldest = view->keptCalloutAt(0);
    QSignalSpy rangeSpy(axisX(), &QValueAxis::rangeChanged);

    // A right press that removes a callout does not arm panning.
    drag(QPoint(400, 150), QPoint(460, 180), Qt::RightButton);
    QCOMPARE(view->keptCalloutCount(), 1);
    QCOMPARE(view->keptCalloutAt(0), oldest);
    // One kept callout plus the one for hovering. The chart therefore holds one more than
    // keptCalloutCount(), here and after the next press.
    QCOMPARE(calloutsOnChart().size(), 2);

    drag(QPoint(400, 150), QPoint(460, 180), Qt::RightButton);
    QCOMPARE(view->keptCalloutCount(), 0);
    QCOMPARE(calloutsOnChart().size(), 1);
    QCOMPARE(rangeSpy.count(), 0);

    drag(QPoint(400, 150), QPoint(460, 180), Qt::RightButton);
    // With no kept callouts left, the same gesture pans: 60 pixels right moves the start of x to
    // about -8.8.
    QVERIFY(rangeSpy.count() > 0);
    QVERIFY(axisX()->min() < 0);
}

void TestChartView::removeAllCalloutsKeepsHoverCallout()
{
    hoverAndClick(QPointF(20, -40));
    hoverAndClick(QPointF(80, -40));
    hover(QPointF(40, -40));
    // From here on this name hides the hover() helper, so further hovering has to come before it.
    const Callout *hover = hoverCallout();
    QVERIFY(hover);

    view->removeAllCallouts();
    QCOMPARE(view->keptCalloutCount(), 0);
    QCOMPARE(calloutsOnChart(), QList<const Callout *> { hover });
    QVERIFY(hover->isVisible());
}

void TestChartView::attachSeriesRestartsZoomLimit()
{
    // Uses up the one step out that a fresh view allows. Without a restart of the limit, the step
    // at the end of the test would be refused.
    wheel(-120);
    view->attachSeries();
    // Attached twice on purpose: if the connections added up, the single click below could keep
    // more than one callout.
    view->attachSeries();

    hoverAndClick(QPointF(20, -40));
    QCOMPARE(view->keptCalloutCount(), 1);
    QCOMPARE(calloutsOnChart().size(), 2);

    // One more step out is allowed.
    const double width = axisX()->max() - axisX()->min();
    wheel(-120);
    COMPARE_NEAR(axisX()->max() - axisX()->min(), width / 0.9);
}

enum class ViewAction { Pan, WheelIn, WheelOut, Space, KeyLeft, KeyUp, Resize };
// Lets the enum travel through QVariant, which the QtTest columns and QFETCH need. It has to stand
// at namespace scope, after the enum and before its first use in a column.
Q_DECLARE_METATYPE(ViewAction)

void TestChartView::keptCalloutsFollowAnchor_data()
{
    QTest::addColumn<ViewAction>("action");
    QTest::addColumn<bool>("follows");

    QTest::newRow("pan") << ViewAction::Pan << true;
    QTest::newRow("wheel in") << ViewAction::WheelIn << true;
    QTest::newRow("wheel out") << ViewAction::WheelOut << true;
    QTest::newRow("space") << ViewAction::Space << true;
    QTest::newRow("left arrow") << ViewAction::KeyLeft << true;
    QTest::newRow("up arrow") << ViewAction::KeyUp << true;
    QTest::newRow("window resize") << ViewAction::Resize << true;
}

void TestChartView::keptCalloutsFollowAnchor()
{
    QFETCH(ViewAction, action);
    QFETCH(bool, follows);

    // Zoomed in first, so that Space has something to reset.
    wheel(120);
    hoverAndClick(QPointF(30, -40));
    hoverAndClick(QPointF(70, -10));
    hover(QPointF(40, -40));
    const Callout *hover = hoverCallout();
    QVERIFY(hover);
    // Unlike the kept callouts, the hover callout is expected to stay put when the view changes,
    // although its point moves.
    const QPointF hoverPos = hover->pos();
    QList<QPointF> placedAt;
    for (int i = 0; i < view->keptCalloutCount(); ++i)
        placedAt.append(view->keptCalloutAt(i)->pos());

    switch (action) {
    case ViewAction::Pan:
        drag(QPoint(400, 200), QPoint(430, 240), Qt::LeftButton);
        break;
    case ViewAction::WheelIn:
        wheel(120);
        break;
    case ViewAction::WheelOut:
        wheel(-120);
        break;
    case ViewAction::Space:
        QTest::keyClick(view, Qt::Key_Space);
        break;
    case ViewAction::KeyLeft:
        QTest::keyClick(view, Qt::Key_Left);
        break;
    case ViewAction::KeyUp:
        QTest::keyClick(view, Qt::Key_Up);
        break;
    case ViewAction::Resize: {
        const QRectF plotBefore = chart->plotArea();
        // The plot area is laid out with the view again, as in a window.
        chart->setPlotArea(QRectF());
        view->resize(1000, 560);
        // The new layout may arrive only with later events, so this keeps processing them until
        // the plot has grown beyond its fixed width of 680.
        QTRY_VERIFY(chart->plotArea().width() > plotBefore.width());
        break;
    }
    }

    for (int i = 0; i < view->keptCalloutCount(); ++i) {
        const Callout *callout = view->keptCalloutAt(i);
        // Every action moves the anchored points, so both outcomes are distinguishable.
        QVERIFY(anchorPlacement(callout) != placedAt.at(i));
        QCOMPARE(callout->pos(), follows ? anchorPlacement(callout) : placedAt.at(i));
    }
    QCOMPARE(hover->pos(), hoverPos);
}

enum class PlotChange { None, ZoomIn, Pan, Resize };
Q_DECLARE_METATYPE(PlotChange)

void TestChartView::largeTraceIsDrawnPerPixelColumn_data()
{
    QTest::addColumn<PlotChange>("change");
    QTest::addColumn<bool>("peakShown");

    QTest::newRow("as shown") << PlotChange::None << true;
    QTest::newRow("zoomed in") << PlotChange::ZoomIn << true;
    QTest::newRow("panned away from the peak") << PlotChange::Pan << false;
    QTest::newRow("resized") << PlotChange::Resize << true;
}

void TestChartView::largeTraceIsDrawnPerPixelColumn()
{
    QFETCH(PlotChange, change);
    QFETCH(bool, peakShown);

    QVector<double> x;
    QVector<double> y;
    largeTrace(&x, &y);
    view->setTrace(x, y);
    QCOMPARE(view->trace().size(), 100001);
    QCOMPARE(int(chart->animationOptions()), int(QChart::NoAnimation));

    switch (change) {
    case PlotChange::None:
        break;
    case PlotChange::ZoomIn:
        // Five steps leave 100 / 1.1^5 = 62.1 units, from about 19 to 81, so both the peak at 50
        // and the null at 23.456 are still in range. The peak of -5 is then above the visible y
        // range, but must still be passed to the series.
        for (int step = 0; step < 5; ++step)
            wheel(120);
        break;
    case PlotChange::Pan:
        // Moves 500 pixels left, so x runs from about 73.5 to 173.5. The peak at 50 is out of
        // range, and the data, which ends at 100, covers about 180 of the 680 pixels.
        drag(QPoint(700, 200), QPoint(200, 200), Qt::LeftButton);
        break;
    case PlotChange::Resize:
        chart->setPlotArea(QRectF());
        view->resize(1200, 500);
        QTRY_VERIFY(chart->plotArea().width() > 800);
        break;
    }

    const QVector<QPointF> drawn = series->pointsVector();
    // Columns are counted in device pixels: a width of 680 at a ratio of 2 gives 1360. The upper
    // bound allows two points per column, plus one beyond each edge of the range.
    const int columns = qCeil(chart->plotArea().width() * view->devicePixelRatioF());
    // At least half the plot holds data in every case.
    QVERIFY2(drawn.size() > columns / 2 && drawn.size() <= 2 * columns + 2,
             QByteArray::number(drawn.size()) + " points for " + QByteArray::number(columns)
                 + " columns");
    // The line runs on past the edges of the visible range where there is data beyond them.
    if (x.first() < axisX()->min())
        QVERIFY(drawn.first().x() < axisX()->min());
    if (x.last() > axisX()->max())
        QVERIFY(drawn.last().x() > axisX()->max());
    // A peak of one point among 100,001 would be lost if the trace were thinned by taking every
    // nth point, so its presence shows that each column's extremes are kept.
    QCOMPARE(drawn.contains(QPointF(50, -5)), peakShown);
    if (axisX()->min() < 23.456 && axisX()->max() > 23.456)
        QVERIFY(drawn.contains(QPointF(23.456, -49)));
    // Only measured points are drawn.
    for (const QPointF &point : drawn)
        QCOMPARE(point.y(), y.at(qRound(point.x() * 1000)));
}

void TestChartView::largeTraceHoverFindsMeasuredPoint()
{
    QVector<double> x;
    QVector<double> y;
    largeTrace(&x, &y);
    view->setTrace(x, y);

    hover(QPointF(50, -5));
    QVERIFY(hoverCallout() && hoverCallout()->isVisible());
    QCOMPARE(hoverCallout()->anchorValue(), QPointF(50, -5));

    // In the band of noise some measured point lies within reach of the pointer.
    const QPoint inBand = viewportPosition(QPointF(61.2345, -40)) + QPoint(0, 1);
    mouse(QEvent::MouseMove, inBand, Qt::NoButton);
    QVERIFY(hoverCallout()->isVisible());
    const QPointF anchor = hoverCallout()->anchorValue();
    // Rounding x * 1000 recovers the index, as x was made by dividing it by 1000 and the product
    // may be off by a tiny fraction. An interpolated point would not match the stored y.
    QCOMPARE(anchor.y(), y.at(qRound(anchor.x() * 1000)));
    // The extra pixel covers the rounding of the anchor to whole pixels, which can move it by up
    // to about 0.7.
    QVERIFY(QLineF(viewportPosition(anchor), inBand).length() <= ChartView::PickRadius + 1);
}

void TestChartView::hiddenViewDrawsLargeTraceWhenShown()
{
    QVector<double> x;
    QVector<double> y;
    largeTrace(&x, &y);
    view->hide();
    view->setTrace(x, y);
    // Setting a large trace on a hidden view also clears the eleven points from init(), leaving
    // the series empty until the view is shown.
    QCOMPARE(series->count(), 0);

    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view));
    QVERIFY(series->count() > 0);
    QVERIFY(series->pointsVector().contains(QPointF(50, -5)));

    // A small trace is drawn whole at once, shown or not.
    view->hide();
    view->setTrace({ 10, 20, 30 }, { -1, -2, -3 });
    QCOMPARE(series->pointsVector(), (QVector<QPointF> { { 10, -1 }, { 20, -2 }, { 30, -3 } }));
}

void TestChartView::calloutThemeColour_data()
{
    // Plain int rather than the theme enum, so the last two rows can pass values outside it. Those
    // fall back to the colour of the light theme.
    QTest::addColumn<int>("theme");
    QTest::addColumn<QColor>("colour");

    QTest::newRow("light (default)") << int(QChart::ChartThemeLight) << QColor("#f0f0f0");
    QTest::newRow("blue cerulean") << int(QChart::ChartThemeBlueCerulean) << QColor("#40434a");
    QTest::newRow("dark") << int(QChart::ChartThemeDark) << QColor("#121218");
    QTest::newRow("brown sand") << int(QChart::ChartThemeBrownSand) << QColor("#9e8965");
    QTest::newRow("blue ncs") << int(QChart::ChartThemeBlueNcs) << QColor("#018bba");
    QTest::newRow("high contrast") << int(QChart::ChartThemeHighContrast) << QColor("#ffab03");
    QTest::newRow("blue icy") << int(QChart::ChartThemeBlueIcy) << QColor("#cee7f0");
    QTest::newRow("qt") << int(QChart::ChartThemeQt) << QColor("#f0f0f0");
    QTest::newRow("negative") << -1 << QColor("#f0f0f0");
    QTest::newRow("past the last theme") << 8 << QColor("#f0f0f0");
}

void TestChartView::calloutThemeColour()
{
    QFETCH(int, theme);
    QFETCH(QColor, colour);
    QCOMPARE(calloutColorForTheme(theme), colour);
    QCOMPARE(calloutColorForTheme(theme).alpha(), 255);
}

void TestChartView::setCalloutThemeRecoloursCallouts()
{
    hoverAndClick(QPointF(20, -40));
    QCOMPARE(view->keptCalloutAt(0)->color(), QColor("#f0f0f0"));

    view->setCalloutTheme(QChart::ChartThemeDark);
    QCOMPARE(view->keptCalloutAt(0)->color(), QColor("#121218"));

    hover(QPointF(60, -40));
    // The new colour must reach callouts shown after the change as well as those already kept.
    QCOMPARE(hoverCallout()->color(), QColor("#121218"));
}

void TestChartView::keptCalloutIsPaintedInFillColour()
{
    view->setCalloutTheme(QChart::ChartThemeBlueNcs);
    hoverAndClick(QPointF(50, -25));
    const Callout *callout = view->keptCalloutAt(0);

    // Just inside the top edge of the balloon, above the text and clear of the rounded corners.
    const QPointF inBalloon = callout->mapToScene(QPointF(20, 2.5));
    // Renders the view into an image. The comparison is exact, so the sampled pixel must be plain
    // fill without text or a smoothed edge.
    const QImage image = view->grab().toImage();
    QCOMPARE(image.pixelColor(view->mapFromScene(inBalloon)), QColor("#018bba"));
}

void TestChartView::touchBeginStopsAnimationsUntilRelease_data()
{
    QTest::addColumn<int>("animationsEnabled");
    QTest::addColumn<int>("afterRelease");

    // The animations after a release follow the setting and not the earlier options: AllAnimations
    // before the touch becomes grid and axes only.
    QTest::newRow("enabled: grid and axes only") << 1 << int(QChart::GridAxisAnimations);
    QTest::newRow("disabled: left alone") << 0 << int(QChart::NoAnimation);
}

void TestChartView::touchBeginStopsAnimationsUntilRelease()
{
    QFETCH(int, animationsEnabled);
    QFETCH(int, afterRelease);

    view->setAnimationsEnabled(animationsEnabled);
    // Set after setAnimationsEnabled(), so the touch finds all animations on in both rows and the
    // check for none has something to detect.
    chart->setAnimationOptions(QChart::AllAnimations);

    QTouchDevice *device = QTest::createTouchDevice();
    QTouchEvent::TouchPoint point(0);
    point.setState(Qt::TouchPointPressed);
    point.setPos(QPointF(400, 200));
    QTouchEvent touch(QEvent::TouchBegin, device, Qt::NoModifier, Qt::TouchPointPressed, { point });
    QCoreApplication::sendEvent(view->viewport(), &touch);
    QCOMPARE(int(chart->animationOptions()), int(QChart::NoAnimation));

    // The touch is ended by a mouse release, with no touch end event sent.
    mouse(QEvent::MouseButtonRelease, QPoint(400, 200), Qt::LeftButton);
    QCOMPARE(int(chart->animationOptions()), afterRelease);
}

void TestChartView::touchHoldsHoverUntilRelease()
{
    const QPoint onPoint = viewportPosition(QPointF(30, -40));
    const QPoint offLine(400, 100);

    QTouchDevice *device = QTest::createTouchDevice();
    QTouchEvent::TouchPoint point(0);
    point.setState(Qt::TouchPointPressed);
    point.setPos(offLine);
    QTouchEvent touch(QEvent::TouchBegin, device, Qt::NoModifier, Qt::TouchPointPressed, { point });
    QCoreApplication::sendEvent(view->viewport(), &touch);

    // A finger has no hover: while touching, moves show no callout.
    mouse(QEvent::MouseMove, offLine, Qt::NoButton);
    mouse(QEvent::MouseMove, onPoint, Qt::NoButton);
    // Accepts both outcomes that show nothing: no callout made yet, or one that is hidden.
    QVERIFY(!hoverCallout() || !hoverCallout()->isVisible());

    mouse(QEvent::MouseButtonRelease, offLine, Qt::LeftButton);
    // Moves again through the same two positions as during the touch, so only the release can
    // explain the different result.
    mouse(QEvent::MouseMove, offLine, Qt::NoButton);
    mouse(QEvent::MouseMove, onPoint, Qt::NoButton);
    QVERIFY(hoverCallout() && hoverCallout()->isVisible());
    QCOMPARE(hoverCallout()->anchorValue(), QPointF(30, -40));
}

void TestChartView::panGestureScrolls_data()
{
    QTest::addColumn<QPointF>("delta");

    QTest::newRow("right shows larger x") << QPointF(20, 0);
    QTest::newRow("left shows smaller x") << QPointF(-30, 0);
    QTest::newRow("up shows smaller y") << QPointF(0, -15);
    QTest::newRow("diagonal") << QPointF(12, 8);
}

void TestChartView::panGestureScrolls()
{
    QFETCH(QPointF, delta);

    const QRectF plot = chart->plotArea();
    QPanGesture pan;
    // Last offset and offset share a base of (5, 5), so only their difference is the movement.
    // Code that used the whole offset would be 5 pixels out on each axis.
    pan.setLastOffset(QPointF(5, 5));
    pan.setOffset(QPointF(5, 5) + delta);
    QGestureEvent event({ &pan });
    QVERIFY(chart->scene()->sendEvent(chart, &event));

    // A positive movement raises the range: 20 pixels right gives 20 * 100 / 680 = 2.94 as the new
    // start of x.
    COMPARE_NEAR(axisX()->min(), delta.x() * 100 / plot.width());
    COMPARE_NEAR(axisY()->min(), -50 + delta.y() * 50 / plot.height());
}

void TestChartView::pinchGestureZooms_data()
{
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<bool>("scaleChanged");
    QTest::addColumn<double>("width");

    QTest::newRow("spread zooms in") << 2.0 << true << 50.0;
    // The width is divided by the scale factor, so 0.5 doubles it to 200. That is well past the
    // 111 at which the wheel stops on a fresh view.
    QTest::newRow("pinch zooms out") << 0.5 << true << 200.0;
    QTest::newRow("scale not changed") << 2.0 << false << 100.0;
}

void TestChartView::pinchGestureZooms()
{
    QFETCH(qreal, scale);
    QFETCH(bool, scaleChanged);
    QFETCH(double, width);

    QPinchGesture pinch;
    pinch.setScaleFactor(scale);
    // The scale factor is set in every row, but without its change flag it must be ignored, even
    // at 2.
    pinch.setChangeFlags(scaleChanged ? QPinchGesture::ScaleFactorChanged
                                      : QPinchGesture::CenterPointChanged);
    QGestureEvent event({ &pinch });
    QVERIFY(chart->scene()->sendEvent(chart, &event));

    COMPARE_NEAR(axisX()->max() - axisX()->min(), width);
    COMPARE_NEAR((axisX()->min() + axisX()->max()) / 2, 50.0);
}

void TestChartView::viewWithoutLineSeries_data()
{
    QTest::addColumn<bool>("withScatter");

    QTest::newRow("no series") << false;
    QTest::newRow("scatter series first") << true;
}

void TestChartView::viewWithoutLineSeries()
{
    QFETCH(bool, withScatter);

    auto other = new Chart;
    QScatterSeries *scatter = nullptr;
    if (withScatter) {
        scatter = new QScatterSeries;
        scatter->append(10, 10);
        scatter->append(20, 30);
        other->addSeries(scatter);
        other->addSeries(new QLineSeries);
        other->createDefaultAxes();
    }
    // The view lives on the stack and takes the chart with it when the test returns, so the chart
    // is not deleted here.
    ChartView otherView(other);
    otherView.resize(400, 300);
    otherView.show();
    QVERIFY(QTest::qWaitForWindowExposed(&otherView));
    otherView.attachSeries();

    // The signals are emitted by hand after attachSeries(), so a callout would appear if the view
    // had connected itself to the scatter series.
    if (scatter) {
        emit scatter->hovered(QPointF(10, 10), true);
        emit scatter->clicked(QPointF(10, 10));
    }
    QTest::keyClick(&otherView, Qt::Key_Right);
    QTest::keyClick(&otherView, Qt::Key_Space);
    QCOMPARE(otherView.keptCalloutCount(), 0);
    const QList<QGraphicsItem *> children = other->childItems();
    for (const QGraphicsItem *item : children)
        QVERIFY(!dynamic_cast<const Callout *>(item));

    // The view still zooms without callouts.
    if (scatter) {
        // Only the chart with series has axes to measure. The event is built here because wheel()
        // sends to the view made by init().
        const auto axis = qobject_cast<QValueAxis *>(other->axes(Qt::Horizontal).value(0));
        const double width = axis->max() - axis->min();
        QWheelEvent event(QPointF(200, 150), QPointF(200, 150), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(otherView.viewport(), &event);
        COMPARE_NEAR(axis->max() - axis->min(), width / 1.1);
    }
}

// Supplies main() with an application object and runs the test slots. The moc output is included
// below because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestChartView)

#include "tst_chartview.moc"
