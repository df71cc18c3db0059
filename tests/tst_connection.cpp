// SPDX-License-Identifier: GPL-3.0-or-later
// Connecting to the simulated analyzer: the connection states, the information table, the
// console and the editing of sweep settings.

#include "simulatedwindow.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTableWidget>
#include <QTcpServer>
#include <QTextBrowser>

#include <memory>

// Drives the main window through its widgets, found by object name, against a simulated analyzer,
// and checks what the simulator received as well as what the window shows. init() builds a new
// window and simulator for each row and cleanup() destroys them, so changes to the configuration
// do not carry over. Most tests connect first and then clear the simulator's log, so that only
// their own commands are compared.
class tst_Connection : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        session = std::make_unique<SimulatedWindow>();
        // Both pointers lead into the session and are valid only until cleanup() resets it.
        window = &session->window;
        simulator = &session->simulator;
        QVERIFY(session->open());
    }

    void cleanup()
    {
        // Has to come before the reset, which destroys the window and the simulator.
        session->reportFailure();
        session.reset();
    }

    void connectReadsTheInstrument()
    {
        connectToSimulator();

        // The order counts too: seven queries, then "*OPC?" to close the sequence. Other tests
        // build on it, such as the one that expects the temperature query second and the one that
        // lets the server close at the ninth command.
        QCOMPARE(
            simulator->receivedCommands(),
            (QStringList { "*IDN?", "SYST:TEMP:SENS?", "SENS:FREQ:STAR?", "SENS:FREQ:STOP?",
                           "SENS:SWE:POIN?", "SENS:BAND?", "SENS:CORR:COLL:CKIT:LAB?", "*OPC?" }));
        // Other tests address these rows by number: 5 is the start frequency, 6 the stop
        // frequency, 7 the points and 8 the IF bandwidth.
        QCOMPARE(tableColumn(0),
                 (QStringList { "VNA Type", "Model", "Serial Number", "Software Version",
                                "Temperature", "Start Frequency", "Stop Frequency", "Points",
                                "IF Bandwidth", "Demo Mode", "Calibration Kit" }));
        // Seven replies fill eleven rows, since the identity alone supplies several of them. The
        // first cell is not copied from that reply, which begins with "Quorvin" as the console
        // test shows. Frequencies appear with a unit, and the points as a plain number.
        QCOMPARE(tableColumn(1),
                 (QStringList { "Kelvo", "Z427", "21045123", "21.1.1", "36\u00B0C", "100MHz",
                                "8.5GHz", "201", "10kHz", "OFF", "QK-35 3.5 mm" }));
        QCOMPARE(child<QStackedWidget>(window, "stackedWidget")->currentIndex(), 2);
        expectState(Connected);
        QVERIFY(log().contains(QLatin1String("CONNECTED TO VNA")));
    }

    void faultsOnTheWireDoNotChangeTheReading_data()
    {
        // Each row switches on one fault and leaves the others at 0 or false.
        QTest::addColumn<int>("chunkBytes");
        QTest::addColumn<bool>("zeroByte");
        QTest::addColumn<int>("latencyMs");
        QTest::newRow("replies in small pieces") << 3 << false << 0;
        QTest::newRow("zero byte and junk in a piece") << 0 << true << 0;
        QTest::newRow("slow instrument") << 0 << false << 40;
    }

    void faultsOnTheWireDoNotChangeTheReading()
    {
        QFETCH(int, chunkBytes);
        QFETCH(bool, zeroByte);
        QFETCH(int, latencyMs);
        // The configuration is replaced as a whole, so the test starts from a copy and keeps the
        // settings it does not touch. It is set before connecting because the faults must hit the
        // first replies.
        SimConfig faulty = simulator->config();
        faulty.chunkBytes = chunkBytes;
        faulty.chunkGapMs = 2;
        faulty.nul = zeroByte;
        faulty.latencyMs = latencyMs;
        simulator->setConfig(faulty);

        connectToSimulator();

        // The same values as in connectReadsTheInstrument(): how the bytes arrive must not show in
        // the table.
        QCOMPARE(tableColumn(1),
                 (QStringList { "Kelvo", "Z427", "21045123", "21.1.1", "36\u00B0C", "100MHz",
                                "8.5GHz", "201", "10kHz", "OFF", "QK-35 3.5 mm" }));
    }

    void silentInstrumentEndsTheInformationRead_data()
    {
        QTest::addColumn<QString>("silent");
        QTest::addColumn<QStringList>("shown");
        // Without the identity there is no serial number either, so even the demo mode stays
        // empty.
        QTest::newRow("identity") << "*IDN?"
                                  << QStringList { "", "", "", "", "", "", "", "", "", "", "" };
        // The demo mode comes from the serial number, which was read.
        QTest::newRow("temperature")
            << "SYST:TEMP:SENS?"
            << QStringList { "Kelvo", "Z427", "21045123", "21.1.1", "", "", "", "", "", "OFF", "" };
    }

    void silentInstrumentEndsTheInformationRead()
    {
        QFETCH(QString, silent);
        QFETCH(QStringList, shown);
        SimConfig config = simulator->config();
        config.noReply = QStringList { silent };
        simulator->setConfig(config);
        // Set up before connecting, because the message box appears while the information is being
        // read.
        MessageBoxCatcher boxes;

        connectToSimulator();

        // Nothing is asked after the first query that got no answer.
        QCOMPARE(simulator->receivedCommands().last(), silent);
        QCOMPARE(tableColumn(1), shown);
        // One silent query leads to one box, not to one for each value that stays unread.
        QCOMPARE(boxes.texts.size(), 1);
        QVERIFY2(boxes.texts.first().contains(QLatin1Char('"') + silent + QLatin1Char('"')),
                 qPrintable(boxes.texts.first()));
        QCOMPARE(boxes.parents.first(), window);
        // A missing answer ends the reading but not the connection, and the window still goes to
        // the table.
        expectState(Connected);
        QCOMPARE(child<QStackedWidget>(window, "stackedWidget")->currentIndex(), 2);
    }

    void onlyTheSweepValuesAreEditable()
    {
        connectToSimulator();
        auto *table = child<QTableWidget>(window, "tableWidget_vna");
        for (int row = 0; row < table->rowCount(); ++row) {
            QVERIFY(!(table->item(row, 0)->flags() & Qt::ItemIsEditable));
            const bool editable = table->item(row, 1)->flags() & Qt::ItemIsEditable;
            // Rows 5 to 8 are the sweep settings. The rest describe the instrument and have no
            // command to set them.
            QCOMPARE(editable, row >= 5 && row <= 8);
            // The cells that can be changed say so.
            QCOMPARE(table->item(row, 1)->toolTip().contains(QLatin1String("change")), editable);
            QVERIFY(table->item(row, 0)->toolTip().isEmpty());
        }
    }

    void editingSendsTheSettingAndShowsItsReadBack_data()
    {
        // The "sent" column leaves out the closing "*OPC?", which the test body adds to each row.
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QString>("shown");
        QTest::newRow("points unformatted")
            << 7 << "401" << QStringList { "SENS:SWE:POIN 401", "SENS:SWE:POIN?" } << "401";
        QTest::newRow("start frequency")
            << 5 << "2e9" << QStringList { "SENS:FREQ:STAR 2e9", "SENS:FREQ:STAR?" } << "2GHz";
        QTest::newRow("fraction of the unit")
            << 5 << "2.45e9" << QStringList { "SENS:FREQ:STAR 2.45e9", "SENS:FREQ:STAR?" }
            << "2.45GHz";
        // The simulator keeps 8.5 GHz when told to stop at 1 Hz. The cell has to show the value
        // read back, not the one typed.
        QTest::newRow("refused value shows what the instrument kept")
            << 6 << "1" << QStringList { "SENS:FREQ:STOP 1", "SENS:FREQ:STOP?" } << "8.5GHz";
        QTest::newRow("IF bandwidth")
            << 8 << "300" << QStringList { "SENS:BAND 300", "SENS:BAND?" } << "300Hz";
    }

    void editingSendsTheSettingAndShowsItsReadBack()
    {
        QFETCH(int, row);
        QFETCH(QString, typed);
        QFETCH(QStringList, sent);
        QFETCH(QString, shown);
        connectToSimulator();
        // Drops the commands of the connection, so the comparison below sees the edit alone.
        simulator->clearLog();

        editCell(row, typed);

        // The exchange runs through the event loop, so the command list and the cell are each
        // polled until they match.
        QTRY_COMPARE(simulator->receivedCommands(), sent + QStringList { "*OPC?" });
        QTRY_COMPARE(child<QTableWidget>(window, "tableWidget_vna")->item(row, 1)->text(), shown);
    }

    void tableIsReadOnlyWhileASequenceRuns_data()
    {
        QTest::addColumn<QString>("sequence");
        // A command the instrument receives while the sequence is under way.
        QTest::addColumn<QString>("during");
        // The "during" command has to be one that its sequence really sends, or the attempt is
        // never made and the test times out waiting for it.
        QTest::newRow("reading the error terms") << "terms"
                                                 << "SENS1:CORR:COEF:DATA? ED,1,1";
        QTest::newRow("reading the information") << "information"
                                                 << "SENS:FREQ:STAR?";
        QTest::newRow("confirming an edit") << "edit"
                                            << "SENS:FREQ:STOP?";
    }

    void tableIsReadOnlyWhileASequenceRuns()
    {
        QFETCH(QString, sequence);
        QFETCH(QString, during);
        connectToSimulator();
        // Reading the information is part of connecting, so this case disconnects first and starts
        // the sequence by connecting again.
        if (sequence == QLatin1String("information")) {
            QTest::mouseClick(child<QPushButton>(window, "pushButton_Connect"), Qt::LeftButton);
            expectState(Disconnected);
        }
        simulator->clearLog();
        bool tried = false;
        bool startable = false;
        // The handler runs when the simulator receives the chosen command, which puts the attempt
        // in the middle of the sequence. The flag is set before the edit, so the attempt is made
        // once even if the command comes again.
        connect(simulator, &SimServer::commandReceived, this, [&](const QString &command) {
            if (command != during || tried)
                return;
            tried = true;
            // Nothing else that talks to the instrument may start either.
            startable = child<QPushButton>(window, "pushButton_Error_Terms")->isEnabled()
                || child<QGroupBox>(window, "groupBox_Command")->isEnabled();
            // Uses the mouse because a read-only cell then simply opens no editor. editCell()
            // would fail the test when no editor appears.
            editLikeAUser(7, QStringLiteral("7"));
        });

        if (sequence == QLatin1String("terms"))
            QTest::mouseClick(child<QPushButton>(window, "pushButton_Error_Terms"), Qt::LeftButton);
        else if (sequence == QLatin1String("information"))
            connectToSimulator();
        else
            editCell(6, QStringLiteral("2e9"));

        auto *table = child<QTableWidget>(window, "tableWidget_vna");
        // The order of the two waits matters. The button may still be enabled before the sequence
        // has begun, so its state says that the sequence is over only once the attempt has been
        // made.
        QTRY_VERIFY(tried);
        QTRY_VERIFY(child<QPushButton>(window, "pushButton_Error_Terms")->isEnabled());
        // The 7 typed during the sequence must neither reach the instrument nor stay in the cell,
        // which keeps its 201 points.
        QVERIFY(!simulator->receivedCommands().contains(QStringLiteral("SENS:SWE:POIN 7")));
        QCOMPARE(table->item(7, 1)->text(), QStringLiteral("201"));
        QVERIFY(!startable);

        // However the sequence ended, the table can be edited again.
        if (child<QStackedWidget>(window, "stackedWidget")->currentIndex() != 2)
            QTest::mouseClick(child<QPushButton>(window, "pushButton_setup"), Qt::LeftButton);
        // The same mouse and key steps now succeed, which also shows that the earlier attempt
        // failed because the table was locked and not because the click missed the cell.
        editLikeAUser(7, QStringLiteral("401"));
        QTRY_COMPARE(table->item(7, 1)->text(), QStringLiteral("401"));
        QVERIFY(simulator->receivedCommands().contains(QStringLiteral("SENS:SWE:POIN 401")));
    }

    void editingWhileDisconnectedKeepsTheValue()
    {
        connectToSimulator();
        QTest::mouseClick(child<QPushButton>(window, "pushButton_Connect"), Qt::LeftButton);
        expectState(Disconnected);
        simulator->clearLog();

        // The cell still opens an editor while disconnected; it is the typed value that is
        // dropped. The checks follow without waiting, so the old value must be back as soon as
        // Enter is handled.
        editCell(7, QStringLiteral("401"));

        QCOMPARE(child<QTableWidget>(window, "tableWidget_vna")->item(7, 1)->text(),
                 QStringLiteral("201"));
        QCOMPARE(simulator->receivedCommands(), QStringList());
    }

    void temperatureQueryNumberedFromTheNextConnection()
    {
        connectToSimulator();
        QTest::mouseClick(child<QPushButton>(window, "pushButton_Connect"), Qt::LeftButton);
        // The model changes between two connections, so the window has to choose the form of the
        // temperature query from the new identity and not from the earlier one.
        SimConfig ostin = simulator->config();
        ostin.model = QStringLiteral("N8708");
        simulator->setConfig(ostin);
        simulator->clearLog();

        connectToSimulator();

        // Index 1 is the command after "*IDN?". value() gives an empty string for a short list, so
        // a missing command fails the comparison instead of stopping the program.
        QCOMPARE(simulator->receivedCommands().value(1), QStringLiteral("SYST:TEMP:SENS? 1"));
        QCOMPARE(tableColumn(1).first(), QStringLiteral("Ostin"));
    }

    void consoleSendsTypedCommand()
    {
        connectToSimulator();
        simulator->clearLog();
        // Empties the log left by the connection, so that the two lines counted below are the
        // command and its reply.
        QTest::mouseClick(child<QPushButton>(window, "pushButtonClear"), Qt::LeftButton);
        auto *line = child<QLineEdit>(window, "lineEdit_Command");

        QTest::keyClick(line, Qt::Key_Return); // empty: nothing sent
        QTest::keyClicks(line, QStringLiteral("*IDN?"));
        QTest::keyClick(line, Qt::Key_Return);
        QCOMPARE(line->text(), QString());
        // Sending is done at once, but the reply arrives through the event loop and has to be
        // waited for.
        QTRY_VERIFY(log().contains(QLatin1String("Quorvin, Z427")));

        QCOMPARE(simulator->receivedCommands(), QStringList { "*IDN?" });
        const QStringList lines = log().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines.at(0).endsWith(QLatin1String(": *IDN?")));
        QVERIFY(lines.at(1).endsWith(QLatin1String(": Quorvin, Z427, 21045123, 21.1.1 ")));
        // The command is set apart from the reply by its colour, which only the HTML form of the
        // log shows.
        QVERIFY(logHtml().contains(QLatin1String("color:#ffff00;\">*IDN?</span>")));
    }

    void consoleCommandCannotChangeLogMarkup()
    {
        connectToSimulator();
        auto *line = child<QLineEdit>(window, "lineEdit_Command");
        // The log is rich text. Unescaped, the tag would vanish and "&amp;" would appear as "&";
        // the plain text must show all the characters typed.
        QTest::keyClicks(line, QStringLiteral("<b>&amp;"));
        QTest::mouseClick(child<QPushButton>(window, "pushButton_Send"), Qt::LeftButton);
        QVERIFY(log().contains(QLatin1String(": <b>&amp;")));
    }

    void userDisconnects()
    {
        connectToSimulator();
        MessageBoxCatcher boxes;
        QTest::mouseClick(child<QPushButton>(window, "pushButton_Connect"), Qt::LeftButton);
        expectState(Disconnected);
        QVERIFY(log().endsWith(QLatin1String("DISCONNECTED FROM VNA")));
        // Red marks errors in the log, and a disconnection the user asked for is not one.
        QVERIFY(!logHtml().contains(QLatin1String("#ff0000")));
        QCOMPARE(boxes.texts, QStringList());
        // The table keeps the last reading.
        QCOMPARE(tableColumn(1).value(1), QStringLiteral("Z427"));
    }

    void serverClosesTheConnection()
    {
        SimConfig closing = simulator->config();
        closing.closeAfter = 9; // the information takes seven queries and its closing check
        simulator->setConfig(closing);
        connectToSimulator();
        MessageBoxCatcher boxes;

        // The connection has used eight commands, so this is the ninth, at which the simulator
        // closes.
        window->sendCommand(QStringLiteral("*IDN?"));

        QTRY_VERIFY(log().endsWith(QLatin1String("DISCONNECTED FROM VNA")));
        expectState(Disconnected);
        QVERIFY(log().contains(QLatin1String("THE REMOTE HOST CLOSED THE CONNECTION\n\n")));
        // The remote side closing is reported in the log alone, without a message box.
        QCOMPARE(boxes.texts, QStringList());
    }

    void failedAttempts_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("listening");
        QTest::addColumn<QString>("message");
        QTest::newRow("refused") << "127.0.0.1" << false
                                 << "The connection was refused.\n\nPlease make sure the Socket "
                                    "Server is ON\nand check the IP Address and Port settings.";
        // Names under .invalid are reserved and do not resolve, so the lookup fails wherever the
        // test runs. The simulator can keep listening, as it is not reached.
        QTest::newRow("host not found")
            << "no-such-host.invalid" << true
            << "The server was not found.\n\nPlease check the IP Address and Port settings.";
    }

    void failedAttempts()
    {
        QFETCH(QString, host);
        QFETCH(bool, listening);
        QFETCH(QString, message);
        // With the simulator closed, nothing accepts connections on its port and the attempt is
        // refused.
        if (!listening)
            simulator->close();
        child<QLineEdit>(window, "lineEdit_Ip")->setText(host);
        MessageBoxCatcher boxes;

        QTest::mouseClick(child<QPushButton>(window, "pushButton_Connect"), Qt::LeftButton);

        // A failing name lookup can take several seconds, hence a limit longer than the default of
        // QTRY_COMPARE.
        QTRY_COMPARE_WITH_TIMEOUT(boxes.texts, QStringList { message }, 15000);
        QCOMPARE(boxes.titles.first(), QGuiApplication::applicationDisplayName());
        QCOMPARE(boxes.parents.first(), window);
        expectState(Disconnected);
        QVERIFY(!log().contains(QLatin1String("CONNECTED TO VNA")));
        QVERIFY(logHtml().contains(QLatin1String("#ff0000")));
    }

    void cancellingAnAttemptRestoresTheServerFields()
    {
        auto *connect = child<QPushButton>(window, "pushButton_Connect");
        QTest::mouseClick(connect, Qt::LeftButton);
        // During an attempt the whole group is disabled. Once the attempt has ended, expectState()
        // requires the group to be enabled again.
        QVERIFY(!child<QGroupBox>(window, "groupBox_Server")->isEnabled());
        QTest::mouseClick(connect, Qt::LeftButton); // still connecting: cancels
        // Gives a late result of the cancelled attempt time to arrive, so that it would show up in
        // the state or the log checked next.
        QTest::qWait(50);
        expectState(Disconnected);
        QVERIFY(log().isEmpty());
    }

    void closingWhileConnectedDisconnectsFirst()
    {
        connectToSimulator();
        // Created before the window is closed, so that it catches the messages written while
        // closing.
        DebugCapture debug;
        QVERIFY(window->close());
        // The order shows that the connection is ended first and the application leaves only
        // afterwards.
        QCOMPARE(DebugCapture::messages(),
                 (QStringList { "DISCONNECTING", "DISCONNECTED FROM VNA", "EXITING APPLICATION" }));
        QVERIFY(log().endsWith(QLatin1String("DISCONNECTED FROM VNA")));
    }

