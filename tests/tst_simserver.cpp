// SPDX-License-Identifier: GPL-3.0-or-later
#include "simclient.h"
#include "simconfig.h"
#include "simserver.h"

#include <QSignalSpy>
#include <QTcpSocket>
#include <QtTest>

#include <memory>

// The simulated analyzer's server, driven over real TCP like the application drives the
// instrument: framing, replies, shared state and the faults it can play.
class TstSimServer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void queryReplies_data();
    void queryReplies();
    void commandsWithoutReply_data();
    void commandsWithoutReply();
    void linesAreFramedAndLogged();
    void setCommands_data();
    void setCommands();
    void clientsShareOneInstrument();

    void latencyDelaysReplies();
    void chunksArriveSeparately();
    void nulHidesJunk_data();
    void nulHidesJunk();
    void badField_data();
    void badField();
    void badFieldInOnlyThatReply();
    void noReplySkipsOnlyThatCommand();
    void closeAfterCommands();
    void setConfigSwitchesFaults();

private:
    quint16 port() const { return m_server->serverPort(); }

    std::unique_ptr<SimServer> m_server;
};

void TstSimServer::init()
{
    m_server = std::make_unique<SimServer>();
    QVERIFY(m_server->listen(QHostAddress::LocalHost, 0));
}

void TstSimServer::cleanup()
{
    m_server.reset();
}

void TstSimServer::queryReplies_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("reply");

    QTest::newRow("identity") << QByteArray("*IDN?") << defaultIdentity;
    QTest::newRow("temperature") << QByteArray("SYST:TEMP:SENS?") << QByteArray("35.5\n");
    QTest::newRow("temperature of sensor 1")
        << QByteArray("SYST:TEMP:SENS? 1") << QByteArray("35.5\n");
    QTest::newRow("start") << QByteArray("SENS:FREQ:STAR?") << QByteArray("100000000\n");
    QTest::newRow("stop") << QByteArray("SENS:FREQ:STOP?") << QByteArray("8500000000\n");
    QTest::newRow("points") << QByteArray("SENS:SWE:POIN?") << QByteArray("201\n");
    QTest::newRow("IF bandwidth") << QByteArray("SENS:BAND?") << QByteArray("10000\n");
    QTest::newRow("calibration kit")
        << QByteArray("SENS:CORR:COLL:CKIT:LAB?") << QByteArray("QK-35 3.5 mm\n");
    QTest::newRow("calibration") << QByteArray("SENS:CORR:INF? 1,1")
                                 << QByteArray("CAL ON,F2,SOLT\n");
    QTest::newRow("operation complete") << QByteArray("*OPC?") << QByteArray("1\n");
}

void TstSimServer::queryReplies()
{
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, reply);

    Client client(port());
    QCOMPARE(client.query(command), reply);
}

void TstSimServer::commandsWithoutReply_data()
{
    QTest::addColumn<QByteArray>("command");

    QTest::newRow("clear status") << QByteArray("*CLS");
    QTest::newRow("reset") << QByteArray("*RST");
    QTest::newRow("setting") << QByteArray("SENS:SWE:POIN 401");
    QTest::newRow("ignored setting") << QByteArray("SENS:SWE:POIN 0");
    QTest::newRow("wrong case") << QByteArray("*idn?");
    QTest::newRow("unknown query") << QByteArray("SENS:FREQ:CENT?");
    QTest::newRow("unknown term") << termPrefix + "ED,3,3";
    QTest::newRow("term with trailing blank") << termPrefix + "ED,1,1 ";
}

void TstSimServer::commandsWithoutReply()
{
    QFETCH(QByteArray, command);

    // Replies keep the order of the commands, so anything sent for the first command would
    // come before the answer to "*OPC?".
    Client client(port());
    client.send(command + "\n*OPC?\n");
    QVERIFY(client.waitForLines(1));
    QCOMPARE(client.received(), QByteArray("1\n"));
    QCOMPARE(m_server->receivedCommands(),
             QStringList({ QString::fromUtf8(command), QStringLiteral("*OPC?") }));
}

void TstSimServer::linesAreFramedAndLogged()
{
    QSignalSpy commandSpy(m_server.get(), &SimServer::commandReceived);
    Client client(port());

    client.send("*OPC?\r\nSENS:SWE:POIN?\n\nFR\xc3\x89Q?\n*O");
    client.send("PC?\n");
    QVERIFY(client.waitForLines(3));
    QCOMPARE(client.received(), QByteArray("1\n201\n1\n"));

    const QStringList expected = { QStringLiteral("*OPC?"), QStringLiteral("SENS:SWE:POIN?"),
                                   QStringLiteral("FR\u00c9Q?"), QStringLiteral("*OPC?") };
    QCOMPARE(m_server->receivedCommands(), expected);
    QCOMPARE(commandSpy.count(), expected.size());
    QCOMPARE(commandSpy.at(2).at(0).toString(), expected.at(2));

    m_server->clearLog();
    QVERIFY(m_server->receivedCommands().isEmpty());
}

