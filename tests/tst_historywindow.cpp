// SPDX-License-Identifier: GPL-3.0-or-later
// The window keeps every reading it shows in the history, off the GUI thread; a store that
// fails costs one message and never the reading; the setting turns storing off.

#include "simulatedwindow.h"

#include "core/settings/settings.h"
#include "history/historystore.h"

#include <QLabel>
#include <QTextBrowser>
#include <QStackedWidget>
#include <QTemporaryDir>

// Drives the window against a simulator and checks what reaches an SQLite history in a temporary
// folder. Each test gets a new window and no leftover database; it takes a reading through the
// GUI, then looks at the notice, the log or the database, which it opens separately from the
// window.
class tst_HistoryWindow : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir folder;
    std::unique_ptr<SimulatedWindow> fixture;

    QString address() const { return QStringLiteral("sqlite:") + folder.filePath("window.sqlite"); }

    // Gives -1 when the store can't be opened. Missing::Refuse keeps this check from creating the
    // database it looks for.
    int storedReadings()
    {
        StoreError error;
        const auto store = HistoryStore::open(*StoreAddresses::parse(address()).address,
                                              StoreDatabase::Missing::Refuse, &error);
        return store ? store->list({}, &error).size() : -1;
    }

    // A failed check here returns from this helper only; the calling test runs on.
    void readTerms()
    {
        QVERIFY(fixture->open());
        QVERIFY(fixture->connectToSimulator());
        QTest::mouseClick(child<QPushButton>(&fixture->window, "pushButton_Error_Terms"), Qt::LeftButton);
        QTRY_COMPARE(child<QStackedWidget>(&fixture->window, "stackedWidget")->currentIndex(), 1);
    }

private slots:
    void init()
    {
        qputenv("ERRORTERMS_STORE", address().toUtf8());
        // settingTurnsStoringOff leaves false behind, which would stop storing in later tests.
        Settings().remove(SettingsKey::HistoryStoring);
        fixture = std::make_unique<SimulatedWindow>();
    }

    void cleanup()
    {
        fixture->reportFailure();
        // The window goes before its database file is removed.
        fixture.reset();
        QFile::remove(folder.filePath("window.sqlite"));
    }

    void everyReadingIsStored()
    {
        readTerms();
        // Storing may finish after the terms appear, so this polls, from -1 up to 1.
        QTRY_COMPARE(storedReadings(), 1);
        QTest::mouseClick(child<QPushButton>(&fixture->window, "pushButton_Error_Terms"), Qt::LeftButton);
        // The same calibration again: one record, whose "last seen" moved.
        auto *log = child<QTextBrowser>(&fixture->window, "textBrowser_Log");
        QTRY_VERIFY(log->toPlainText().contains("Unchanged since reading 1 of the history."));
        QCOMPARE(storedReadings(), 1);
        QVERIFY(child<QLabel>(&fixture->window, "label_notice")->text().isEmpty());
    }

    void failingStoreCostsOneMessage()
    {
        // The window already exists, so this relies on the address being read later than its
        // construction.
        qputenv("ERRORTERMS_STORE", "sqlite:/proc/none/history.sqlite");
        readTerms();
        auto *notice = child<QLabel>(&fixture->window, "label_notice");
        QTRY_VERIFY(!notice->text().isEmpty());
        QVERIFY2(notice->text().contains("not stored") && notice->text().contains("sqlite:/proc/none/history.sqlite"),
                 qPrintable(notice->text()));
        // The reading is still on screen.
        QCOMPARE(child<QStackedWidget>(&fixture->window, "stackedWidget")->currentIndex(), 1);
    }

    void settingTurnsStoringOff()
    {
        Settings().setValue(SettingsKey::HistoryStoring, false);
        readTerms();
        // An absence can't be polled for: without the wait, a late store would go unnoticed.
        QTest::qWait(300);
        QCOMPARE(storedReadings(), -1); // no history was even made
    }
};

QTEST_MAIN(tst_HistoryWindow)
#include "tst_historywindow.moc"
