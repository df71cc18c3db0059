// SPDX-License-Identifier: GPL-3.0-or-later
// The window against an analyzer that misbehaves on purpose: late, extra and stray lines,
// replies that never end or drip, floods. Each test says what the user must see; none may
// end with data under the wrong name.

#include "gui/log/logview.h"
#include "gui/window/mainwindow.h"
#include "hostileserver.h"
#include "core/link/querychannel.h"
#include "testdata.h"
#include "testsupport.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextDocument>

#include <memory>

namespace {

using namespace TestData;

#ifdef ERRORTERMS_SANITIZED_BUILD
constexpr int TimeoutMs = 2000;
#else
constexpr int TimeoutMs = 500;
#endif

using Piece = HostileServer::Piece;

// The reply, held back by `delayMs`.
QList<Piece> late(const QByteArray &reply, int delayMs)
{
    return { { delayMs, reply, 0 } };
}

} // namespace

class tst_HostileServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(directory.isValid()); }

    void init()
    {
        server = std::make_unique<HostileServer>();
        QVERIFY(server->listen(QHostAddress::LocalHost, 0));
        window = std::make_unique<MainWindow>();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        child<QSpinBox>(window.get(), "spinBox_Port")->setValue(server->serverPort());
        // Short time-outs keep the tests short; the rules are the same at any length.
        window->findChild<QueryChannel *>()->setTimeoutMs(TimeoutMs);
        boxes = std::make_unique<MessageBoxCatcher>();
    }

    void cleanup()
    {
        if (QTest::currentTestFailed())
            qInfo() << "Commands received:" << server->received;
        boxes.reset();
        window.reset();
        server.reset();
    }

    // A sweep setting answered after its query gave up: the reading stops there with one
    // message naming the query, and the late reply lands in no row.
    void lateInformationReplyStaysOutOfTheOtherRows()
    {
        QVERIFY(connectWindow());
        const QStringList clean = tableValues();
        disconnectWindow();
        server->script = [](const QString &command, const QByteArray &reply) {
            return command == "SENS:FREQ:STOP?" ? late(reply, 2 * TimeoutMs + 300) : late(reply, 0);
        };

        QVERIFY(connectWindow());

        // The reading ends at the query that got no answer in time: Stop Frequency and the rows
        // read after it stay empty (Demo Mode follows from the serial number, read before).
        QStringList expected = clean;
        for (int row : { 6, 7, 8, 10 })
            expected[row] = QString();
        QCOMPARE(tableValues(), expected);
        QCOMPARE(boxes->texts.size(), 1);
        QVERIFY2(boxes->texts.first().contains("\"SENS:FREQ:STOP?\""),
                 qPrintable(boxes->texts.first()));
    }

    // One line too many while the information is read, taken by the next query: no row can be
    // trusted, so none is shown; the connection is closed with a message to connect again, and
    // a new connection reads every row in its place.
    void extraInformationLineClosesTheConnection()
    {
        QVERIFY(connectWindow());
        const QStringList clean = tableValues();
        disconnectWindow();
        bool once = true;
        server->script = [&once](const QString &command, const QByteArray &reply) {
            if (command != "SENS:FREQ:STAR?" || !once)
                return late(reply, once ? 0 : 30);
            once = false;
            return QList<Piece> { { 0, reply, 0 }, { 20, reply, 0 } };
        };

        QTest::mouseClick(child<QPushButton>(window.get(), "pushButton_Connect"), Qt::LeftButton);

        QTRY_COMPARE(boxes->texts.size(), 1);
        QVERIFY2(boxes->texts.first().contains("out of step")
                     && boxes->texts.first().contains("connect again"),
                 qPrintable(boxes->texts.first()));
        QTRY_VERIFY(!server->client || server->client->state() != QAbstractSocket::ConnectedState);
        QVERIFY(!child<QPushButton>(window.get(), "pushButton_Error_Terms")->isEnabled());
        // The table still shows what the last connection in step read, no shifted value.
        QCOMPARE(tableValues(), clean);

        server->script = {};
        QVERIFY(connectWindow());
        QCOMPARE(tableValues(), clean);
        QCOMPARE(boxes->texts.size(), 1);
    }

    // A term answered after its query gave up ends that reading with a message; the next
    // reading, started at once, still puts every term's data under its own name.
    void lateTermReplyNeverShiftsTheTerms()
    {
        QVERIFY(connectWindow());
        bool once = true;
        server->script = [&once](const QString &command, const QByteArray &reply) {
            if (command == TermQuery + "EL,2,1" && once) {
                once = false;
                return late(reply, 2 * TimeoutMs + 300);
            }
            return late(reply, 0);
        };

        readTerms();
        QCOMPARE(boxes->texts.size(), 1);
        QVERIFY2(boxes->texts.first().contains("did not answer"), qPrintable(boxes->texts.first()));
        readTerms();

        QCOMPARE(boxes->texts, QStringList { boxes->texts.first() });
        expectEveryTermUnderItsName();
    }

    // A paste of two lines into the console is two commands, each with its own exchange; the
    // reading started right after is not shifted by the second reply.
    void consolePasteOfTwoLinesIsTwoCommands()
    {
        QVERIFY(connectWindow());
        server->script = [](const QString &command, const QByteArray &reply) {
            return late(reply, command == "SENS:SWE:POIN?" ? 300 : 0);
        };
        server->received.clear();
        auto *line = child<QLineEdit>(window.get(), "lineEdit_Command");
        line->setText(QStringLiteral("*IDN?\nSENS:SWE:POIN?"));
        QTest::keyClick(line, Qt::Key_Return);

        readTerms();

        QCOMPARE(server->received.mid(0, 3),
                 (QStringList { "*IDN?", "SENS:SWE:POIN?", "SENS:FREQ:STAR?" }));
        QVERIFY(boxes->texts.isEmpty());
        expectEveryTermUnderItsName();
    }

    // A reply that never ends: the connection is closed once it is larger than any reading
    // needs, and the user is told to connect again.
    void endlessReplyClosesTheConnection()
    {
        QVERIFY(connectWindow());
        server->script = [](const QString &command, const QByteArray &reply) {
            if (command == "ENDLESS?")
                return QList<Piece> { { 0, QByteArray(256 * 1024, '7'), 1 } };
            return late(reply, 0);
        };
        auto *line = child<QLineEdit>(window.get(), "lineEdit_Command");
        line->setText(QStringLiteral("ENDLESS?"));
        QTest::keyClick(line, Qt::Key_Return);

        QTRY_COMPARE_WITH_TIMEOUT(boxes->texts.size(), 1, 10000);
        QVERIFY2(boxes->texts.first().contains("larger than 8 MB"),
                 qPrintable(boxes->texts.first()));
        QVERIFY(boxes->texts.first().contains("connect again"));
        QCOMPARE(child<QPushButton>(window.get(), "pushButton_Connect")->text(),
                 QStringLiteral("Connect"));
    }

    // A frequency list larger than any sweep: the reading fails, the connection is closed
    // with a message, and the terms read before are kept.
    void hugeFrequencyListKeepsThePreviousReading()
    {
        QVERIFY(connectWindow());
        readTerms();
        const QByteArray before = savedCsv();
        server->script = [](const QString &command, const QByteArray &reply) {
            if (command == "SENS1:FREQ:DATA?")
                return QList<Piece> { { 0, QByteArray(1024 * 1024, '1') + ',', 1 } };
            return late(reply, 0);
        };

        readTerms();

        QTRY_COMPARE(boxes->texts.size(), 1);
        QVERIFY2(boxes->texts.first().contains("larger than 8 MB"),
                 qPrintable(boxes->texts.first()));
        QCOMPARE(savedCsv(), before);
        QCOMPARE(child<QComboBox>(window.get(), "comboBox_ET")->count(), 12);
    }

    // 100,000 lines nothing asked for: the log keeps a bounded number of entries and says
    // that lines were left out; the next reading is still in step.
    void floodOfLinesKeepsTheLogBounded()
    {
        QVERIFY(connectWindow());
        QByteArray flood;
        for (int i = 0; i < 100000; ++i)
            flood += "2.5\n";
        int lines = 0;
        const auto counter = connect(window->findChild<QueryChannel *>(),
                                     &QueryChannel::lineReceived, this, [&lines] { ++lines; });
        server->sendUnasked(flood);
        auto *log = child<QTextBrowser>(window.get(), "textBrowser_Log");
        QTRY_COMPARE_WITH_TIMEOUT(lines, 100000, 30000);
        disconnect(counter);
        QTRY_VERIFY_WITH_TIMEOUT(log->toPlainText().contains("came too fast to show"), 10000);
        QVERIFY(log->document()->blockCount() <= LogView::MaxEntries + LogView::MaxEntriesPerFlush);

        readTerms();

        QVERIFY(boxes->texts.isEmpty());
        expectEveryTermUnderItsName();
    }

    // A reply that drips a byte at a time is never silent for a whole time-out, yet it ends
    // the reading by its deadline with a message; the reading before is kept, and Error Terms
    // is offered again. As the drip goes on, the next reading cannot bring the replies back
    // in step: the connection is closed and the user told to connect again.
    void drippingReplyEndsTheReadingByItsDeadline()
    {
        QVERIFY(connectWindow());
        readTerms();
        const QByteArray before = savedCsv();
        server->script = [](const QString &command, const QByteArray &reply) {
            if (command == TermQuery + "ES,1,1")
                return QList<Piece> { { 0, "9", 100 } };
            return late(reply, 0);
        };
        auto *errorTerms = child<QPushButton>(window.get(), "pushButton_Error_Terms");

        readTerms();

        QCOMPARE(boxes->texts.size(), 1);
        QVERIFY2(boxes->texts.first().contains("too slowly"), qPrintable(boxes->texts.first()));
        QCOMPARE(savedCsv(), before);
        QVERIFY(errorTerms->isEnabled());

        readTerms();

        QTRY_COMPARE(boxes->texts.size(), 2);
        QVERIFY2(boxes->texts.last().contains("connect again"), qPrintable(boxes->texts.last()));
        QCOMPARE(child<QPushButton>(window.get(), "pushButton_Connect")->text(),
                 QStringLiteral("Connect"));
        QCOMPARE(savedCsv(), before);
    }

    // One line too many, or a stray line before a reply, anywhere in a reading: the reading
    // stops with a message and nothing of it is applied; the previous reading stays and Error
    // Terms is offered again. The next reading is in step. The extra line comes as its own
    // chunk; where the later replies come later still, each its own chunk, the extra line is
    // the very line the next query takes, so that only the run's closing check can find it.
    void extraOrStrayLineFailsTheReading_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<int>("laterReplyDelayMs");
        QTest::newRow("duplicate after a term")
            << TermQuery + "ES,1,1" << QByteArray() << QByteArray("dup") << 0;
        QTest::newRow("duplicate taken for the next term")
            << TermQuery + "ES,1,1" << QByteArray() << QByteArray("dup") << 30;
        QTest::newRow("stray line before a term")
            << TermQuery + "EL,2,1" << QByteArray("0.5,0.5\n") << QByteArray() << 0;
        QTest::newRow("stray term of the right shape before a term")
            << TermQuery + "EL,2,1" << QByteArray("term") << QByteArray() << 30;
        QTest::newRow("stray line before the calibration")
            << QString("SENS:CORR:INF? 1,1") << QByteArray("CAL OFF\n") << QByteArray() << 0;
        QTest::newRow("duplicate after the last term")
            << TermQuery + "EX,1,2" << QByteArray() << QByteArray("dup") << 0;
        QTest::newRow("stray line before the stop frequency")
            << QString("SENS:FREQ:STOP?") << QByteArray("1e9\n") << QByteArray() << 0;
        QTest::newRow("stray frequency taken for the stop frequency")
            << QString("SENS:FREQ:STOP?") << QByteArray("1e9\n") << QByteArray() << 30;
    }

    void extraOrStrayLineFailsTheReading()
    {
        QFETCH(QString, command);
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QFETCH(int, laterReplyDelayMs);
        if (before == "term") {
            // Another term's values, tagged as Reverse Isolation's, in the shape of any term.
            before.clear();
            for (int point = 0; point < HostileServer::Points; ++point)
                before += QByteArray::number(HostileServer::tag(11), 'g', 17) + ",0,";
            before.chop(1);
            before += '\n';
        }
        QVERIFY(connectWindow());
        readTerms();
        const QByteArray previous = savedCsv();
        bool once = true;
        server->script = [&](const QString &received, const QByteArray &reply) {
            if (received != command || !once)
                return late(reply, once ? 0 : laterReplyDelayMs);
            once = false;
            // The extra line comes a little after the reply, as its own chunk.
            return QList<Piece> { { 0, before, 0 },
                                  { 20, reply, 0 },
                                  { 20, after == "dup" ? reply : after, 0 } };
        };
        auto *errorTerms = child<QPushButton>(window.get(), "pushButton_Error_Terms");

        readTerms();

        QCOMPARE(boxes->texts.size(), 1);
        QVERIFY2(boxes->texts.first().contains("out of step"), qPrintable(boxes->texts.first()));
        QCOMPARE(savedCsv(), previous);
        QVERIFY(errorTerms->isEnabled());

        readTerms();
        QCOMPARE(boxes->texts.size(), 1);
        expectEveryTermUnderItsName();
    }

    // A term of the right shape with a value that is not a number is left out; the others are
    // kept, one warning at the end of the reading names it and why, and both saves write the
    // usable terms and say which one was left out.
    void unusableTermIsLeftOutWithAWarning_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("overflow") << QByteArray("1e400");
        QTest::newRow("underflow") << QByteArray("1e-400");
        QTest::newRow("hex") << QByteArray("0x1A");
        QTest::newRow("empty") << QByteArray("");
    }

    void unusableTermIsLeftOutWithAWarning()
    {
        QFETCH(QByteArray, value);
        QVERIFY(connectWindow());
        server->script = [value](const QString &command, const QByteArray &reply) {
            if (command != TermQuery + "ES,2,2")
                return late(reply, 0);
            QList<QByteArray> fields = reply.trimmed().split(',');
            fields[5] = value;
            return late(fields.join(',') + '\n', 0);
        };
        // The warning comes when the reading is over, and the window behind it says so.
        auto *progress = child<QProgressBar>(window.get(), "progressBar");
        bool progressShownWithBox = true;
        boxes->whenShown = [&] { progressShownWithBox = progress->isVisible(); };

        readTerms();

        QCOMPARE(boxes->texts.size(), 1);
        QVERIFY(!progressShownWithBox);
        QVERIFY2(boxes->texts.first().contains("Source Match Port 2: value 6 is \""
                                               + QString::fromLatin1(value) + "\", not a number"),
                 qPrintable(boxes->texts.first()));
        QStringList usable = AllNames;
        usable.removeOne(QStringLiteral("Source Match Port 2"));
        expectEveryTermUnderItsName(usable);
        auto *log = child<QTextBrowser>(window.get(), "textBrowser_Log");
        QVERIFY(log->toPlainText().contains("left out: Source Match Port 2"));
        const QString pdf = directory.filePath(QStringLiteral("terms.pdf"));
        QVERIFY(window->writePdf(pdf));
        QCOMPARE(log->toPlainText().count("left out: Source Match Port 2"), 2);
        QCOMPARE(boxes->texts.size(), 1);
    }

    // With no term usable there is nothing better to show than the previous reading: it stays,
    // and the one warning says so and names every term.
    void noUsableTermKeepsThePreviousReading()
    {
        QVERIFY(connectWindow());
        readTerms();
        const QByteArray previous = savedCsv();
        server->script = [](const QString &command, const QByteArray &reply) {
            if (!command.startsWith(TermQuery))
                return late(reply, 0);
            QList<QByteArray> fields = reply.trimmed().split(',');
            fields[5] = "1e400";
            return late(fields.join(',') + '\n', 0);
        };

        readTerms();

        QCOMPARE(boxes->texts.size(), 1);
        QVERIFY2(boxes->texts.first().contains("No term of this reading could be used"),
                 qPrintable(boxes->texts.first()));
        for (const QString &name : AllNames)
            QVERIFY2(boxes->texts.first().contains(name + ": value 6"), qPrintable(name));
        QCOMPARE(savedCsv(), previous);
        QVERIFY(child<QPushButton>(window.get(), "pushButton_Error_Terms")->isEnabled());
    }

    // A reply that is not what the reading asked for (not two values for each frequency, a
    // frequency list of no points) fails the whole reading as out of step, with a message;
    // the previous reading stays.
    void replyOfTheWrongShapeFailsTheReading_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("dropFields");
        QTest::newRow("odd number of values") << TermQuery + "ER,1,1" << 1;
        QTest::newRow("one point short") << TermQuery + "ER,1,1" << 2;
        QTest::newRow("frequency list of no points") << QString("SENS1:FREQ:DATA?") << -1;
    }

    void replyOfTheWrongShapeFailsTheReading()
    {
        QFETCH(QString, command);
        QFETCH(int, dropFields);
        QVERIFY(connectWindow());
        readTerms();
        const QByteArray previous = savedCsv();
        server->script = [=](const QString &received, const QByteArray &reply) {
            if (received != command)
                return late(reply, 0);
            if (dropFields < 0)
                return late("\n", 0);
            QList<QByteArray> fields = reply.trimmed().split(',');
            fields = fields.mid(0, fields.size() - dropFields);
            return late(fields.join(',') + '\n', 0);
        };

        readTerms();

        QCOMPARE(boxes->texts.size(), 1);
        QVERIFY2(boxes->texts.first().contains("out of step"), qPrintable(boxes->texts.first()));
        QCOMPARE(savedCsv(), previous);
    }

    // A value typed with a line break is refused with a message and sends nothing; a long
    // value from the instrument is shown shortened, in full in its tooltip.
    void tableCellRefusesLineBreaks()
    {
        QVERIFY(connectWindow());
        auto *table = child<QTableWidget>(window.get(), "tableWidget_vna");
        const QString before = table->item(7, 1)->text();
        server->received.clear();

        table->item(7, 1)->setText(QStringLiteral("401\nSENS:SWE:POIN?"));

        QTRY_COMPARE(boxes->texts.size(), 1);
        QVERIFY2(boxes->texts.first().contains("single line"), qPrintable(boxes->texts.first()));
        QCOMPARE(table->item(7, 1)->text(), before);
        QCOMPARE(server->received, QStringList());
    }

    void longValueIsShortenedInTheTable()
    {
        const QByteArray label(5000, 'K');
        server->script = [label](const QString &command, const QByteArray &reply) {
            return late(command == "SENS:CORR:COLL:CKIT:LAB?" ? label + '\n' : reply, 0);
        };
        QVERIFY(connectWindow());
        QTableWidgetItem *kit = child<QTableWidget>(window.get(), "tableWidget_vna")->item(10, 1);
        QVERIFY(kit->text().size() < 200);
        QVERIFY(kit->text().endsWith(QChar(0x2026)));
        QCOMPARE(kit->toolTip(), QString::fromLatin1(label));
    }

