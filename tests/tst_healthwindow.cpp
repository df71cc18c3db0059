// SPDX-License-Identifier: GPL-3.0-or-later
// The calibration check in the window: the profile chosen once and remembered, a reference
// file, the summary page, the marks on every chart and the first page of the PDF.

#include "core/settings/settings.h"
#include "gui/charts/errorterm.h"
#include "gui/charts/chartoverlay.h"
#include "gui/charts/chartview.h"
#include "simulatedwindow.h"

#include <QComboBox>
#include <QLabel>
#include <QProcess>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

QComboBox *profileBox(MainWindow *window)
{
    return child<QComboBox>(window, "comboBox_profile");
}

// Picks an entry of the profile list with the keyboard, as a user would.
void pickProfile(MainWindow *window, int index)
{
    QComboBox *box = profileBox(window);
    box->setFocus();
    while (box->currentIndex() < index)
        QTest::keyClick(box, Qt::Key_Down);
    while (box->currentIndex() > index)
        QTest::keyClick(box, Qt::Key_Up);
}

// Yields true once the terms are in the window, taking the enabled save button as the sign. The
// button is looked at right after the click with no wait between, so the reading has to be
// finished when the click returns.
bool readTerms(SimulatedWindow *session)
{
    if (!session->open() || !session->connectToSimulator())
        return false;
    QTest::mouseClick(child<QPushButton>(&session->window, "pushButton_Error_Terms"),
                      Qt::LeftButton);
    return child<QPushButton>(&session->window, "pushButton_saveCSV")->isEnabled();
}

QStringList column(QTableWidget *table, int column)
{
    QStringList cells;
    // A cell with no item becomes an empty string. The list thus keeps one entry per row, and a
    // gap shows up as a failed comparison instead of a null access.
    for (int row = 0; row < table->rowCount(); ++row)
        cells.append(table->item(row, column) ? table->item(row, column)->text() : QString());
    return cells;
}

// One text for each of the twelve terms.
QStringList repeated(const char *text)
{
    QStringList list;
    for (int i = 0; i < 12; ++i)
        list.append(QLatin1String(text));
    return list;
}

// The overlays of the charts on the two graph pages, in reading order.
QList<ChartOverlay *> overlays(MainWindow *window)
{
    QList<ChartOverlay *> found;
    for (const char *page : { "page_first6", "page_next6" }) {
        // A chart without an overlay adds a null pointer, so the list has one entry for each chart
        // view and a count of twelve speaks of the charts, not of the marks on them.
        for (ChartView *view : child<QWidget>(window, page)->findChildren<ChartView *>())
            found.append(view->chart()->findChild<ChartOverlay *>());
    }
    return found;
}

} // namespace

// Drives the main window through its widgets, found by object name, against a simulated instrument
// where a reading is needed. Most cases pick a profile or keep the shipped one, call readTerms(),
// and then read the outcome from the health table, the result label and the chart overlays. The
// profile is kept in the settings under "health/profile", which outlive a window and so are wiped
// between cases.
class tst_HealthWindow : public QObject
{
    Q_OBJECT

private slots:
    // If the temporary folder could not be made, the run stops here, since a failed initTestCase()
    // keeps the other cases from running.
    void initTestCase() { QVERIFY(directory.isValid()); }

    // Called after each case and after each data row, also when one failed, so a failure does not
    // leave its profile to the next.
    void cleanup()
    {
        // Each case starts without a remembered profile.
        Settings().remove(QStringLiteral("health/profile"));
    }