void TstSimServer::setCommands_data()
{
    QTest::addColumn<QByteArrayList>("commands");
    QTest::addColumn<QByteArray>("query");
    QTest::addColumn<QByteArray>("reply");

    const QByteArray points("SENS:SWE:POIN?");
    const QByteArray start("SENS:FREQ:STAR?");
    const QByteArray stop("SENS:FREQ:STOP?");
    const QByteArray bandwidth("SENS:BAND?");

    QTest::newRow("points") << QByteArrayList { "SENS:SWE:POIN 401" } << points
                            << QByteArray("401\n");
    QTest::newRow("most points") << QByteArrayList { "SENS:SWE:POIN 100001" } << points
                                 << QByteArray("100001\n");
    QTest::newRow("too few points")
        << QByteArrayList { "SENS:SWE:POIN 1" } << points << QByteArray("201\n");
    QTest::newRow("too many points")
        << QByteArrayList { "SENS:SWE:POIN 100002" } << points << QByteArray("201\n");
    QTest::newRow("fractional points")
        << QByteArrayList { "SENS:SWE:POIN 20.5" } << points << QByteArray("201\n");
    QTest::newRow("points not a number")
        << QByteArrayList { "SENS:SWE:POIN many" } << points << QByteArray("201\n");
    QTest::newRow("start in exponent form")
        << QByteArrayList { "SENS:FREQ:STAR 2e9" } << start << QByteArray("2000000000\n");
    QTest::newRow("start with fraction")
        << QByteArrayList { "SENS:FREQ:STAR 1234.5" } << start << QByteArray("1234.5\n");
    QTest::newRow("start above stop")
        << QByteArrayList { "SENS:FREQ:STAR 9e9" } << start << QByteArray("100000000\n");
    QTest::newRow("negative start")
        << QByteArrayList { "SENS:FREQ:STAR -5" } << start << QByteArray("100000000\n");
    QTest::newRow("stop") << QByteArrayList { "SENS:FREQ:STOP 3.5e9" } << stop
                          << QByteArray("3500000000\n");
    QTest::newRow("stop below start")
        << QByteArrayList { "SENS:FREQ:STOP 5e7" } << stop << QByteArray("8500000000\n");
    QTest::newRow("stop with unit")
        << QByteArrayList { "SENS:FREQ:STOP 3GHz" } << stop << QByteArray("8500000000\n");
    QTest::newRow("bandwidth") << QByteArrayList { "SENS:BAND 1000" } << bandwidth
                               << QByteArray("1000\n");
    QTest::newRow("zero bandwidth")
        << QByteArrayList { "SENS:BAND 0" } << bandwidth << QByteArray("10000\n");
    QTest::newRow("reset restores start-up")
        << QByteArrayList { "SENS:SWE:POIN 401", "SENS:FREQ:STOP 3e9", "*RST" } << stop
        << QByteArray("8500000000\n");
}

void TstSimServer::setCommands()
{
    QFETCH(QByteArrayList, commands);
    QFETCH(QByteArray, query);
    QFETCH(QByteArray, reply);

    Client client(port());
    for (const QByteArray &command : commands)
        client.send(command + '\n');
    QCOMPARE(client.query(query), reply);
}

void TstSimServer::clientsShareOneInstrument()
{
    Client first(port());
    Client second(port());
    first.send("SENS:SWE:POIN 401\n");
    QCOMPARE(first.query("*OPC?"), QByteArray("1\n"));
    QCOMPARE(second.query("SENS:SWE:POIN?"), QByteArray("401\n"));
}

void TstSimServer::latencyDelaysReplies()
{
    SimConfig config;
    config.latencyMs = 600;
    m_server->setConfig(config);
    Client client(port());
    QSignalSpy readSpy(&client.socket, &QTcpSocket::readyRead);

    client.send("*OPC?\nSENS:SWE:POIN?\n");
    QVERIFY(!readSpy.wait(200));
    QVERIFY(client.waitForLines(2));
    QCOMPARE(client.received(), QByteArray("1\n201\n"));
}

void TstSimServer::chunksArriveSeparately()
{
    SimConfig config;
    config.chunkBytes = 8;
    config.chunkGapMs = 100;
    m_server->setConfig(config);
    Client client(port());

    QCOMPARE(client.query("*IDN?"), defaultIdentity);
    QVERIFY(client.reads.size() >= 2);
    QVERIFY(client.reads.first().size() <= 8);
    QVERIFY(!client.reads.first().contains('\n'));
}

void TstSimServer::nulHidesJunk_data()
{
    QTest::addColumn<int>("chunkBytes");

    QTest::newRow("reply split in two") << 0;
    QTest::newRow("reply in pieces") << 10;
}

