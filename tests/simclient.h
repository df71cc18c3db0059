// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the simulated analyzer's tests share: a raw client that keeps every read apart, and
// readers of the replies as the analyzer's own client reads them.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpSocket>
#include <QTest>

inline const QByteArray defaultIdentity = QByteArrayLiteral("Quorvin, Z427, 21045123, 21.1.1\n");
inline const QByteArray termPrefix = QByteArrayLiteral("SENS1:CORR:COEF:DATA? ");

// A client on 127.0.0.1 that keeps every read apart, so that a test sees how a reply was cut.
class Client
{
public:
    explicit Client(quint16 port)
    {
        QObject::connect(&socket, &QTcpSocket::readyRead, &socket, [this] {
            const QByteArray bytes = socket.readAll();
            lineFeeds += bytes.count('\n');
            reads.append(bytes);
        });
        socket.connectToHost(QHostAddress::LocalHost, port);
    }

    bool waitForLines(int count, int timeoutMs = 10000)
    {
        return QTest::qWaitFor([this, count] { return lineFeeds >= count; }, timeoutMs);
    }

    QByteArray received() const { return reads.join(); }

    void clear()
    {
        reads.clear();
        lineFeeds = 0;
    }

    void send(const QByteArray &lines) { socket.write(lines); }

    // The reply to one command through its line feed; empty when none came.
    QByteArray query(const QByteArray &command)
    {
        clear();
        send(command + '\n');
        return waitForLines(1) ? received() : QByteArray();
    }

    QTcpSocket socket;
    QList<QByteArray> reads;
    int lineFeeds = 0;
};

inline QList<double> parseNumbers(const QByteArray &reply, bool *allParsed)
{
    QList<double> numbers;
    *allParsed = true;
    for (const QString &field : QString::fromUtf8(reply).split(QLatin1Char(','))) {
        bool ok = false;
        numbers.append(field.toDouble(&ok));
        *allParsed = *allParsed && ok;
    }
    return numbers;
}

// What the analyzer's client keeps of a reply: each read up to its first zero byte.
inline QByteArray withoutZeroTails(const QList<QByteArray> &reads)
{
    QByteArray kept;
    for (const QByteArray &read : reads)
        kept += read.left(read.indexOf('\0') < 0 ? read.size() : read.indexOf('\0'));
    return kept;
}
