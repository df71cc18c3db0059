// SPDX-License-Identifier: GPL-3.0-or-later
// The message log under a flood of entries: how long the window is held at a time.

#include "gui/log/logview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTextBrowser>

class bench_Log : public QObject
{
    Q_OBJECT

private slots:
    // Entries as fast as they can come, as a flood of reply lines brings them; the longest
    // time the event loop waits for one step is what the user feels as a freeze.
    void flood_data()
    {
        QTest::addColumn<int>("entries");
        for (int entries : { 1000, 10000, 100000 })
            QTest::addRow("%d entries", entries) << entries;
    }

    void flood()
    {
        QFETCH(int, entries);
        QTextBrowser view;
        view.resize(600, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        LogView log(&view);
        qint64 longest = 0;
        QElapsedTimer total;
        total.start();
        QBENCHMARK_ONCE
        {
            QElapsedTimer step;
            step.start();
            for (int i = 0; i < entries; ++i) {
                log.appendReceived(QByteArray::number(i) + '\n', false);
                // The channel hands on a socket's chunk at a time; the loop runs between.
                if (i % 4096 == 4095) {
                    longest = qMax(longest, step.restart());
                    QCoreApplication::processEvents();
                    longest = qMax(longest, step.restart());
                }
            }
            QTest::qWait(2 * LogView::FlushIntervalMs);
            step.restart();
            log.flush();
            QCoreApplication::processEvents();
            longest = qMax(longest, step.elapsed());
        }
        qInfo("%d entries: %lld ms in all, longest step %lld ms, %d blocks", entries,
              total.elapsed(), longest, view.document()->blockCount());
    }
};

QTEST_MAIN(bench_Log)
#include "bench_log.moc"
