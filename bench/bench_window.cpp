// SPDX-License-Identifier: GPL-3.0-or-later
// A whole reading of the twelve error terms from the simulator, and the two saves after it,
// through the real window.

#include "gui/window/mainwindow.h"
#include "simserver.h"

#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

// Times the steps a user takes in a real MainWindow, connected to a simulator in the same process:
// connecting, a first and a repeated reading, and the two saves. Each row starts with a new
// simulator and window, goes untimed through the steps that come before its own, times that one
// and returns, so no row depends on another. The saved files go to one temporary folder shared by
// the rows.
class bench_Window : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(directory.isValid()); }

    void acquireAndSave_data()
    {
        QTest::addColumn<int>("points");
        QTest::addColumn<QString>("step");
        for (int points : { 201, 10001 }) {
            // acquireAndSave() compares these names, and the last two also become file endings, as
            // in bench.csv.
            for (const char *step : { "connect", "first acquisition", "repeat acquisition", "csv",
                                      "pdf" })
                QTest::addRow("%d points, %s", points, step) << points << QString::fromLatin1(step);
        }
    }

    void acquireAndSave()
    {
        QFETCH(int, points);
        QFETCH(QString, step);
        SimConfig config;
        config.points = points;
        // Declared before the window, so it is destroyed after it.
        SimServer simulator(config);
        QVERIFY(simulator.listen(QHostAddress::LocalHost, 0));
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.findChild<QSpinBox *>(QStringLiteral("spinBox_Port"))
                ->setValue(simulator.serverPort());
        auto *connectButton = window.findChild<QPushButton *>(QStringLiteral("pushButton_Connect"));
        auto *errorTerms = window.findChild<QPushButton *>(QStringLiteral("pushButton_Error_Terms"));

        const auto connectAndWait = [&] {
            QTest::mouseClick(connectButton, Qt::LeftButton);
            QTRY_VERIFY(errorTerms->isEnabled());
        };
        if (step == QLatin1String("connect")) {
            // The block may run several times, and the same button connects and disconnects:
            // without the second press, every other round would time a disconnection.
            QBENCHMARK {
                connectAndWait();
                QTest::mouseClick(connectButton, Qt::LeftButton); // disconnect again
            }
            return;
        }
        connectAndWait();
        // The first reading builds the charts; later ones refresh them in place.
        if (step == QLatin1String("first acquisition")) {
            // Once only, since a second press in this window would time a repeat.
            QBENCHMARK_ONCE {
                QTest::mouseClick(errorTerms, Qt::LeftButton);
            }
            return;
        }
        // Untimed: the repeat and the saves need a reading before them.
        QTest::mouseClick(errorTerms, Qt::LeftButton);
        if (step == QLatin1String("repeat acquisition")) {
            QBENCHMARK {
                QTest::mouseClick(errorTerms, Qt::LeftButton);
            }
            return;
        }
        const QString file = directory.filePath(QStringLiteral("bench.") + step);
        QBENCHMARK {
            QVERIFY(step == QLatin1String("csv") ? window.writeCsv(file) : window.writePdf(file));
        }
    }

private:
    QTemporaryDir directory;
};

QTEST_MAIN(bench_Window)
#include "bench_window.moc"