void TstSimServer::nulHidesJunk()
{
    QFETCH(int, chunkBytes);

    SimConfig config;
    config.nul = true;
    config.chunkBytes = chunkBytes;
    config.chunkGapMs = 100;
    m_server->setConfig(config);
    Client client(port());

    QVERIFY(!client.query("*IDN?").isEmpty());
    QVERIFY(client.reads.size() >= 2);
    const QByteArray first = client.reads.first();
    const int zero = first.indexOf('\0');
    QVERIFY(zero >= 0);
    QVERIFY2(zero < first.size() - 1, "no junk after the zero byte");
    QVERIFY(!first.contains('\n'));
    QCOMPARE(withoutZeroTails(client.reads), defaultIdentity);
}

void TstSimServer::badField_data()
{
    QTest::addColumn<QByteArray>("query");
    QTest::addColumn<int>("fieldCount");

    QTest::newRow("frequency list") << QByteArray("SENS1:FREQ:DATA?") << 201;
    QTest::newRow("term data") << termPrefix + "ES,2,2" << 2 * 201;
}

void TstSimServer::badField()
{
    QFETCH(QByteArray, query);
    QFETCH(int, fieldCount);

    SimConfig config;
    config.badField = true;
    m_server->setConfig(config);
    Client client(port());

    const QStringList fields = QString::fromUtf8(client.query(query)).split(QLatin1Char(','));
    QCOMPARE(fields.size(), fieldCount);
    QList<int> bad;
    for (int i = 0; i < fields.size(); ++i) {
        bool ok = false;
        fields[i].toDouble(&ok);
        if (!ok)
            bad.append(i);
    }
    QCOMPARE(bad.size(), 1);
    QVERIFY2(bad.first() > fieldCount / 4 && bad.first() < fieldCount * 3 / 4,
             qPrintable(QString::number(bad.first())));

    QCOMPARE(client.query("*IDN?"), defaultIdentity);
    QCOMPARE(client.query("SENS:FREQ:STAR?"), QByteArray("100000000\n"));
}

void TstSimServer::badFieldInOnlyThatReply()
{
    SimConfig config;
    config.badFieldIn = QStringList { QString::fromLatin1(termPrefix + "ES,2,2") };
    m_server->setConfig(config);
    Client client(port());

    bool allParsed = false;
    QCOMPARE(parseNumbers(client.query(termPrefix + "ES,2,2"), &allParsed).size(), 2 * 201);
    QVERIFY(!allParsed);
    for (const QByteArray &query : { QByteArray("SENS1:FREQ:DATA?"), termPrefix + "ES,1,1" }) {
        parseNumbers(client.query(query), &allParsed);
        QVERIFY2(allParsed, query.constData());
    }
}

void TstSimServer::noReplySkipsOnlyThatCommand()
{
    SimConfig config;
    config.noReply = QStringList { "*IDN?", "SENS:SWE:POIN?" };
    m_server->setConfig(config);
    Client client(port());

    client.send("*IDN?\nSENS:FREQ:STAR?\nSENS:SWE:POIN?\n*OPC?\n");
    QVERIFY(client.waitForLines(2));
    QCOMPARE(client.received(), QByteArray("100000000\n1\n"));
    QCOMPARE(m_server->receivedCommands().size(), 4);
}

void TstSimServer::closeAfterCommands()
{
    SimConfig config;
    config.closeAfter = 3;
    m_server->setConfig(config);

    Client client(port());
    QSignalSpy closedSpy(&client.socket, &QTcpSocket::disconnected);
    client.send("*OPC?\nSENS:SWE:POIN?\n*IDN?\n*OPC?\n");
    QVERIFY(closedSpy.wait(10000));
    QCOMPARE(client.received(), QByteArray("1\n201\n"));
    QCOMPARE(m_server->receivedCommands(), QStringList({ "*OPC?", "SENS:SWE:POIN?", "*IDN?" }));

    // The count belongs to a connection, not to the server.
    Client next(port());
    QCOMPARE(next.query("*OPC?"), QByteArray("1\n"));
    QCOMPARE(next.query("*OPC?"), QByteArray("1\n"));
}

void TstSimServer::setConfigSwitchesFaults()
{
    Client client(port());
    client.send("SENS:SWE:POIN 11\n");
    bool allParsed = false;
    parseNumbers(client.query("SENS1:FREQ:DATA?"), &allParsed);
    QVERIFY(allParsed);

    SimConfig spoiling;
    spoiling.badField = true;
    m_server->setConfig(spoiling);
    const QByteArray spoilt = client.query("SENS1:FREQ:DATA?");
    QVERIFY(spoilt.contains("ERR"));
    // A new configuration is a restart: the sweep is the configured one again.
    QCOMPARE(spoilt.count(',') + 1, spoiling.points);

    m_server->setConfig(SimConfig());
    parseNumbers(client.query("SENS1:FREQ:DATA?"), &allParsed);
    QVERIFY(allParsed);
}

QTEST_GUILESS_MAIN(TstSimServer)

#include "tst_simserver.moc"