    void checksEachReadingWithTheRememberedProfile()
    {
        {
            MainWindow first;
            pickProfile(&first, 1);
            QCOMPARE(profileBox(&first)->currentText(), QStringLiteral("Default profile"));
        }
        // The first window is destroyed at the end of the block above, so this one can take its
        // profile only from the settings or from its own default.
        SimulatedWindow session;
        QCOMPARE(profileBox(&session.window)->currentIndex(), 1);
        QVERIFY(readTerms(&session));

        auto *table = child<QTableWidget>(&session.window, "tableWidget_health");
        QCOMPARE(table->rowCount(), 12);
        QCOMPARE(column(table, 0).first(), QStringLiteral("Directivity Port 1"));
        QCOMPARE(column(table, 1), repeated("pass"));
        QVERIFY2(child<QLabel>(&session.window, "label_healthResult")
                     ->text()
                     .contains(QLatin1String("The calibration passes.")),
                 qPrintable(child<QLabel>(&session.window, "label_healthResult")->text()));

        const QList<ChartOverlay *> marks = overlays(&session.window);
        QCOMPARE(marks.size(), 12);
        for (ChartOverlay *overlay : marks) {
            QVERIFY(overlay);
            QCOMPARE(overlay->badgeText(), QStringLiteral("PASS"));
            // Limits of the profile are drawn as lines, at least one on each chart. The second
            // trace belongs to a reference, and with none loaded it has no points.
            QVERIFY(overlay->lineCount() >= 1);
            QCOMPARE(overlay->secondTraceSize(), 0);
        }

        QTest::mouseClick(child<QPushButton>(&session.window, "pushButton_check"), Qt::LeftButton);
        QCOMPARE(child<QStackedWidget>(&session.window, "stackedWidget_ET")->currentWidget(),
                 child<QWidget>(&session.window, "page_health"));
        session.reportFailure();
    }

    // The first start checks with the shipped profile; "No limits" checks nothing and says
    // so in the same words on the table, every badge and the result.
    void firstStartChecksAndNoLimitsIsNotAPass()
    {
        SimulatedWindow session;
        QCOMPARE(profileBox(&session.window)->currentText(), QStringLiteral("Default profile"));
        // The box starts on the shipped profile at index 1, so a single Up reaches "No limits" at
        // index 0.
        pickProfile(&session.window, 0);
        QVERIFY(readTerms(&session));
        auto *table = child<QTableWidget>(&session.window, "tableWidget_health");
        QCOMPARE(column(table, 1), repeated("not checked"));
        for (ChartOverlay *overlay : overlays(&session.window)) {
            QCOMPARE(overlay->badgeText(), QStringLiteral("NOT CHECKED"));
            QCOMPARE(overlay->lineCount(), 0);
        }
        const QString result = child<QLabel>(&session.window, "label_healthResult")->text();
        QVERIFY2(result.contains(QLatin1String("Not checked: no limit profile was chosen")),
                 qPrintable(result));
        QVERIFY2(!result.contains(QLatin1String("passes.")), qPrintable(result));
        // Choosing no limits is stored as the word "none" and not by leaving the key out. A
        // missing key means a first start, which would bring the shipped profile back.
        QCOMPARE(Settings().value(QStringLiteral("health/profile")).toString(),
                 QStringLiteral("none"));
        session.reportFailure();
    }

    void comparesWithAReference()
    {
        SimulatedWindow session;
        QVERIFY(readTerms(&session));
        const QString reference = directory.filePath(QStringLiteral("reference.csv"));
        // The reference is written from the terms now in the window, so every difference found
        // below comes from saving and loading alone.
        QVERIFY(session.window.writeCsv(reference));
        {
            // Has to exist before the click, so that the dialog opened by the click finds its
            // answer. The block ends its life before the next buttons are pressed.
            FileDialogAnswer answer(reference);
            QTest::mouseClick(child<QPushButton>(&session.window, "pushButton_reference"),
                              Qt::LeftButton);
            QCOMPARE(answer.asked, 1);
        }
        QCOMPARE(child<QLabel>(&session.window, "label_reference")->text(),
                 QStringLiteral("reference.csv"));

        // The same calibration read back from its own file: nothing changed.
        auto *table = child<QTableWidget>(&session.window, "tableWidget_health");
        // A difference of zero is still written with its sign and three decimals. Without a
        // reference the same column holds "-", as the end of this case checks.
        QCOMPARE(column(table, 5), repeated("+0.000"));
        QCOMPARE(column(table, 7), repeated("0"));
        // The reference adds a second trace with all 201 points of the sweep; before it was loaded
        // the size was 0.
        for (ChartOverlay *overlay : overlays(&session.window))
            QCOMPARE(overlay->secondTraceSize(), 201);

        QTest::mouseClick(child<QPushButton>(&session.window, "pushButton_clearReference"),
                          Qt::LeftButton);
        QCOMPARE(column(table, 5), repeated("-"));
        session.reportFailure();
    }

