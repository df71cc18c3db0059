// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/log/logview.h"

#include <QLocale>
#include <QTextBrowser>
#include <QtTest>

// When the log writes its entries into the view: at once, or gathered while a sequence of
// queries runs.
class tst_LogView : public QObject
{
    Q_OBJECT

private slots:
    void gatheredDuringSequenceThenWrittenInOrder()
    {
        QTextBrowser browser;
        LogView log(&browser);
        log.append(QStringLiteral("before"));
        QVERIFY(browser.toPlainText().endsWith(QLatin1String("before")));

        log.setGatheringAll(true);
        for (int i = 0; i < 5; ++i)
            log.append(QStringLiteral("query %1").arg(i));
        QVERIFY(!browser.toPlainText().contains(QLatin1String("query")));

        log.setGatheringAll(false);
        const QString text = browser.toPlainText();
        for (int i = 0; i < 5; ++i)
            QVERIFY(text.contains(QStringLiteral("query %1").arg(i)));
        QVERIFY(text.indexOf(QLatin1String("query 0")) < text.indexOf(QLatin1String("query 4")));

        // After the sequence an entry is written at once again.
        log.append(QStringLiteral("saved"));
        QVERIFY(browser.toPlainText().endsWith(QLatin1String("saved")));
    }

    void longSequenceStillShowsItsEntries()
    {
        QTextBrowser browser;
        LogView log(&browser);
        log.setGatheringAll(true);
        log.append(QStringLiteral("first"));
        // The log keeps up while a long sequence runs, only not between two of its queries.
        QTRY_VERIFY_WITH_TIMEOUT(browser.toPlainText().contains(QLatin1String("first")),
                                 10 * LogView::FlushIntervalMs);
        log.setGatheringAll(false);
    }

    // The log reads the zone offset only now and then; the time it shows is the local time
    // all the same, on either side of UTC.
    void timestampIsTheLocalTime_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::newRow("UTC") << QByteArray("UTC0");
        QTest::newRow("east, half hour") << QByteArray("XST-5:30");
        QTest::newRow("west") << QByteArray("YST8");
    }
    void timestampIsTheLocalTime()
    {
        QFETCH(QByteArray, zone);
        const QByteArray previousZone = qgetenv("TZ");
        qputenv("TZ", zone);
        QTextBrowser browser;
        LogView log(&browser);
        log.append(QStringLiteral("entry"));
        const QTime expected = QTime::currentTime();
        if (previousZone.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", previousZone);

        const QString shown = browser.toPlainText().section(QLatin1Char(':'), 0, 2);
        const QTime time = QLocale::c().toTime(shown, QStringLiteral("hh:mm:ss.zzz AP"));
        QVERIFY2(time.isValid(), qPrintable(browser.toPlainText()));
        const int apart = qAbs(time.msecsTo(expected));
        QVERIFY2(qMin(apart, 86400000 - apart) < 2000,
                 qPrintable(shown + QStringLiteral(" vs ") + expected.toString()));
    }
};

QTEST_MAIN(tst_LogView)
#include "tst_logview.moc"