private:
    enum State { Disconnected, Connected };

    void connectToSimulator() { QVERIFY(session->connectToSimulator()); }

    // Checks all the widgets that depend on the connection together, so a test cannot pass with
    // the window half switched. It applies to the two settled states and not to an attempt under
    // way.
    void expectState(State state)
    {
        const bool connected = state == Connected;
        QLabel *status = window->statusBar()->findChildren<QLabel *>().first();
        QCOMPARE(status->text(),
                 connected ? QStringLiteral("CONNECTED") : QStringLiteral("DISCONNECTED"));
        QCOMPARE(child<QPushButton>(window, "pushButton_Connect")->text(),
                 connected ? QStringLiteral("Disconnect") : QStringLiteral("Connect"));
        // The group stays enabled in both states. While connected, only the address and port
        // fields inside it are disabled.
        QVERIFY(child<QGroupBox>(window, "groupBox_Server")->isEnabled());
        for (const char *field : { "label_Ip", "lineEdit_Ip", "label_Port", "spinBox_Port" })
            QCOMPARE(child<QWidget>(window, field)->isEnabled(), !connected);
        QCOMPARE(child<QGroupBox>(window, "groupBox_Command")->isEnabled(), connected);
        QCOMPARE(child<QPushButton>(window, "pushButton_Error_Terms")->isEnabled(), connected);
    }

    // What a user does to change a value: double-click its cell, type, press Enter.
    void editLikeAUser(int row, const QString &text)
    {
        auto *table = child<QTableWidget>(window, "tableWidget_vna");
        // The rectangle is in the viewport's coordinates, so the clicks go to the viewport and not
        // to the table.
        const QPoint cell = table->visualItemRect(table->item(row, 1)).center();
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell);
        // Typing goes only to a visible editor, since a closed one may still exist until the event
        // loop deletes it. If the cell is read-only there is none, and the call does nothing.
        for (auto *editor : table->viewport()->findChildren<QLineEdit *>()) {
            if (!editor->isVisible())
                continue;
            editor->selectAll();
            QTest::keyClicks(editor, text);
            QTest::keyClick(editor, Qt::Key_Return);
        }
    }

    void editCell(int row, const QString &text)
    {
        // Opens the editor by a direct call and requires that one appears, for cells that must be
        // editable. Selecting all the text first makes the typing replace the old value instead of
        // adding to it.
        auto *table = child<QTableWidget>(window, "tableWidget_vna");
        table->editItem(table->item(row, 1));
        auto *editor = table->viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
    }

    // Requires an item in each cell of the column; a value that was not read is an item with empty
    // text.
    QStringList tableColumn(int column) const
    {
        auto *table = child<QTableWidget>(window, "tableWidget_vna");
        QStringList texts;
        for (int row = 0; row < table->rowCount(); ++row)
            texts.append(table->item(row, column)->text());
        return texts;
    }

    // The plain text serves for comparing what is said, and the HTML below for the colours.
    QString log() const { return child<QTextBrowser>(window, "textBrowser_Log")->toPlainText(); }
    QString logHtml() const { return child<QTextBrowser>(window, "textBrowser_Log")->toHtml(); }

    // Owns the window and the simulator; the two pointers after it only refer to them.
    std::unique_ptr<SimulatedWindow> session;
    MainWindow *window = nullptr;
    SimServer *simulator = nullptr;
};

// The window needs a full QApplication, so this test uses the main function with GUI support.
QTEST_MAIN(tst_Connection)
#include "tst_connection.moc"
