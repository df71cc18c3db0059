// SPDX-License-Identifier: GPL-3.0-or-later
// The query channel over a real TCP connection to a scripted server on 127.0.0.1.

#include "core/link/querychannel.h"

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
            // Each reply is due at least a millisecond after the one before, so that the
            // timers cannot send them out of order.
            busyUntil = std::max(clock.elapsed(), busyUntil + 1) + (latencyMs ? latencyMs(line) : 0);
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

// Answers a query with its name in lower case and "-reply", and "*OPC?" as an instrument does.
static QByteArray echoReply(const QByteArray &line)
{
    if (line == "*OPC?")
        return "1\n";
    return line.endsWith('?') ? line.chopped(1).toLower() + "-reply\n" : QByteArray();
}

class tst_QueryChannel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qRegisterMetaType<QueryResult>();
        qRegisterMetaType<QueryResult::Status>();
    }

    void init()
    {
        server = new ScriptedServer;
        QVERIFY(server->listen(QHostAddress::LocalHost));
        socket = new QTcpSocket;
        channel = new QueryChannel(socket);
        channel->setTimeoutMs(500);
        connect(socket, &QTcpSocket::readyRead, channel, &QueryChannel::readFromSocket);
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
        QSignalSpy logged(channel, &QueryChannel::lineReceived);

        const QueryResult result = channel->query(QStringLiteral("*IDN?"));

        QCOMPARE(result.status, QueryResult::Status::Reply);
        QCOMPARE(result.reply, QByteArray("*idn-reply\n"));
        QCOMPARE(server->received, QList<QByteArray> { "*IDN?" });
        QCOMPARE(sent.size(), 1);
        QCOMPARE(logged.size(), 1);
        QVERIFY(channel->isIdle());
    }

    void utf8BothWays()
    {
        server->answer = [this](const QByteArray &line) { server->client->write(line + '\n'); };
        const QString command = QStringLiteral("LABEL? \u00B5m \u00B0C");
        QCOMPARE(channel->query(command).text(), command + QLatin1Char('\n'));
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
        QSignalSpy logged(channel, &QueryChannel::lineReceived);

        const QueryResult result = channel->query(QStringLiteral("CHUNKS?"));

        QCOMPARE(result.status, QueryResult::Status::Reply);
        QCOMPARE(result.text(), reply);
        QCOMPARE(logged.size(), 1);
    }

    void silentInstrumentTimesOut()
    {
        server->answerInTurn([](const QByteArray &line) {
            return line == "SILENT?" ? QByteArray() : echoReply(line);
        });
        QCOMPARE(channel->query(QStringLiteral("SILENT?")).status, QueryResult::Status::TimedOut);
        QVERIFY(!channel->isInStep());
        // The line is clear again for the next query, once the instrument has shown that it
        // has worked through everything before.
        QCOMPARE(channel->query(QStringLiteral("NEXT?")).reply, QByteArray("next-reply\n"));
        QCOMPARE(server->received, (QList<QByteArray> { "SILENT?", "*OPC?", "NEXT?" }));
        QVERIFY(channel->isInStep());
        QCOMPARE(channel->slipCount(), 0u);
    }

    void lateReplyIsNotTakenByTheNextQuery_data()
    {
        QTest::addColumn<int>("lateMs");
        // The time-out is 500 ms; the reply comes after it, or after twice that.
        QTest::newRow("after the time-out") << 800;
        QTest::newRow("after two time-outs") << 1300;
    }

    void lateReplyIsNotTakenByTheNextQuery()
    {
        QFETCH(int, lateMs);
        // An instrument answers in order: the later replies wait behind the late one.
        server->answerInTurn(
            echoReply, [lateMs](const QByteArray &line) { return line == "FIRST?" ? lateMs : 0; });
        QSignalSpy logged(channel, &QueryChannel::lineReceived);

        QCOMPARE(channel->query(QStringLiteral("FIRST?")).status, QueryResult::Status::TimedOut);
        QTest::qWait(lateMs - 500 - 100); // the next query may come at any time after
        const QueryResult second = channel->query(QStringLiteral("SECOND?"));
        const QueryResult third = channel->query(QStringLiteral("THIRD?"));

        QCOMPARE(second.reply, QByteArray("second-reply\n"));
        QCOMPARE(third.reply, QByteArray("third-reply\n"));
        // The late reply still reaches the log.
        QCOMPARE(logged.first().first().toByteArray(), QByteArray("first-reply\n"));
    }

    void abandonedPartialReplyEndsTheConnection()
    {
        // No later line can be told apart from the rest of a line that never ended.
        server->answer = [this](const QByteArray &line) {
            server->client->write(line == "CUT?" ? "1.25,2." : "1\n");
        };
        QSignalSpy dropped(channel, &QueryChannel::connectionDropped);
        QCOMPARE(channel->query(QStringLiteral("CUT?")).status, QueryResult::Status::TimedOut);
        QCOMPARE(channel->query(QStringLiteral("AFTER?")).status, QueryResult::Status::OutOfStep);
        QVERIFY(!channel->isConnected());
        QCOMPARE(dropped.size(), 1);
        QCOMPARE(dropped.first().first().value<QueryResult::Status>(),
                 QueryResult::Status::OutOfStep);
        QCOMPARE(server->received, (QList<QByteArray> { "CUT?", "*OPC?" }));
    }

    void queuedCommandsKeepTheirReplies()
    {
        // A console command posted while another operation is about to query.
        server->answerInTurn(echoReply, [](const QByteArray &) { return 20; });
        QSignalSpy logged(channel, &QueryChannel::lineReceived);
        QVERIFY(channel->post(QStringLiteral("CONSOLE?")));
        QVERIFY(channel->post(QStringLiteral("SET 5")));
        const QueryResult result = channel->query(QStringLiteral("OPERATION?"));

        QCOMPARE(result.reply, QByteArray("operation-reply\n"));
        QCOMPARE(server->received, (QList<QByteArray> { "CONSOLE?", "SET 5", "OPERATION?" }));
        QCOMPARE(logged.first().first().toByteArray(), QByteArray("console-reply\n"));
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

    // Lines that no query asked for, around the replies of a run of three queries. Whatever
    // the server does, a run that ends in step got each query's own reply; one that does not
    // is not to be used.
    void runNeverTakesAnotherQuerysReply_data()
    {
        QTest::addColumn<QByteArray>("spoilt"); // the query whose reply is spoilt
        QTest::addColumn<QByteArray>("before"); // sent right before its reply
        QTest::addColumn<QByteArray>("after"); // sent right after its reply
        QTest::addColumn<int>("gapMs"); // between the extra line and the reply
        QTest::addColumn<bool>("inStep"); // the run as a whole can be trusted

        QTest::newRow("clean run") << QByteArray() << QByteArray() << QByteArray() << 0 << true;
        QTest::newRow("duplicate after a reply, same chunk")
            << QByteArray("B?") << QByteArray() << QByteArray("b-reply\n") << 0 << false;
        QTest::newRow("duplicate after a reply, later")
            << QByteArray("B?") << QByteArray() << QByteArray("b-reply\n") << 30 << false;
        QTest::newRow("duplicate after the last reply, same chunk")
            << QByteArray("C?") << QByteArray() << QByteArray("c-reply\n") << 0 << false;
        QTest::newRow("duplicate after the last reply, later")
            << QByteArray("C?") << QByteArray() << QByteArray("c-reply\n") << 30 << false;
        QTest::newRow("stray line before a reply, same chunk")
            << QByteArray("A?") << QByteArray("stray\n") << QByteArray() << 0 << false;
        QTest::newRow("stray line before a reply, earlier")
            << QByteArray("B?") << QByteArray("1.5e9\n") << QByteArray() << 30 << false;
        QTest::newRow("stray line that looks like the closing answer")
            << QByteArray("C?") << QByteArray() << QByteArray("1\n") << 0 << false;
        // Taken for the closing answer: every reply of the run was still its own.
        QTest::newRow("stray line that looks like the closing answer, later")
            << QByteArray("C?") << QByteArray() << QByteArray("1\n") << 30 << true;
    }

    void runNeverTakesAnotherQuerysReply()
    {
        QFETCH(QByteArray, spoilt);
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QFETCH(int, gapMs);
        QFETCH(bool, inStep);
        // Like an instrument, the server answers in order: what it sends for a later query
        // waits behind the extra lines.
        QElapsedTimer clock;
        clock.start();
        qint64 busyUntil = 0;
        server->answer = [&](const QByteArray &line) {
            const QByteArray reply = echoReply(line);
            QList<QByteArray> pieces { reply };
            if (line == spoilt)
                pieces = gapMs == 0 ? QList<QByteArray> { before + reply + after }
                                    : QList<QByteArray> { before, reply, after };
            busyUntil = std::max(busyUntil + 1, clock.elapsed());
            for (const QByteArray &piece : pieces) {
                if (piece.isEmpty())
                    continue;
                QPointer<QTcpSocket> to = server->client;
                QTimer::singleShot(int(busyUntil - clock.elapsed()), server, [to, piece] {
                    if (to)
                        to->write(piece);
                });
                busyUntil += std::max(gapMs, 1);
            }
        };

        QueryRun run(channel);
        QVector<QueryResult> results;
        for (const char *query : { "A?", "B?", "C?" })
            results.append(run.query(QLatin1String(query)));
        const QueryResult end = run.finish();

        QCOMPARE(end.status, inStep ? QueryResult::Status::Reply : QueryResult::Status::OutOfStep);
        const QByteArrayList own { "a-reply\n", "b-reply\n", "c-reply\n" };
        for (int i = 0; i < results.size(); ++i) {
            if (inStep)
                QCOMPARE(results.at(i).reply, own.at(i));
            else if (!results.at(i).hasReply())
                QCOMPARE(results.at(i).status, QueryResult::Status::OutOfStep);
        }
        // Afterwards the stream is brought back in step for whatever comes next.
        QTest::qWait(2 * gapMs);
        QCOMPARE(channel->query(QStringLiteral("NEXT?")).reply, QByteArray("next-reply\n"));
        QVERIFY(channel->isConnected());
    }

    void unaskedLineIsASlip()
    {
        server->answerInTurn(echoReply);
        QSignalSpy logged(channel, &QueryChannel::lineReceived);
        server->client->write("HELLO\n");
        QTRY_COMPARE(channel->slipCount(), 1u);
        QVERIFY(!channel->isInStep());
        QCOMPARE(logged.first().at(1).toBool(), false);

        QCOMPARE(channel->query(QStringLiteral("A?")).reply, QByteArray("a-reply\n"));
        QVERIFY(channel->isInStep());
        QCOMPARE(server->received, (QList<QByteArray> { "*OPC?", "A?" }));
    }

    void timedOutQueryDoesNotFailTheRun()
    {
        // An instrument that does not know a query stays silent; the run goes on without it.
        server->answerInTurn([](const QByteArray &line) {
            return line == "UNKNOWN?" ? QByteArray() : echoReply(line);
        });
        QueryRun run(channel);
        QCOMPARE(run.query(QStringLiteral("A?")).reply, QByteArray("a-reply\n"));
        QCOMPARE(run.query(QStringLiteral("UNKNOWN?")).status, QueryResult::Status::TimedOut);
        QCOMPARE(run.query(QStringLiteral("B?")).reply, QByteArray("b-reply\n"));
        QCOMPARE(run.finish().status, QueryResult::Status::Reply);
        QCOMPARE(server->received,
                 (QList<QByteArray> { "A?", "UNKNOWN?", "*OPC?", "B?", "*OPC?" }));
    }

    void multiLineCommandIsRefused_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("line feed") << "*IDN?\n*IDN?";
        QTest::newRow("carriage return") << "SENS:SWE:POIN 401\rSENS:SWE:POIN?";
        QTest::newRow("trailing line feed") << "*IDN?\n";
    }

    void multiLineCommandIsRefused()
    {
        QFETCH(QString, command);
        server->answerInTurn(echoReply);
        QCOMPARE(channel->query(command).status, QueryResult::Status::Refused);
        QVERIFY(!channel->post(command));
        QCOMPARE(channel->query(QStringLiteral("A?")).reply, QByteArray("a-reply\n"));
        QCOMPARE(server->received, QList<QByteArray> { "A?" });
    }

    void endlessReplyClosesTheConnection()
    {
        // A reply with no line feed, sent as fast as the connection takes it.
        const QByteArray chunk(256 * 1024, '7');
        QTimer pump;
        connect(&pump, &QTimer::timeout, server, [this, &chunk] {
            if (server->client && server->client->bytesToWrite() < 4 * chunk.size())
                server->client->write(chunk);
        });
        server->answer = [&pump](const QByteArray &) { pump.start(0); };
        QSignalSpy dropped(channel, &QueryChannel::connectionDropped);

        const QueryResult result = channel->query(QStringLiteral("ENDLESS?"));

        QCOMPARE(result.status, QueryResult::Status::TooLarge);
        QVERIFY(!channel->isConnected());
        QCOMPARE(dropped.size(), 1);
        QCOMPARE(dropped.first().first().value<QueryResult::Status>(),
                 QueryResult::Status::TooLarge);
    }

    void largestReplyPasses()
    {
        // Right at the limit: the line feed is the one byte more. Making eight megabytes may
        // take the server longer than the short time-out of the other tests on a busy machine,
        // and this test is about size, not time.
        channel->setTimeoutMs(10000);
        server->answer = [this](const QByteArray &) {
            server->client->write(QByteArray(QueryChannel::MaxReplyBytes, '5') + '\n');
        };
        const QueryResult result
            = channel->query(QStringLiteral("BIG?"), QueryChannel::MaxReplyBytes);
        QCOMPARE(result.status, QueryResult::Status::Reply);
        QCOMPARE(result.reply.size(), QueryChannel::MaxReplyBytes + 1);
    }

    void drippingReplyMissesItsDeadline()
    {
        // One byte at a time, never silent for a whole time-out, never ending.
        QTimer drip;
        connect(&drip, &QTimer::timeout, server, [this] {
            if (server->client)
                server->client->write("9");
        });
        server->answer = [&drip](const QByteArray &) { drip.start(100); };

        QCOMPARE(channel->query(QStringLiteral("DRIP?")).status, QueryResult::Status::TooSlow);
        QVERIFY(!channel->isInStep());
        // The drip goes on, so the stream cannot be brought back in step.
        QCOMPARE(channel->query(QStringLiteral("NEXT?")).status, QueryResult::Status::OutOfStep);
        QVERIFY(!channel->isConnected());
    }

    void longReplyAtAFairPaceIsNotCut()
    {
        // 2 MB in 64 KB pieces every 20 ms: longer than twice the time-out in all, but never
        // slower than the slowest pace allowed.
        const int pieces = 32;
        const QByteArray piece(64 * 1024, '3');
        server->answer = [=](const QByteArray &) {
            for (int i = 0; i < pieces; ++i) {
                QPointer<QTcpSocket> to = server->client;
                QTimer::singleShot(20 * i, server, [to, piece, i, pieces] {
                    if (to)
                        to->write(i + 1 < pieces ? piece : piece + '\n');
                });
            }
        };
        const QueryResult result = channel->query(QStringLiteral("LONG?"));
        QCOMPARE(result.status, QueryResult::Status::Reply);
        QCOMPARE(result.reply.size(), pieces * piece.size() + 1);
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
