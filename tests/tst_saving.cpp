// SPDX-License-Identifier: GPL-3.0-or-later
// The three save buttons of the window, answered through their file dialogs.

#include "core/settings/settings.h"
#include "simulatedwindow.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextBrowser>

// Saves error terms as CSV, PDF and Touchstone through a main window and checks the files, the
// messages and what the window shows afterwards. Where a save needs data, the test opens its own
// SimulatedWindow and has readTerms connect it and read the terms, because the save buttons stay
// disabled until then. File dialogs are answered by an object made before the click, and message
// boxes are caught the same way. Failures that a dialog would not let through are provoked by
// calling the writers directly. The files go into one temporary directory that the tests share.
class tst_Saving : public QObject
{
    Q_OBJECT

private slots:
    // A temporary directory that could not be made reports it only through isValid. Failing here
    // keeps the other tests from running against an unusable path.
    void initTestCase() { QVERIFY(directory.isValid()); }

    // Runs before every test and every data row, so each starts with a new window that has read
    // nothing.
    void init()
    {
        window = new MainWindow;
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }

    // Runs after a failed test too, so the window is freed even when a check has left the test
    // function early.
    void cleanup() { delete window; }

    void savesAfterAReading_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("debugOutput");
        QTest::newRow("CSV") << "pushButton_saveCSV"
                             << "terms.csv"
                             << "Data written to CSV successfully.";
        QTest::newRow("PDF") << "pushButton_savePDF"
                             << "terms.pdf"
                             << "Success!";
    }

    void savesAfterAReading()
    {
        QFETCH(QString, button);
        QFETCH(QString, fileName);
        QFETCH(QString, debugOutput);
        SimulatedWindow session;
        QVERIFY(readTerms(&session));
        const QString path = directory.filePath(fileName);
        // Has to exist before the click, because the dialog opens while the click is being
        // handled. The checks follow without any wait, so the save must also be complete when
        // mouseClick returns.
        FileDialogAnswer answer(path);
        DebugCapture debug;

        QTest::mouseClick(child<QPushButton>(&session.window, qPrintable(button)), Qt::LeftButton);

        QCOMPARE(answer.asked, 1);
        QVERIFY(DebugCapture::messages().contains(debugOutput));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray contents = file.readAll();
        // The CSV has 1 + 1 + 201 + 1 = 204 lines for each of the 12 terms, 2448 in all. For the
        // PDF only the signature at its start is checked.
        if (fileName.endsWith(QLatin1String(".csv")))
            QCOMPARE(contents.count('\n'), 12 * (1 + 1 + 201 + 1));
        else
            QVERIFY(contents.startsWith("%PDF"));
        QVERIFY(
            child<QTextBrowser>(&session.window, "textBrowser_Log")->toPlainText().contains(path));
        QVERIFY(!child<QProgressBar>(&session.window, "progressBar")->isVisible());

        // The notice leaves the connection state and the copyright in view.
        QVERIFY(child<QLabel>(&session.window, "label_notice")->text().contains(path));
        QVERIFY(child<QLabel>(&session.window, "label_copyright")->isVisible());
        // statusLabel returns null when no label matches, so this check has to come before the
        // pointer is used.
        QVERIFY(statusLabel(&session.window));
        // The label was found by the end of its text, which "DISCONNECTED" would match as well.
        // Only the exact comparison shows that the connection is still up.
        QCOMPARE(statusLabel(&session.window)->text(), QStringLiteral("CONNECTED"));
        QVERIFY(statusLabel(&session.window)->isVisible());
    }

    void dialogProposesWhatWhenAndWhere()
    {
        const QString first = directory.filePath(QStringLiteral("first"));
        QVERIFY(QDir().mkpath(first));
        // Other tests save too and may leave a remembered folder. Without this the dialog could
        // start there instead of in the default folder.
        Settings().remove(SettingsKey::SaveFolder);
        const QString documents
            = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // The documents location can be a path that does not exist on this machine; the home
        // directory is then expected.
        const QString startFolder = QFileInfo(documents).isDir() ? documents : QDir::homePath();
        // The proposed name holds whole seconds only. A reading at 10:00:05.7 is named 10:00:05,
        // which is earlier than a test start at 10:00:05.5; with one second taken off, the lower
        // bound is 10:00:04.5 and the comparison holds.
        const QDateTime beforeReading = QDateTime::currentDateTime().addSecs(-1);
        {
            // This session ends with the inner block, before the next window is made. The folder
            // can then reach the next run only through what was stored.
            SimulatedWindow session;
            QVERIFY(readTerms(&session));
            // Taken before the save begins, because the time in the name has to be that of the
            // reading and not that of the save.
            const QDateTime afterReading = QDateTime::currentDateTime();
            // Typed without its extension.
            FileDialogAnswer answer(QDir(first).filePath(QStringLiteral("terms")));

            QTest::mouseClick(child<QPushButton>(&session.window, "pushButton_saveCSV"),
                              Qt::LeftButton);

            QCOMPARE(answer.asked, 1);
            QCOMPARE(answer.folders.first(), QDir(startFolder).absolutePath());
            QVERIFY2(answer.labelContrasts.first() >= 4.5,
                     qPrintable(QString::number(answer.labelContrasts.first())));
            // The anchors allow nothing before or after the expected name, and the group captures
            // the date and time for the range check below.
            const QRegularExpression pattern(QStringLiteral(
                "^ErrorTerms_21045123_(\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d)\\.csv$"));
            const QRegularExpressionMatch match = pattern.match(answer.proposedNames.first());
            QVERIFY2(match.hasMatch(), qPrintable(answer.proposedNames.first()));
            const QDateTime read
                = QDateTime::fromString(match.captured(1), QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
            QVERIFY(read >= beforeReading && read <= afterReading);
            // The extension is added to the typed name before the file is written: "terms.csv"
            // exists, and nothing is left under "terms".
            QVERIFY(QFile::exists(QDir(first).filePath(QStringLiteral("terms.csv"))));
            QVERIFY(!QFile::exists(QDir(first).filePath(QStringLiteral("terms"))));
        }
        // The next run starts where the last save went.
        SimulatedWindow nextRun;
        QVERIFY(readTerms(&nextRun));
        // A null name stands for a cancelled dialog. The folder and the name it proposed are
        // recorded all the same, which is all this second run needs.
        FileDialogAnswer cancel { QString() };
        QTest::mouseClick(child<QPushButton>(&nextRun.window, "pushButton_savePDF"),
                          Qt::LeftButton);
        // The last save was a CSV and this one is a PDF, so the formats share one remembered
        // folder. Comparing the whole list also shows that the dialog opened just once.
        QCOMPARE(cancel.folders, QStringList { QDir(first).absolutePath() });
        QVERIFY(cancel.proposedNames.first().endsWith(QLatin1String(".pdf")));
    }

    void savesTouchstoneFilesIntoAFolder()
    {
        SimulatedWindow session;
        QVERIFY(readTerms(&session));
        const QString folder = directory.filePath(QStringLiteral("touchstone"));
        QVERIFY(QDir().mkpath(folder));
        FileDialogAnswer answer(folder);
        MessageBoxCatcher boxes;

        QTest::mouseClick(child<QPushButton>(&session.window, "pushButton_saveTouchstone"),
                          Qt::LeftButton);

        QCOMPARE(answer.asked, 1);
        QCOMPARE(boxes.texts, QStringList());
        const QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
        // One file for each of the 12 terms. The listing is sorted by name, so the number at the
        // front of each name decides which comes first.
        QCOMPARE(files.size(), 12);
        QCOMPARE(files.first(), QStringLiteral("01-directivity-port-1.s1p"));
        QFile first(QDir(folder).filePath(files.first()));
        QVERIFY(first.open(QIODevice::ReadOnly));
        const QByteArray text = first.readAll();
        QVERIFY(text.contains("! Serial number: 21045123\n"));
        // A line for each of the 201 points and eight others, 209 in all.
        QCOMPARE(text.count('\n'), 8 + 201);
        QVERIFY(child<QLabel>(&session.window, "label_notice")->text().contains(folder));
        QVERIFY(!child<QProgressBar>(&session.window, "progressBar")->isVisible());
    }

    void touchstoneFailureIsReported()
    {
        SimulatedWindow session;
        QVERIFY(readTerms(&session));
        // An ordinary file stands where the path needs a folder, so "blocker/ts" cannot be
        // created, whatever rights the user running the test has.
        QFile blocker(directory.filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QString folder = directory.filePath(QStringLiteral("blocker/ts"));
        MessageBoxCatcher boxes;

        QVERIFY(!session.window.writeTouchstone(folder));

        QCOMPARE(boxes.texts.size(), 1);
        QVERIFY2(boxes.texts.first().startsWith(QStringLiteral("Saving \"%1\" failed.").arg(folder)),
                 qPrintable(boxes.texts.first()));
    }

    void nothingReadYet_data()
    {
        QTest::addColumn<bool>("csv");
        QTest::newRow("CSV") << true;
        QTest::newRow("PDF") << false;
    }

    void nothingReadYet()
    {
        QFETCH(bool, csv);
        // A disabled button ignores clicks, so the test goes on to call the writers directly and
        // checks that they refuse by themselves.
        QVERIFY(!child<QPushButton>(window, csv ? "pushButton_saveCSV" : "pushButton_savePDF")
                     ->isEnabled());
        QVERIFY(!child<QPushButton>(window, "pushButton_saveTouchstone")->isEnabled());
        const QString path = directory.filePath(QStringLiteral("nothing"));
        MessageBoxCatcher boxes;

        QVERIFY(!(csv ? window->writeCsv(path) : window->writePdf(path)));

        QCOMPARE(boxes.texts.size(), 1);
        // The refusal has to come before the file is opened, or an empty file would be left
        // behind.
        QVERIFY(!QFile::exists(path));
        QVERIFY(child<QLabel>(window, "label_notice")->text().isEmpty());
    }

    void cancelledDialogWritesNothing()
    {
        SimulatedWindow session;
        QVERIFY(readTerms(&session));
        // One object answers both dialogs, so its count reaches 2 after the two clicks.
        FileDialogAnswer cancel { QString() };
        DebugCapture debug;
        MessageBoxCatcher boxes;
        QTest::mouseClick(child<QPushButton>(&session.window, "pushButton_saveCSV"),
                          Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(&session.window, "pushButton_savePDF"),
                          Qt::LeftButton);
        QCOMPARE(cancel.asked, 2);
        // Cancelling is neither a success nor a failure, so none of the four outcomes may be
        // reported.
        for (const char *outcome : { "Data written to CSV successfully.", "Failure to write CSV.",
                                     "Success!", "Failure!" })
            QVERIFY(!DebugCapture::messages().contains(QLatin1String(outcome)));
        QCOMPARE(boxes.texts, QStringList());
    }

    void failureIsReported_data()
    {
        QTest::addColumn<bool>("csv");
        QTest::newRow("CSV") << true;
        QTest::newRow("PDF") << false;
    }

    void failureIsReported()
    {
        QFETCH(bool, csv);
        SimulatedWindow session;
        QVERIFY(readTerms(&session));
        MainWindow *reading = &session.window;
        // A file dialog does not offer a folder that does not exist, so the writers are
        // called with one directly.
        const QString path = directory.filePath(QStringLiteral("missing/folder/file"));
        MessageBoxCatcher boxes;

        QVERIFY(!(csv ? reading->writeCsv(path) : reading->writePdf(path)));

        QCOMPARE(boxes.texts.size(), 1);
        QVERIFY2(boxes.texts.first().startsWith(QStringLiteral("Saving \"%1\" failed.").arg(path)),
                 qPrintable(boxes.texts.first()));
        QVERIFY(boxes.texts.first().contains(QLatin1String("could not be opened")));
        // The message box belongs to the window whose save failed, not to the idle one made by
        // init.
        QCOMPARE(boxes.parents.first(), reading);
        QVERIFY(!child<QProgressBar>(reading, "progressBar")->isVisible());
        QVERIFY(!QFile::exists(path));
    }

private:
    // Connects to the simulator and reads every error term, so that there is something to save.
    static bool readTerms(SimulatedWindow *session)
    {
        // Returns false at the first step that fails, so callers wrap the call in QVERIFY and stop
        // there.
        if (!session->open() || !session->connectToSimulator())
            return false;
        auto *save = child<QPushButton>(&session->window, "pushButton_saveCSV");
        // A button that is enabled before the reading would make the final check say nothing about
        // whether the terms arrived.
        if (save->isEnabled())
            return false;
        QTest::mouseClick(child<QPushButton>(&session->window, "pushButton_Error_Terms"),
                          Qt::LeftButton);
        // Nothing waits after the click, so the reading has to be finished when mouseClick
        // returns.
        return save->isEnabled();
    }

    // Finds the label by its text and returns the first one that ends in "CONNECTED", or null if
    // there is none.
    static QLabel *statusLabel(MainWindow *window)
    {
        for (QLabel *label : window->statusBar()->findChildren<QLabel *>()) {
            if (label->text().endsWith(QLatin1String("CONNECTED")))
                return label;
        }
        return nullptr;
    }

    // Lives as long as the test object and is deleted with its contents. Files stay from one test
    // to the next, so tests that check for a missing file need names of their own.
    QTemporaryDir directory;
    MainWindow *window = nullptr;
};

QTEST_MAIN(tst_Saving)
#include "tst_saving.moc"
