// SPDX-License-Identifier: GPL-3.0-or-later
// The window against an analyzer that misbehaves on purpose: late, extra and stray lines,
// replies that never end or drip, floods. Each test says what the user must see; none may
// end with data under the wrong name.

#include "app/logview.h"
#include "app/mainwindow.h"
#include "hostileserver.h"
#include "link/querychannel.h"
#include "testsupport.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextDocument>

#include <memory>

namespace {

const QStringList AllNames { "Directivity Port 1",
                             "Directivity Port 2",
                             "Source Match Port 1",
                             "Source Match Port 2",
                             "Load Match Port 1",
                             "Load Match Port 2",
                             "Reflection Tracking Port 1",
                             "Reflection Tracking Port 2",
                             "Forward Transmission Tracking",
                             "Reverse Transmission Tracking",
                             "Forward Isolation",
                             "Reverse Isolation" };
const QString TermQuery = QStringLiteral("SENS1:CORR:COEF:DATA? ");
constexpr int TimeoutMs = 500;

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
    void expectEveryTermUnderItsName()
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
        QCOMPARE(names, AllNames);
    }

    QTemporaryDir directory;
    std::unique_ptr<HostileServer> server;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<MessageBoxCatcher> boxes;
};

QTEST_MAIN(tst_HostileServer)
#include "tst_hostileserver.moc"
