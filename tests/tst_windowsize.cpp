// SPDX-License-Identifier: GPL-3.0-or-later
// Where the window opens on screens of several sizes.

#include "gui/window/windowsize.h"

#include <QTest>

// Checks the global openingGeometry() against a table of screens, each run fetching one row. The
// preferred size is 1700 x 900, the minimum 1180 x 660, and the frame takes 4 pixels left, right
// and below and 30 above. Expected rectangles leave the frame out.
class tst_WindowSize : public QObject
{
    Q_OBJECT

private slots:
    void openingGeometry_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("geometry");
        // With its frame the window is 1708 x 934, so x = (1920 - 1708) / 2 + 4 = 110 and y =
        // (1040 - 934) / 2 + 30 = 83.
        QTest::newRow("room for it: preferred size, centred")
            << QRect(0, 0, 1920, 1040) << QRect(110, 83, 1700, 900);
        QTest::newRow("laptop screen: the whole available area")
            << QRect(0, 27, 1366, 741) << QRect(4, 57, 1358, 707);
        QTest::newRow("narrow but tall: width of the area, preferred height")
            << QRect(0, 0, 1600, 1200) << QRect(4, 163, 1592, 900);
        QTest::newRow("second screen to the left")
            << QRect(-1366, 0, 1366, 768) << QRect(-1362, 30, 1358, 734);
        QTest::newRow("smaller than the minimum: minimum, title bar on screen")
            << QRect(0, 0, 1024, 600) << QRect(4, 30, 1180, 660);
    }

    void openingGeometry()
    {
        QFETCH(QRect, available);
        QFETCH(QRect, geometry);
        QCOMPARE(
            ::openingGeometry(QSize(1700, 900), QSize(1180, 660), available, QMargins(4, 30, 4, 4)),
            geometry);
    }
};

QTEST_APPLESS_MAIN(tst_WindowSize)
#include "tst_windowsize.moc"
