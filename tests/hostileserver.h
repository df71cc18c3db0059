// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "instrumentmodel.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <functional>

// An analyzer that answers like the simulator but lets a test spoil any reply: delay it, put
// lines before or after it, or replace it by a stream that never ends. Like an instrument it
// answers in order: what it sends for a later command waits behind what it sends for an
// earlier one. Each error term's values carry the term's tag as their real part, so a test can
// tell whose data lands under which name.
class HostileServer : public QTcpServer
{
public:
    // One piece of what goes out for a command, `delayMs` after the piece before it.
    struct Piece
    {
        int delayMs = 0;
        QByteArray bytes;
        // When above 0, the piece is sent again at this interval for as long as the connection
        // lasts, whenever the client has taken what was sent before.
        int repeatMs = 0;
    };
    // What goes out for a command, given the reply an instrument would give.
    using Script = std::function<QList<Piece>(const QString &command, const QByteArray &reply)>;

    static constexpr int Points = 201;

    HostileServer()
    {
        SimConfig config;
        config.points = Points;
        model.reset(config);
        clock.start();
        connect(this, &QTcpServer::newConnection, this, [this] {
            client = nextPendingConnection();
            outgoing.clear();
            busyUntil = clock.elapsed();
            connect(client, &QTcpSocket::readyRead, this, [this] {
                while (client && client->canReadLine()) {
                    QByteArray line = client->readLine();
                    line.chop(1);
                    handle(QString::fromUtf8(line));
                }
            });
        });
    }

    // The real part of every value of catalogue term `term` (0 to 11).
    static double tag(int term) { return 0.01 * (term + 1); }

    // The term whose tag `real` is, or -1.
    static int termOfTag(double real)
    {
        for (int term = 0; term < 12; ++term) {
            if (qAbs(real - tag(term)) < 1e-9)
                return term;
        }
        return -1;
    }

    Script script;
    QStringList received;
    QPointer<QTcpSocket> client;

    // Sends bytes nothing asked for, in order behind what is already on its way.
    void sendUnasked(const QByteArray &bytes) { schedule({ { 0, bytes, 0 } }); }

private:
    void handle(const QString &command)
    {
        received.append(command);
        QByteArray reply = model.handle(command).text;
        const QString termQuery = QStringLiteral("SENS1:CORR:COEF:DATA? ");
        if (command.startsWith(termQuery))
            reply = taggedTermReply(Parameters.indexOf(command.mid(termQuery.size())));
        schedule(script ? script(command, reply) : QList<Piece> { { 0, reply, 0 } });
    }

    // Pieces go out strictly in the order they were scheduled, each no earlier than its time.
    void schedule(const QList<Piece> &pieces)
    {
        busyUntil = std::max(busyUntil, clock.elapsed());
        for (const Piece &piece : pieces) {
            busyUntil += piece.delayMs;
            if (!piece.bytes.isEmpty())
                outgoing.append({ busyUntil, piece });
        }
        sendDue();
    }

    void sendDue()
    {
        while (!outgoing.isEmpty() && outgoing.first().first <= clock.elapsed()) {
            const Piece piece = outgoing.takeFirst().second;
            if (!client)
                continue;
            client->write(piece.bytes);
            if (piece.repeatMs > 0)
                repeat(client, piece);
        }
        if (!outgoing.isEmpty())
            QTimer::singleShot(int(outgoing.first().first - clock.elapsed()), this,
                               &HostileServer::sendDue);
    }

    void repeat(QPointer<QTcpSocket> to, const Piece &piece)
    {
        auto *timer = new QTimer(to);
        connect(timer, &QTimer::timeout, to, [to, piece] {
            if (to && to->bytesToWrite() < 4 * piece.bytes.size())
                to->write(piece.bytes);
        });
        timer->start(piece.repeatMs);
    }

    QByteArray taggedTermReply(int term) const
    {
        if (term < 0)
            return QByteArray();
        QByteArray text;
        for (int point = 0; point < model.points(); ++point) {
            if (point > 0)
                text.append(',');
            text.append(QByteArray::number(tag(term), 'g', 17) + ','
                        + QByteArray::number(1e-6 * point, 'g', 17));
        }
        return text + '\n';
    }

    const QStringList Parameters { "ED,1,1", "ED,2,2", "ES,1,1", "ES,2,2", "EL,2,1", "EL,1,2",
                                   "ER,1,1", "ER,2,2", "ET,2,1", "ET,1,2", "EX,2,1", "EX,1,2" };
    InstrumentModel model;
    QElapsedTimer clock;
    qint64 busyUntil = 0;
    QList<QPair<qint64, Piece>> outgoing;
};
