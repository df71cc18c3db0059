// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the error terms from the simulated analyzer and showing them on the graph pages.

#include "gui/charts/chartview.h"
#include "simulatedwindow.h"
#include "testdata.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineSeries>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTextBrowser>

#include <memory>

using namespace QtCharts;

// Presses the error-term button of a real main window connected to a simulated analyzer, then
// compares what the simulator was asked with what the window shows. A test changes the simulator's
// configuration, calls acquire(), and reads the result back through the helpers at the end of the
// class, which look up widgets by object name. Each test and data row gets its own session from
// init(), so a test about a previous reading has to make that reading itself first.
Q_DECLARE_METATYPE(CalKind)

using namespace TestData;

class tst_Acquisition : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test and each data row. The window must be open before it connects, and the
    // log is cleared last so that commands sent while connecting do not appear in the lists the
    // tests compare.
    void init()
    {
        session = std::make_unique<SimulatedWindow>();
        window = &session->window;
        simulator = &session->simulator;
        QVERIFY(session->open());
        QVERIFY(session->connectToSimulator());
        simulator->clearLog();
    }

    // The failure report is made through the session, so it has to come before the reset. After
    // the reset, window and simulator point at destroyed objects until the next init() sets them
    // again.
    void cleanup()
    {
        session->reportFailure();
        session.reset();
    }

    void readsWhatTheCalibrationProvides_data()
    {
        QTest::addColumn<QString>("calibration");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("cells");
        QTest::addColumn<bool>("secondPage");
        // One-port reads three terms yet ends at 56, and the twelve-term rows end at 96, so the
        // expected value cannot be worked out from the number of names.
        QTest::addColumn<int>("progress"); // follows the catalogue position of the last term

        QTest::newRow("full two-port")
            << "CAL ON,F2,SOLT" << AllNames
            << "0:1,0 0:2,0 0:1,1 0:2,1 0:1,2 0:2,2 1:1,0 1:2,0 1:1,1 1:2,1 1:1,2 1:2,2" << true
            << 96;
        // With three terms the third view fills the second column: "0:1,1x2" is first page, row 1,
        // column 1, two rows high. Chart rows start at 1 in every data row here.
        QTest::newRow("one-port") << "CAL ON,F1,SOL" << OnePortNames << "0:1,0 0:2,0 0:1,1x2"
                                  << false << 56;
        QTest::newRow("one-path") << "CAL ON,OP,SOLR" << OnePathNames << "0:1,0 0:2,0 0:1,1 0:2,1"
                                  << false << 72;
        // The reply names two kinds here. The expected names, cells and progress are those of the
        // plain one-port row, so the order of the kinds in the reply must not decide.
        QTest::newRow("one-port wins over one-path")
            << "CAL ON,OP F1,X" << OnePortNames << "0:1,0 0:2,0 0:1,1x2" << false << 56;
        QTest::newRow("full and one-port laid out by the terms read")
            << "CAL ON,F2 F1,X" << OnePortNames << "0:1,0 0:2,0 0:1,1x2" << false << 56;
        QTest::newRow("unknown kind reads and places all twelve")
            << "CAL ON,TRL,X" << AllNames
            << "0:1,0 0:2,0 0:1,1 0:2,1 0:1,2 0:2,2 1:1,0 1:2,0 1:1,1 1:2,1 1:1,2 1:2,2" << true
            << 96;
    }

    void readsWhatTheCalibrationProvides()
    {
        QFETCH(QString, calibration);
        QFETCH(QStringList, names);
        QFETCH(QString, cells);
        QFETCH(bool, secondPage);
        QFETCH(int, progress);
        // The configuration is copied, changed in one field and set back whole, so the other
        // simulator settings keep their values. The remaining tests change it the same way.
        SimConfig config = simulator->config();
        config.calReply = calibration;
        simulator->setConfig(config);

        acquire();

        // The whole conversation is compared, order included: four opening queries, one query per
        // term in the order of the names, then the closing check. That makes 8 commands for the
        // one-port rows and 17 for the twelve-term rows.
        QStringList expectedCommands { "SENS:FREQ:STAR?", "SENS:FREQ:STOP?", "SENS1:FREQ:DATA?",
                                       "SENS:CORR:INF? 1,1" };
        for (const QString &name : names)
            expectedCommands.append(TermQuery + queryParameter(name));
        expectedCommands.append("*OPC?"); // the closing check of the run
        QCOMPARE(simulator->receivedCommands(), expectedCommands);
        QCOMPARE(comboEntries(), names);
        QCOMPARE(chartTitles(), names);
        QCOMPARE(placedCells(), cells);
        QCOMPARE(child<QPushButton>(window, "pushButton_g2")->isVisible(), secondPage);
        QCOMPARE(child<QStackedWidget>(window, "stackedWidget")->currentIndex(), 1);
        QCOMPARE(child<QStackedWidget>(window, "stackedWidget_ET")->currentIndex(), 0);
        QVERIFY(!child<QProgressBar>(window, "progressBar")->isVisible());
        // The bar is hidden but not reset after a reading, so its last value can still be read
        // here.
        QCOMPARE(child<QProgressBar>(window, "progressBar")->value(), progress);
        QCOMPARE(singleView()->chart()->title(), QStringLiteral("Directivity Port 1"));
        // Every view is inside the window: none pops up on its own.
        for (ChartView *view : window->findChildren<ChartView *>())
            QVERIFY(!view->isWindow());
        for (ChartView *view : window->findChildren<ChartView *>())
            QCOMPARE(view->chart()->series().first()->type(), QAbstractSeries::SeriesTypeLine);
    }

    // 201 points span 200 steps, so index 200 is the last one. Checking both ends as well as the
    // count shows that the whole sweep reached every chart.
    void chartsHoldTheSimulatorsData()
    {
        acquire();
        for (ChartView *view : graphViews()) {
            auto *series = qobject_cast<QLineSeries *>(view->chart()->series().first());
            QCOMPARE(series->count(), 201);
            QCOMPARE(series->at(0).x(), 100.0);
            QCOMPARE(series->at(200).x(), 8500.0);
        }
    }

    void calibrationOffKeepsThePreviousGraphs()
    {
        acquire();
        const QList<ChartView *> before = graphViews();
        SimConfig off = simulator->config();
        off.cal = CalKind::Off;
        simulator->setConfig(off);
        // Drops the commands of the first reading, so the count below covers the second run only:
        // four opening queries and *OPC?, five in all.
        simulator->clearLog();
        // Set up before the click because the message appears while acquire() is still running.
        MessageBoxCatcher boxes;

        acquire();

        QCOMPARE(boxes.texts,
                 QStringList { "No calibration data.\n\nPlease calibrate your VNA or "
                               "recall a STATEfile with calibration on the VNA software." });
        QCOMPARE(boxes.parents.first(), window);
        // No term was asked for; the run closes with its check.
        QCOMPARE(simulator->receivedCommands().size(), 5);
        // The list of terms is emptied although the graphs stay, which differs from a reading that
        // fails: there the list keeps its entries too.
        QCOMPARE(comboEntries(), QStringList());
        QCOMPARE(graphViews(), before);
        QVERIFY(!child<QProgressBar>(window, "progressBar")->isVisible());
        QVERIFY(errorTermsButton()->isEnabled());
    }

    // When the number of terms is unchanged, the views are reused: the same pointers must come
    // back, holding new data. Compare differentNumberOfTermsRebuilds(), where they are destroyed.
    void secondReadingRefreshesInPlace()
    {
        acquire();
        const QList<ChartView *> views = graphViews();
        ChartView *first = views.first();
        // Shows a callout and keeps it, so that the count of zero after the second reading proves
        // that old callouts are removed along with the old data.
        first->tooltip(QPointF(1000, -40), true);
        first->keepCallout();
        ChartView *single = singleView();
        child<QComboBox>(window, "comboBox_ET")->setCurrentIndex(3);
        QCOMPARE(single->chart()->title(), QStringLiteral("Source Match Port 2"));

        SimConfig changed = simulator->config();
        // 11 points instead of the default 201 make the new data easy to tell from the old in a
        // view that is reused.
        changed.points = 11;
        simulator->setConfig(changed);
        acquire();

        QCOMPARE(graphViews(), views);
        QCOMPARE(first->keptCalloutCount(), 0);
        QCOMPARE(qobject_cast<QLineSeries *>(first->chart()->series().first())->count(), 11);
        QCOMPARE(singleView(), single);
    }

    void singleGraphShowsTheNewReading_data()
    {
        QTest::addColumn<CalKind>("kind");
        QTest::addColumn<int>("chosen");
        QTest::newRow("same calibration") << CalKind::FullTwoPort << 3;
        // Index 10 exists among twelve terms but not among the three of a one-port reading, so the
        // old choice cannot be carried over.
        QTest::newRow("calibration without the chosen term") << CalKind::OnePort << 10;
    }

    void singleGraphShowsTheNewReading()
    {
        QFETCH(CalKind, kind);
        QFETCH(int, chosen);
        acquire();
        child<QComboBox>(window, "comboBox_ET")->setCurrentIndex(chosen);
        QCOMPARE(singleView()->chart()->title(), AllNames.at(chosen));
        SimConfig next = simulator->config();
        next.cal = kind;
        next.points = 11;
        simulator->setConfig(next);

        acquire();

        auto *combo = child<QComboBox>(window, "comboBox_ET");
        // The choice goes back to the first term in both rows, even when the chosen term is still
        // in the list. The single graph must follow it, which the title and the 11 points confirm.
        QCOMPARE(combo->currentIndex(), 0);
        QCOMPARE(singleView()->chart()->title(), combo->currentText());
        QCOMPARE(qobject_cast<QLineSeries *>(singleView()->chart()->series().first())->count(), 11);
    }

    void differentNumberOfTermsRebuilds()
    {
        acquire();
        // A QPointer becomes null when its object is deleted, so these show whether the old views
        // are really gone. They must be gone by the time acquire() returns, since nothing waits in
        // between.
        QList<QPointer<ChartView>> old;
        for (ChartView *view : graphViews())
            old.append(view);
        SimConfig onePort = simulator->config();
        onePort.cal = CalKind::OnePort;
        simulator->setConfig(onePort);

        acquire();

        for (const QPointer<ChartView> &view : old)
            QVERIFY(view.isNull());
        QCOMPARE(chartTitles(), OnePortNames);
        QVERIFY(!child<QPushButton>(window, "pushButton_g2")->isVisible());
    }

    void choosingATermShowsItAlone()
    {
        acquire();
        auto *combo = child<QComboBox>(window, "comboBox_ET");
        // Changing the index in code is enough to trigger the switch: the stack moves to the
        // single-graph page at index 2 and the third page button takes the highlight.
        combo->setCurrentIndex(10);
        QCOMPARE(singleView()->chart()->title(), QStringLiteral("Forward Isolation"));
        QCOMPARE(child<QStackedWidget>(window, "stackedWidget_ET")->currentIndex(), 2);
        QCOMPARE(child<QPushButton>(window, "pushButton_g3")->styleSheet(),
                 QStringLiteral("color: #000000;background-color: #32D64C;"));
        QCOMPARE(child<QPushButton>(window, "pushButton_g1")->styleSheet(), QString());
    }

    // A frequency list with a value that is not a number leaves no term usable: the reading
    // stops with a message naming the query, and the previous reading stays on every page.
    void badFrequencyListStopsTheReadingAndKeepsTheLastOne()
    {
        acquire();
        const QList<ChartView *> before = graphViews();
        // Saved as a number because the view itself is expected to survive. Reading the count from
        // it later would only compare the view with itself.
        const int points
            = qobject_cast<QLineSeries *>(before.first()->chart()->series().first())->count();
        SimConfig bad = simulator->config();
        bad.badField = true;
        simulator->setConfig(bad);
        MessageBoxCatcher boxes;

        acquire();

        // A failed QCOMPARE leaves the test, so first() below is reached only when there is a
        // message to read.
        QCOMPARE(boxes.texts.size(), 1);
        QVERIFY2(boxes.texts.first().contains("SENS1:FREQ:DATA?")
                     && boxes.texts.first().contains("not a number"),
                 qPrintable(boxes.texts.first()));
        QCOMPARE(graphViews(), before);
        QCOMPARE(comboEntries(), AllNames);
        QCOMPARE(qobject_cast<QLineSeries *>(before.first()->chart()->series().first())->count(),
                 points);
        // Rules out an equality that holds only because both counts are zero.
        QVERIFY(points > 0);
        QVERIFY(errorTermsButton()->isEnabled());
    }

    void silentTermStopsTheReadingAndKeepsTheLastOne()
    {
        acquire();
        const QList<ChartView *> before = graphViews();
        SimConfig silent = simulator->config();
        // The simulator leaves this one query unanswered while the others still get replies. The
        // message must name it, and no part of the broken reading may reach the views or the list.
        silent.noReply = QStringList { TermQuery + "ES,1,1" };
        simulator->setConfig(silent);
        MessageBoxCatcher boxes;

        acquire();

        QCOMPARE(boxes.texts.size(), 1);
        QVERIFY2(boxes.texts.first().contains(TermQuery + "ES,1,1"),
                 qPrintable(boxes.texts.first()));
        QCOMPARE(graphViews(), before);
        QCOMPARE(comboEntries(), AllNames);
        QVERIFY(!child<QProgressBar>(window, "progressBar")->isVisible());
        QVERIFY(errorTermsButton()->isEnabled());
    }

    void controlsWaitWhileReading()
    {
        SimConfig slow = simulator->config();
        slow.latencyMs = 30;
        simulator->setConfig(slow);
        QStringList seen;
        // The check runs inside the reading, each time a term query arrives, because after
        // acquire() the controls are enabled again. The connection ends when the simulator is
        // destroyed in cleanup().
        connect(simulator, &SimServer::commandReceived, this, [&](const QString &command) {
            if (!command.startsWith(TermQuery))
                return;
            for (const char *name : { "pushButton_Error_Terms", "groupBox_Command",
                                      "pushButton_saveCSV", "pushButton_savePDF", "comboBox_ET" })
                if (child<QWidget>(window, name)->isEnabled())
                    seen.append(QLatin1String(name));
        });
        acquire();
        QCOMPARE(seen, QStringList());
        for (const char *name : { "pushButton_Error_Terms", "groupBox_Command",
                                  "pushButton_saveCSV", "pushButton_savePDF", "comboBox_ET" })
            QVERIFY2(child<QWidget>(window, name)->isEnabled(), name);
    }

    void disconnectingDuringReadingEndsIt()
    {
        acquire();
        const QList<ChartView *> before = graphViews();
        // Connected after the first reading, so that one completes and leaves graphs to keep. The
        // click then lands in the middle of the second reading.
        connect(simulator, &SimServer::commandReceived, this, [this](const QString &command) {
            if (command == TermQuery + "ES,2,2")
                QTest::mouseClick(child<QPushButton>(window, "pushButton_Connect"), Qt::LeftButton);
        });
        MessageBoxCatcher boxes;

        acquire();

        QCOMPARE(boxes.texts, QStringList());
        QCOMPARE(graphViews(), before);
        // Without a connection the button stays disabled, unlike after a failed reading. Saving
        // remains possible because the earlier reading is still shown.
        QVERIFY(!errorTermsButton()->isEnabled());
        QVERIFY(child<QPushButton>(window, "pushButton_saveCSV")->isEnabled());
        QVERIFY(!child<QProgressBar>(window, "progressBar")->isVisible());
    }

    // The window closes while its own click handler is still running. The session keeps the window
    // object alive, so its widgets can still be queried afterwards.
    void closingDuringReadingIsClean()
    {
        connect(simulator, &SimServer::commandReceived, this, [this](const QString &command) {
            if (command == TermQuery + "ES,2,2")
                window->close();
        });
        acquire();
        QVERIFY(!window->isVisible());
        QVERIFY(!errorTermsButton()->isEnabled());
    }

