// The query channel over a real TCP connection to a scripted server on 127.0.0.1.

#include "link/querychannel.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <functional>

// Answers each received line through `answer`; remembers the lines.
class ScriptedServer : public QTcpServer
{
public:
    ScriptedServer()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            client = nextPendingConnection();
            connect(client, &QTcpSocket::readyRead, this, [this] {
                while (client && client->canReadLine()) {
                    QByteArray line = client->readLine();
                    line.chop(1);
                    received.append(line);
                    if (answer)
                        answer(line);
                }
            });
        });
    }

    // Replies like an instrument that works through its commands one after another, taking
    // `latencyMs` for each.
    void answerInTurn(std::function<QByteArray(const QByteArray &)> reply,
                      std::function<int(const QByteArray &)> latencyMs = {})
    {
        clock.start();
        answer = [this, latencyMs, reply](const QByteArray &line) {
            const QByteArray text = reply(line);
            if (text.isEmpty())
                return;
            busyUntil = std::max(clock.elapsed(), busyUntil) + (latencyMs ? latencyMs(line) : 0);
            QPointer<QTcpSocket> to = client;
            QTimer::singleShot(int(busyUntil - clock.elapsed()), this, [to, text] {
                if (to)
                    to->write(text);
            });
        };
    }

    std::function<void(const QByteArray &)> answer;
    QList<QByteArray> received;
    QPointer<QTcpSocket> client;

private:
    QElapsedTimer clock;
    qint64 busyUntil = 0;
};

static QByteArray echoReply(const QByteArray &line)
{
    return line.endsWith('?') ? line.chopped(1).toLower() + "-reply\n" : QByteArray();
}

