// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QQueue>
#include <QTimer>

class QTcpSocket;

// One client's connection to the simulator: cuts the incoming bytes into command lines and
// sends replies one after the other, each after its latency and with gaps between its pieces.
class ClientSession : public QObject
{
    Q_OBJECT

public:
    // Takes ownership of the connected socket; the session deletes itself when it closes.
    explicit ClientSession(QTcpSocket *socket, QObject *parent = nullptr);

    // Command lines received so far on this connection.
    int commandCount() const { return m_commandCount; }

    // Queues one reply behind those not yet sent.
    void queueReply(const QList<QByteArray> &pieces, int latencyMs, int gapMs);

    // Ends the connection once the queued replies have gone out; later input is ignored.
    void close();

signals:
    void commandReceived(const QString &command);

private:
    struct PendingReply
    {
        QList<QByteArray> pieces;
        int latencyMs = 0;
        int gapMs = 0;
    };

    void readCommands();
    void startNextReply();
    void sendNextPiece();

    QTcpSocket *m_socket;
    QByteArray m_input;
    int m_commandCount = 0;
    bool m_closing = false;
    QQueue<PendingReply> m_queue;
    PendingReply m_current;
    QTimer m_sendTimer;
};
