// SPDX-License-Identifier: GPL-3.0-or-later
// Readings stored off the calling thread: in order, told by signals, and a store that fails
// told once per reading without stopping the next.

#include "historyfixtures.h"

#include "history/backgroundrecorder.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class tst_BackgroundRecorder : public QObject
{
    Q_OBJECT

private slots:
    void storesInOrderOffTheCallingThread()
    {
        QTemporaryDir folder;
        const QString address = QStringLiteral("sqlite:") + folder.filePath("h.sqlite");
        BackgroundRecorder recorder;
        QSignalSpy recorded(&recorder, &BackgroundRecorder::recorded);
        QSignalSpy failed(&recorder, &BackgroundRecorder::failed);
        const RecordContext context { "vna.lab", 5025, "v", "window" };
        recorder.record(address, historyReading("A-1", 1), context);
        recorder.record(address, historyReading("A-1", 1), context);
        recorder.record(address, historyReading("A-1", 2), context);
        QTRY_COMPARE(recorded.size(), 3);
        QCOMPARE(failed.size(), 0);
        QCOMPARE(recorded.at(0), QVariantList({ qint64(1), true }));
        QCOMPARE(recorded.at(1), QVariantList({ qint64(1), false }));
        QCOMPARE(recorded.at(2), QVariantList({ qint64(2), true }));
    }

    // A store that cannot be written fails each reading with a message naming it; a store
    // that works again takes the next one.
    void failureIsToldAndTheNextReadingStillGoes()
    {
        QTemporaryDir folder;
        BackgroundRecorder recorder;
        QSignalSpy recorded(&recorder, &BackgroundRecorder::recorded);
        QSignalSpy failed(&recorder, &BackgroundRecorder::failed);
        const RecordContext context { "vna.lab", 5025, "v", "window" };
        recorder.record("sqlite:/proc/none/h.sqlite", historyReading("A-1"), context);
        recorder.record("mysql://db/h", historyReading("A-1"), context);
        recorder.record(QStringLiteral("sqlite:") + folder.filePath("h.sqlite"), historyReading("A-1"), context);
        QTRY_COMPARE(recorded.size(), 1);
        QCOMPARE(failed.size(), 2);
        QVERIFY2(failed.at(0).at(0).toString().contains("sqlite:/proc/none/h.sqlite"),
                 qPrintable(failed.at(0).at(0).toString()));
        QVERIFY(failed.at(1).at(0).toString().contains("mysql://db/h"));
    }
};

QTEST_GUILESS_MAIN(tst_BackgroundRecorder)
#include "tst_backgroundrecorder.moc"