    void refusedFilesAreToldAndChangeNothing_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("message");
        // Well-formed JSON with a term the program does not know. The message has to name the
        // entry by its position and its text, so that the user can find it in the file.
        QTest::newRow("profile") << "comboBox_profile"
                                 << QByteArray(
                                        R"({"limits": [{"term": "crosstalk", "max_db": 0}]})")
                                 << "limits[0] (\"crosstalk\"): unknown term or kind";
        QTest::newRow("reference")
            << "pushButton_reference" << QByteArray("a,b\n1,2\n") << "line 2: the header line";
    }

    void refusedFilesAreToldAndChangeNothing()
    {
        QFETCH(QString, button);
        QFETCH(QByteArray, contents);
        QFETCH(QString, message);
        const QString path = directory.filePath(QStringLiteral("refused"));
        QFile file(path);
        // Both rows use the same path. Opening for writing empties the file first, and closing it
        // flushes the contents before the window reads them.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
        file.close();

        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Both helpers are set up before the key or the click, because the file dialog and the
        // message box appear while that event is being handled.
        MessageBoxCatcher boxes;
        FileDialogAnswer answer(path);
        if (button == QLatin1String("comboBox_profile")) {
            // The last entry asks for a profile file.
            profileBox(&window)->setFocus();
            QTest::keyClick(profileBox(&window), Qt::Key_End);
        } else
            QTest::mouseClick(child<QPushButton>(&window, "pushButton_reference"), Qt::LeftButton);

        QCOMPARE(answer.asked, 1);
        QCOMPARE(boxes.texts.size(), 1);
        QVERIFY2(boxes.texts.first().contains(message), qPrintable(boxes.texts.first()));
        // The box has to return to the earlier entry and not stay on the one that asks for a file,
        // as that names no profile.
        QCOMPARE(profileBox(&window)->currentText(), QStringLiteral("Default profile"));
        QCOMPARE(child<QLabel>(&window, "label_reference")->text(), QStringLiteral("none"));
        // Nothing chosen, nothing remembered: the next start takes the shipped profile again.
        QVERIFY(!Settings().contains(QStringLiteral("health/profile")));
    }

    void pdfOpensWithTheSummary()
    {
        SimulatedWindow session;
        pickProfile(&session.window, 1);
        QVERIFY(readTerms(&session));
        const QString pdf = directory.filePath(QStringLiteral("terms.pdf"));
        QVERIFY(session.window.writePdf(pdf));

        QProcess text;
        // "-l 2" stops after the second page and "-" sends the text to standard output. The
        // program pdftotext has to be installed; if it cannot start, the wait below yields false.
        text.start(QStringLiteral("pdftotext"),
                   { QStringLiteral("-l"), QStringLiteral("2"), pdf, QStringLiteral("-") });
        QVERIFY(text.waitForFinished(30000));
        const QString pages = QString::fromUtf8(text.readAllStandardOutput());
        // pdftotext ends each page with a form feed, so piece 0 is the first page and piece 1 the
        // second. The size is checked before at(1) is used.
        const QStringList split = pages.split(QLatin1Char('\f'));
        QVERIFY2(split.size() >= 2, qPrintable(pages));
        QVERIFY2(split.at(0).contains(QLatin1String("Calibration check")), qPrintable(pages));
        QVERIFY2(split.at(0).contains(QLatin1String("21045123")), qPrintable(pages));
        QVERIFY2(split.at(0).contains(QLatin1String("Reverse Isolation")), qPrintable(pages));
        QVERIFY2(split.at(0).contains(QLatin1String("The calibration passes.")), qPrintable(pages));
        // The charts follow, each with its badge.
        QVERIFY2(split.at(1).contains(QLatin1String("Directivity Port 1")), qPrintable(pages));
        QVERIFY2(split.at(1).contains(QLatin1String("PASS")), qPrintable(pages));
        session.reportFailure();
    }

private:
    // One folder for the whole run, shared by the cases under different file names and removed
    // with the test object.
    QTemporaryDir directory;
};

QTEST_MAIN(tst_HealthWindow)
#include "tst_healthwindow.moc"
