// SPDX-License-Identifier: GPL-3.0-or-later
// How fast replies become numbers and numbers become CSV, for sweeps up to 100001 points.

#include "core/terms/termdata.h"
#include "core/files/csvwriter.h"
#include "core/link/querychannel.h"
#include "simserver.h"

#include <QTcpSocket>
#include <QTest>

// Times three stages a reply goes through: parsing its text into a TermData, formatting a filled
// TermData as a CSV block, and fetching one reply over a local TCP socket. All three take their
// sizes from sweepSizes(); the first two build their text with dataReply() outside the timed
// block, so making the input is not counted. A count checked after the timing shows that the work
// covered the whole sweep.
class bench_Parsing : public QObject
{
    Q_OBJECT

private slots:
    void parseDataReply_data() { sweepSizes(); }
    void parseDataReply()
    {
        QFETCH(int, points);
        const QString reply = dataReply(points);
        TermData data;
        QBENCHMARK
        {
            data.parseValues(reply, ValueKind::ComplexPairs);
        }
        QCOMPARE(data.valuesDb.size(), points);
    }

    void formatCsvBlock_data() { sweepSizes(); }
    void formatCsvBlock()
    {
        QFETCH(int, points);
        TermData data;
        // Both ends are included, so points must be at least 2: 201 points run from 100 to 8500 in
        // steps of 42.
        for (int i = 0; i < points; ++i)
            data.frequenciesMHz.append(100 + 8400.0 * i / (points - 1));
        data.parseValues(dataReply(points), ValueKind::ComplexPairs);
        QByteArray text;
        QBENCHMARK
        {
            text = CsvWriter::formatBlock({ QStringLiteral("Directivity Port 1"), &data });
        }
        QCOMPARE(text.count('\n'), points + 3);
    }

    // One data query over TCP to the in-process simulator: framing and decoding included.
    void queryOverTcp_data() { sweepSizes(); }
    void queryOverTcp()
    {
        QFETCH(int, points);
        SimConfig config;
        config.points = points;
        SimServer simulator(config);
        // Port 0 lets the system pick a free port, which serverPort() then reports.
        QVERIFY(simulator.listen(QHostAddress::LocalHost, 0));
        QTcpSocket socket;
        QueryChannel channel(&socket);
        connect(&socket, &QTcpSocket::readyRead, &channel, &QueryChannel::readFromSocket);
        socket.connectToHost(QHostAddress::LocalHost, simulator.serverPort());
        QVERIFY(socket.waitForConnected());
        QueryResult result;
        QBENCHMARK
        {
            result = channel.query(QStringLiteral("SENS1:CORR:COEF:DATA? ED,1,1"));
        }
        // Two numbers per point with commas between them: 201 points give 402 numbers and 401
        // commas.
        QCOMPARE(result.reply.count(','), 2 * points - 1);
    }

private:
    static void sweepSizes()
    {
        QTest::addColumn<int>("points");
        for (int points : { 201, 10001, 100001 })
            QTest::addRow("%d points", points) << points;
    }

    static QString dataReply(int points)
    {
        QString reply;
        for (int i = 0; i < points; ++i) {
            // 17 significant digits carry a double exactly.
            reply += QString::number(0.01 + 1e-7 * i, 'g', 17) + QLatin1Char(',')
                + QString::number(-0.02 + 3e-8 * i, 'g', 17);
            reply += QLatin1Char(i + 1 < points ? ',' : '\n');
        }
        return reply;
    }
};

QTEST_MAIN(bench_Parsing)
#include "bench_parsing.moc"