private:
    // The tests check results straight after this call without waiting, so they depend on the
    // click returning only once the reading has ended.
    void acquire() { QTest::mouseClick(errorTermsButton(), Qt::LeftButton); }

    QPushButton *errorTermsButton() const
    {
        return child<QPushButton>(window, "pushButton_Error_Terms");
    }

    QStringList comboEntries() const
    {
        auto *combo = child<QComboBox>(window, "comboBox_ET");
        QStringList entries;
        for (int i = 0; i < combo->count(); ++i)
            entries.append(combo->itemText(i));
        return entries;
    }

    // The chart views of the six-graph pages, in the order of the terms read.
    QList<ChartView *> graphViews() const
    {
        QList<ChartView *> views;
        for (const char *page : { "page_first6", "page_next6" }) {
            QLayout *layout = child<QWidget>(window, page)->layout();
            // A page without a layout adds no views. Layout items that hold no widget, or another
            // kind of widget, are skipped by the cast.
            for (int i = 0; layout && i < layout->count(); ++i) {
                if (auto *view = qobject_cast<ChartView *>(layout->itemAt(i)->widget()))
                    views.append(view);
            }
        }
        return views;
    }

    QStringList chartTitles() const
    {
        QStringList titles;
        for (ChartView *view : graphViews())
            titles.append(view->chart()->title());
        return titles;
    }

    // "page:row,column" for each view, "xN" added for a row span.
    QString placedCells() const
    {
        QStringList cells;
        for (ChartView *view : graphViews()) {
            const int page = view->parentWidget()->objectName() == "page_next6" ? 1 : 0;
            auto *grid = qobject_cast<QGridLayout *>(view->parentWidget()->layout());
            int row, column, rowSpan, columnSpan;
            // The column span is fetched because the call fills all four values, but it is left
            // out of the text.
            grid->getItemPosition(grid->indexOf(view), &row, &column, &rowSpan, &columnSpan);
            cells.append(QStringLiteral("%1:%2,%3%4")
                             .arg(page)
                             .arg(row)
                             .arg(column)
                             .arg(rowSpan > 1 ? QStringLiteral("x%1").arg(rowSpan) : QString()));
        }
        return cells.join(QLatin1Char(' '));
    }

    ChartView *singleView() const
    {
        // Null when the page holds no view, so callers need a finished reading first.
        return child<QWidget>(window, "page_singleG")->findChild<ChartView *>();
    }

    // Owns the window and the simulator; the two raw pointers below only refer to its members.
    std::unique_ptr<SimulatedWindow> session;
    MainWindow *window = nullptr;
    SimServer *simulator = nullptr;
};

// Widgets need a full QApplication, which this main creates. The moc file is included below
// because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(tst_Acquisition)
#include "tst_acquisition.moc"
