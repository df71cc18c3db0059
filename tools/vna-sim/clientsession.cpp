// SPDX-License-Identifier: GPL-3.0-or-later
#include "clientsession.h"

#include <QTcpSocket>

// Runs one socket and one single-shot timer. Complete lines leave as commandReceived; replies wait
// in m_queue, and the one under way sits in m_current until its last piece is written. The session
// is idle when the timer is stopped and m_current has no pieces, which queueReply() and close()
// test before acting at once.
ClientSession::ClientSession(QTcpSocket *socket, QObject *parent)
    : QObject(parent)
    , m_socket(socket)
{
    m_socket->setParent(this);
    m_sendTimer.setSingleShot(true);
    connect(m_socket, &QTcpSocket::readyRead, this, &ClientSession::readCommands);
    connect(m_socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    connect(&m_sendTimer, &QTimer::timeout, this, &ClientSession::sendNextPiece);
}

void ClientSession::queueReply(const QList<QByteArray> &pieces, int latencyMs, int gapMs)
{
    // An empty reply must not get in, because sendNextPiece() takes a first piece without
    // checking.
    if (m_closing || pieces.isEmpty())
        return;
    m_queue.enqueue({ pieces, latencyMs, gapMs });
    if (!m_sendTimer.isActive() && m_current.pieces.isEmpty())
        startNextReply();
}

void ClientSession::close()
{
    m_closing = true;
    m_input.clear();
    if (!m_sendTimer.isActive() && m_current.pieces.isEmpty())
        m_socket->disconnectFromHost();
}

void ClientSession::readCommands()
{
    // Read even while closing, so that late input is discarded.
    const QByteArray bytes = m_socket->readAll();
    if (m_closing)
        return;
    m_input.append(bytes);
    int end = 0;
    // A receiver of commandReceived may call close(), so m_closing is tested again for each line.
    while (!m_closing && (end = m_input.indexOf('\n')) >= 0) {
        QByteArray line = m_input.left(end);
        m_input.remove(0, end + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        ++m_commandCount;
        emit commandReceived(QString::fromUtf8(line));
    }
}

void ClientSession::startNextReply()
{
    if (m_queue.isEmpty()) {
        if (m_closing)
            m_socket->disconnectFromHost();
        return;
    }
    m_current = m_queue.dequeue();
    // With latency 20 and gap 10, three pieces leave about 20, 30 and 40 ms from here.
    m_sendTimer.start(m_current.latencyMs);
}

void ClientSession::sendNextPiece()
{
    m_socket->write(m_current.pieces.takeFirst());
    if (!m_current.pieces.isEmpty())
        m_sendTimer.start(m_current.gapMs);
    else
        startNextReply();
}