private:
    bool connectWindow()
    {
        QTest::mouseClick(child<QPushButton>(window.get(), "pushButton_Connect"), Qt::LeftButton);
        auto *errorTerms = child<QPushButton>(window.get(), "pushButton_Error_Terms");
        return QTest::qWaitFor([errorTerms] { return errorTerms->isEnabled(); }, 15000);
    }

    void disconnectWindow()
    {
        QTest::mouseClick(child<QPushButton>(window.get(), "pushButton_Connect"), Qt::LeftButton);
        QTRY_VERIFY(!server->client || server->client->state() != QAbstractSocket::ConnectedState);
    }

    void readTerms()
    {
        QTest::mouseClick(child<QPushButton>(window.get(), "pushButton_Error_Terms"),
                          Qt::LeftButton);
    }

    QStringList tableValues() const
    {
        auto *table = child<QTableWidget>(window.get(), "tableWidget_vna");
        QStringList values;
        for (int row = 0; row < table->rowCount(); ++row)
            values.append(table->item(row, 1)->text());
        return values;
    }

    QByteArray savedCsv()
    {
        const QString path = directory.filePath(QStringLiteral("terms.csv"));
        QFile::remove(path);
        window->writeCsv(path);
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Each block of the saved CSV holds the values of the term it is named after, and
    // every term read is there.
    void expectEveryTermUnderItsName(const QStringList &expectedNames = AllNames)
    {
        const QByteArray csv = savedCsv();
        QVERIFY(!csv.isEmpty());
        QStringList names;
        const QList<QByteArray> blocks = csv.split('\n');
        QString name;
        int pointsInBlock = 0;
        for (int i = 0; i < blocks.size(); ++i) {
            const QByteArray &line = blocks.at(i);
            if (name.isEmpty()) {
                if (line.isEmpty())
                    continue;
                name = QString::fromUtf8(line);
                names.append(name);
                ++i; // the header
                pointsInBlock = 0;
                continue;
            }
            if (line.isEmpty()) {
                QCOMPARE(pointsInBlock, HostileServer::Points);
                name.clear();
                continue;
            }
            const QList<QByteArray> fields = line.split(',');
            QCOMPARE(fields.size(), 5);
            QCOMPARE(HostileServer::termOfTag(fields.at(3).toDouble()), AllNames.indexOf(name));
            ++pointsInBlock;
        }
        QCOMPARE(names, expectedNames);
    }

    QTemporaryDir directory;
    std::unique_ptr<HostileServer> server;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<MessageBoxCatcher> boxes;
};

QTEST_MAIN(tst_HostileServer)
#include "tst_hostileserver.moc"