class tst_QueryChannel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { qRegisterMetaType<QueryResult>(); }

    void init()
    {
        server = new ScriptedServer;
        QVERIFY(server->listen(QHostAddress::LocalHost));
        socket = new QTcpSocket;
        channel = new QueryChannel(socket);
        channel->setTimeoutMs(500);
        connect(socket, &QTcpSocket::readyRead, channel,
                [this] { channel->receive(socket->readAll()); });
        socket->connectToHost(QHostAddress::LocalHost, server->serverPort());
        QTRY_VERIFY(server->client && socket->state() == QAbstractSocket::ConnectedState);
    }

    void cleanup()
    {
        if (QTest::currentTestFailed())
            printHistory();
        delete channel;
        delete socket;
        delete server;
    }

    void queryTakesItsReply()
    {
        server->answerInTurn(echoReply);
        QSignalSpy sent(channel, &QueryChannel::commandSent);
        QSignalSpy logged(channel, &QueryChannel::replyReceived);

        const QueryResult result = channel->query(QStringLiteral("*IDN?"));

        QCOMPARE(result.status, QueryResult::Status::Reply);
        QCOMPARE(result.reply, QStringLiteral("*idn-reply\n"));
        QCOMPARE(server->received, QList<QByteArray> { "*IDN?" });
        QCOMPARE(sent.size(), 1);
        QCOMPARE(logged.size(), 1);
        QVERIFY(channel->isIdle());
    }

    void utf8BothWays()
    {
        server->answer = [this](const QByteArray &line) { server->client->write(line + '\n'); };
        const QString command = QStringLiteral("LABEL? \u00B5m \u00B0C");
        QCOMPARE(channel->query(command).reply, command + QLatin1Char('\n'));
        QCOMPARE(server->received.first(), command.toUtf8());
    }

    void chunksMakeOneReply_data()
    {
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QString>("reply");
        QTest::newRow("line feed in the last chunk")
            << QList<QByteArray> { "1.5,", "2.5", ",3.5\n" } << "1.5,2.5,3.5\n";
        QTest::newRow("zero byte drops the rest of its chunk")
            << QList<QByteArray> { QByteArray("AB\0junk\n", 8), "CD\n" } << "ABCD\n";
        QTest::newRow("multi-byte character split between chunks")
            << QList<QByteArray> { "35 \xC2",
                                   "\xB0"
                                   "C\n" }
            << QStringLiteral("35 \u00B0C\n");
    }

    void chunksMakeOneReply()
    {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QString, reply);
        // The chunks are handed over one by one while the query waits, as the socket does.
        int delay = 0;
        for (const QByteArray &chunk : chunks)
            QTimer::singleShot(delay += 20, channel, [this, chunk] { channel->receive(chunk); });
        QSignalSpy logged(channel, &QueryChannel::replyReceived);

        const QueryResult result = channel->query(QStringLiteral("CHUNKS?"));

        QCOMPARE(result.status, QueryResult::Status::Reply);
        QCOMPARE(result.reply, reply);
        QCOMPARE(logged.size(), 1);
    }

    void silentInstrumentTimesOut()
    {
        server->answerInTurn([](const QByteArray &line) {
            return line == "SILENT?" ? QByteArray() : echoReply(line);
        });
        QCOMPARE(channel->query(QStringLiteral("SILENT?")).status, QueryResult::Status::TimedOut);
        // The line is clear again for the next query.
        QCOMPARE(channel->query(QStringLiteral("NEXT?")).reply, QStringLiteral("next-reply\n"));
    }

    void lateReplyIsNotTakenByTheNextQuery()
    {
        // The first reply comes after its query gave up, the second one right after it.
        server->answerInTurn(echoReply,
                             [](const QByteArray &line) { return line == "FIRST?" ? 800 : 0; });
        QSignalSpy logged(channel, &QueryChannel::replyReceived);

        QCOMPARE(channel->query(QStringLiteral("FIRST?")).status, QueryResult::Status::TimedOut);
        const QueryResult second = channel->query(QStringLiteral("SECOND?"));

        QCOMPARE(second.status, QueryResult::Status::Reply);
        QCOMPARE(second.reply, QStringLiteral("second-reply\n"));
        QCOMPARE(logged.size(), 2); // the late reply still reaches the log
    }

    void partialReplyBeforeTimeoutIsNotCarriedOver()
    {
        server->answer = [this](const QByteArray &line) {
            server->client->write(line == "CUT?" ? "1.25,2." : "whole\n");
        };
        QCOMPARE(channel->query(QStringLiteral("CUT?")).status, QueryResult::Status::TimedOut);
        QCOMPARE(channel->query(QStringLiteral("AFTER?")).reply, QStringLiteral("whole\n"));
    }

    void queuedCommandsKeepTheirReplies()
    {
        // A console command posted while another operation is about to query.
        server->answerInTurn(echoReply, [](const QByteArray &) { return 20; });
        QSignalSpy logged(channel, &QueryChannel::replyReceived);
        QVERIFY(channel->post(QStringLiteral("CONSOLE?")));
        QVERIFY(channel->post(QStringLiteral("SET 5")));
        const QueryResult result = channel->query(QStringLiteral("OPERATION?"));

        QCOMPARE(result.reply, QStringLiteral("operation-reply\n"));
        QCOMPARE(server->received, (QList<QByteArray> { "CONSOLE?", "SET 5", "OPERATION?" }));
        QCOMPARE(logged.first().first().toString(), QStringLiteral("console-reply\n"));
    }

    void commandWithoutQuestionMarkWaitsForNothing()
    {
        const QueryResult result = channel->query(QStringLiteral("SENS:SWE:POIN 401"));
        QCOMPARE(result.status, QueryResult::Status::Sent);
        QVERIFY(channel->isIdle());
        QTRY_COMPARE(server->received, QList<QByteArray> { "SENS:SWE:POIN 401" });
    }

    void disconnectionEndsEveryWait()
    {
        server->answer = [this](const QByteArray &) { server->client->close(); };
        QSignalSpy finished(channel, &QueryChannel::exchangeFinished);
        QVERIFY(channel->post(QStringLiteral("QUEUED?")));
        const QueryResult result = channel->query(QStringLiteral("NEVER?"));

        QCOMPARE(result.status, QueryResult::Status::Disconnected);
        QCOMPARE(finished.size(), 2);
        for (const QList<QVariant> &arguments : finished)
            QCOMPARE(arguments.at(1).value<QueryResult>().status,
                     QueryResult::Status::Disconnected);
    }

    void nothingIsSentWithoutConnection()
    {
        socket->abort();
        QSignalSpy sent(channel, &QueryChannel::commandSent);
        QCOMPARE(channel->query(QStringLiteral("*IDN?")).status, QueryResult::Status::NotConnected);
        QVERIFY(!channel->post(QStringLiteral("*IDN?")));
        QCOMPARE(sent.size(), 0);
    }

private:
    void printHistory() const
    {
        for (const ExchangeRecord &record : channel->history())
            qInfo("%s -> status %d, %d characters, %lld ms", qPrintable(record.command),
                  int(record.status), record.replyLength, record.elapsedMs);
    }

    ScriptedServer *server = nullptr;
    QTcpSocket *socket = nullptr;
    QueryChannel *channel = nullptr;
};

QTEST_MAIN(tst_QueryChannel)
#include "tst_querychannel.moc"
