// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/charts/calloutgeometry.h"

#include <QLocale>
#include <QtTest>

#include <optional>

// Feeds plain points and rectangles to the free functions that lay out a chart callout and
// compares the exact results, with no chart or painter involved. The tables cover the label text,
// the offset from the anchor, the frame around the text, the bounds including the anchor, and the
// piece of frame edge where the pointer starts. The declaration here lets an optional line be a
// data column, so that "no pointer" can be an expected value.
Q_DECLARE_METATYPE(std::optional<QLineF>)

// Checks the callout's text and placement rules without painting.
class TestCalloutGeometry : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void label_data();
    void label();

    void placementFollowsAnchor();
    void frameStartsAtItemOrigin();

    void bounds_data();
    void bounds();

    void pointerBase_data();
    void pointerBase();

private:
    // Holds the process-wide default locale between initTestCase(), which replaces it, and
    // cleanupTestCase(), which puts it back.
    QLocale savedDefault;
};

void TestCalloutGeometry::initTestCase()
{
    // A locale with a decimal comma and group dots shows any leak of locale formatting.
    savedDefault = QLocale();
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

void TestCalloutGeometry::cleanupTestCase()
{
    QLocale::setDefault(savedDefault);
}

void TestCalloutGeometry::label_data()
{
    QTest::addColumn<QPointF>("value");
    QTest::addColumn<QString>("text");

    // Both numbers are cut to six significant digits, so -45.123456 becomes -45.1235. The space
    // before the line break and the one at the end belong to the expected text.
    QTest::newRow("six significant digits")
        << QPointF(1500, -45.123456) << "X: 1500 \nY: -45.1235 ";
    // Six digits cannot hold the seven before the decimal point, hence the exponent; 999999 below
    // just fits and stays fixed.
    QTest::newRow("large becomes exponent") << QPointF(1234567.8, 0) << "X: 1.23457e+06 \nY: 0 ";
    QTest::newRow("below 1e-4 becomes exponent") << QPointF(0.00001, 0) << "X: 1e-05 \nY: 0 ";
    QTest::newRow("1e-4 stays fixed") << QPointF(0.0001, 0) << "X: 0.0001 \nY: 0 ";
    QTest::newRow("no group separators") << QPointF(999999, -1000.5) << "X: 999999 \nY: -1000.5 ";
    QTest::newRow("trailing zeros removed") << QPointF(2.5, 100.0) << "X: 2.5 \nY: 100 ";
    QTest::newRow("two exponent digits") << QPointF(1e-7, 3e20) << "X: 1e-07 \nY: 3e+20 ";
    // Six digits of 9.999996 round to 10.0000, and the trailing zeros are then dropped.
    QTest::newRow("rounding carries") << QPointF(9.999996, -0.5) << "X: 10 \nY: -0.5 ";
}

void TestCalloutGeometry::label()
{
    QFETCH(QPointF, value);
    QFETCH(QString, text);
    QCOMPARE(calloutLabel(value), text);
}

void TestCalloutGeometry::placementFollowsAnchor()
{
    // The callout sits 10 to the right of its anchor and 50 above it: 200 + 10 and 300 - 50.
    QCOMPARE(calloutPosition(QPointF(200, 300)), QPointF(210, 250));
    QCOMPARE(calloutPosition(QPointF(-4.5, 20)), QPointF(5.5, -30));
}

void TestCalloutGeometry::frameStartsAtItemOrigin()
{
    // Left-aligned text is measured from (0, 0); text inset and frame margin cancel out.
    const QRectF text = calloutTextRect(QRectF(0, 0, 64, 30));
    QCOMPARE(text, QRectF(5, 5, 64, 30));
    // The frame adds 5 on every side: 64 + 10 by 30 + 10, starting at 5 - 5 = 0.
    QCOMPARE(calloutFrame(text), QRectF(0, 0, 74, 40));
}

void TestCalloutGeometry::bounds_data()
{
    QTest::addColumn<QPointF>("anchor");
    QTest::addColumn<QRectF>("bounds");

    const QRectF frame(0, 0, 80, 40);
    QTest::newRow("inside") << QPointF(30, 20) << frame;
    // The bounds are the smallest rectangle holding frame and anchor: the left edge moves to -10,
    // so the width is 90, and the bottom moves to 50.
    QTest::newRow("below left, usual placement") << QPointF(-10, 50) << QRectF(-10, 0, 90, 50);
    QTest::newRow("above right") << QPointF(100, -20) << QRectF(0, -20, 100, 60);
}

void TestCalloutGeometry::bounds()
{
    QFETCH(QPointF, anchor);
    QFETCH(QRectF, bounds);
    QCOMPARE(calloutBounds(QRectF(0, 0, 80, 40), anchor), bounds);
}

void TestCalloutGeometry::pointerBase_data()
{
    QTest::addColumn<QRectF>("frame");
    QTest::addColumn<QPointF>("anchor");
    QTest::addColumn<bool>("valueOrigin");
    QTest::addColumn<std::optional<QLineF>>("base");

    // Frame 100 x 40 at the item's origin: centre (50, 20), right 100, bottom 40.
    const QRectF frame(0, 0, 100, 40);
    const std::optional<QLineF> none;

    QTest::newRow("inside") << frame << QPointF(50, 20) << false << none;
    QTest::newRow("on the edge counts as inside") << frame << QPointF(100, 40) << false << none;
    // The same anchor yields a base on the bottom edge further down, so here the flag alone
    // suppresses the pointer.
    QTest::newRow("value origin outside") << frame << QPointF(-10, 50) << true << none;

    // Beyond a corner, the larger distance from that corner picks the edge. From (100, 40) the
    // anchor is 30 across and 40 down, so the bottom edge wins; at 30 and 30 the tie also goes to
    // the bottom.
    QTest::newRow("below right, farther down: bottom edge")
        << frame << QPointF(130, 80) << false << std::optional<QLineF>(QLineF(80, 40, 90, 40));
    QTest::newRow("below right, equally far: bottom edge")
        << frame << QPointF(130, 70) << false << std::optional<QLineF>(QLineF(80, 40, 90, 40));
    // Here it is 60 across and 10 down from the corner, so the right edge is used. The base is 10
    // long and ends 10 short of the corner.
    QTest::newRow("below right, farther right: right edge")
        << frame << QPointF(160, 50) << false << std::optional<QLineF>(QLineF(100, 20, 100, 30));
    QTest::newRow("below left, usual placement: bottom edge")
        << frame << QPointF(-10, 50) << false << std::optional<QLineF>(QLineF(10, 40, 20, 40));
    QTest::newRow("above left, farther left: left edge")
        << frame << QPointF(-50, -10) << false << std::optional<QLineF>(QLineF(0, 10, 0, 20));

    QTest::newRow("top side, left half")
        << frame << QPointF(30, -15) << false << std::optional<QLineF>(QLineF(10, 0, 20, 0));
    QTest::newRow("top side, right half")
        << frame << QPointF(70, -15) << false << std::optional<QLineF>(QLineF(80, 0, 90, 0));
    // x = 50 is exactly the centre, which counts as the left half.
    QTest::newRow("bottom side, left half")
        << frame << QPointF(50, 60) << false << std::optional<QLineF>(QLineF(10, 40, 20, 40));
    QTest::newRow("left side, upper half")
        << frame << QPointF(-20, 10) << false << std::optional<QLineF>(QLineF(0, 10, 0, 20));
    QTest::newRow("right side, lower half")
        << frame << QPointF(130, 30) << false << std::optional<QLineF>(QLineF(100, 20, 100, 30));

    // Shows that the result follows the frame's position: the right edge is at 10 + 100 = 110, and
    // the base starts 10 below the top at 20.
    QTest::newRow("frame off the origin, right side")
        << QRectF(10, 20, 100, 40) << QPointF(150, 30) << false
        << std::optional<QLineF>(QLineF(110, 30, 110, 40));
}

void TestCalloutGeometry::pointerBase()
{
    QFETCH(QRectF, frame);
    QFETCH(QPointF, anchor);
    QFETCH(bool, valueOrigin);
    QFETCH(std::optional<QLineF>, base);

    const std::optional<QLineF> actual = calloutPointerBase(frame, anchor, valueOrigin);
    // Compared first, so that both optionals are known to hold a line before either is
    // dereferenced. The end points are then compared in order, so a reversed line fails.
    QCOMPARE(actual.has_value(), base.has_value());
    if (base) {
        QCOMPARE(actual->p1(), base->p1());
        QCOMPARE(actual->p2(), base->p2());
    }
}

// The checks are pure calculations, so no application object is created.
QTEST_APPLESS_MAIN(TestCalloutGeometry)

#include "tst_calloutgeometry.moc"
