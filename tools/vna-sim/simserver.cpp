// SPDX-License-Identifier: GPL-3.0-or-later
#include "simserver.h"

#include "clientsession.h"
#include "faults.h"

#include <QTcpSocket>

// Wraps each accepted socket in a session and runs its commands through the one model. A command
// is logged and announced first, and only then can a configured fault close the connection or
// drop, spoil or split the reply. The log survives setConfig and lasts until clearLog.
SimServer::SimServer(const SimConfig &config, QObject *parent)
    : QTcpServer(parent)
    , m_config(config)
    , m_model(config)
{
    connect(this, &QTcpServer::newConnection, this, &SimServer::acceptConnections);
}

void SimServer::setConfig(const SimConfig &config)
{
    m_config = config;
    m_model.reset(config);
}

void SimServer::clearLog()
{
    m_log.clear();
}

void SimServer::acceptConnections()
{
    // Loops until null because several connections may be pending by the time the slot runs.
    while (QTcpSocket *socket = nextPendingConnection()) {
        auto *session = new ClientSession(socket, this);
        connect(session, &ClientSession::commandReceived, this,
                [this, session](const QString &command) { handleCommand(session, command); });
    }
}

void SimServer::handleCommand(ClientSession *session, const QString &command)
{
    m_log.append(command);
    emit commandReceived(command);

    // Zero or less turns this fault off; the command that reaches the limit is logged but never
    // gets to the model.
    if (m_config.closeAfter > 0 && session->commandCount() >= m_config.closeAfter) {
        session->close();
        return;
    }

    const InstrumentModel::Reply reply = m_model.handle(command);
    // The model has already run the command, so a withheld reply still leaves its effects on the
    // instrument.
    if (reply.text.isEmpty() || m_config.noReply.contains(command))
        return;

    const bool spoil = m_config.badField || m_config.badFieldIn.contains(command);
    const QByteArray text
        = spoil && reply.numericList ? Faults::withBadField(reply.text) : reply.text;
    session->queueReply(Faults::chunks(text, m_config), m_config.latencyMs, m_config.chunkGapMs);
}
