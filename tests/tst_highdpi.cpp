// SPDX-License-Identifier: GPL-3.0-or-later
// The window's pictures on a desktop scaled by two: each one has the pixels to be drawn sharp.

#include "gui/window/mainwindow.h"
#include "testsupport.h"

#include <QLabel>
#include <QPushButton>
#include <QWindow>

class tst_HighDpi : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        window = new MainWindow;
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->devicePixelRatioF(), 2.0);
    }
    void cleanup() { delete window; }

    // Drawn from its vector source at twice its size, not a bitmap blown up.
    void introPictureHasTheScreensPixels()
    {
        auto *label = child<QLabel>(window, "label");
        const QPixmap picture = label->pixmap(Qt::ReturnByValue);
        QCOMPARE(picture.devicePixelRatio(), 2.0);
        const QSize logical = picture.size() / picture.devicePixelRatio();
        QVERIFY2(logical.height() <= label->height() && logical.height() > 0,
                 qPrintable(QStringLiteral("%1 in %2").arg(logical.height()).arg(label->height())));
        // Not blank: the analyzer's frame crosses the middle of the top edge.
        QVERIFY(picture.toImage().pixelColor(picture.width() / 2, picture.height() / 20).lightness()
                > 60);
    }

    void iconsHaveTheScreensPixels_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("information") << "pushButton_info";
        QTest::newRow("settings") << "pushButton_settings";
    }
    void iconsHaveTheScreensPixels()
    {
        QFETCH(QString, button);
        auto *widget = child<QPushButton>(window, qPrintable(button));
        const QPixmap pixmap = widget->icon().pixmap(window->windowHandle(), widget->iconSize());
        QCOMPARE(pixmap.size(), widget->iconSize() * 2);
    }

    void windowIconHasLargeSizes()
    {
        const QList<QSize> sizes = window->windowIcon().availableSizes();
        QVERIFY2(sizes.contains(QSize(256, 256)), qPrintable(QString::number(sizes.size())));
    }

private:
    MainWindow *window = nullptr;
};

int main(int argc, char *argv[])
{
    qputenv("QT_SCALE_FACTOR", "2");
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QApplication application(argc, argv);
    tst_HighDpi test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_highdpi.moc"
