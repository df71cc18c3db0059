// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "instrumentmodel.h"
#include "simconfig.h"

#include <QStringList>
#include <QTcpServer>

class ClientSession;

// A SCPI socket server that stands in for the analyzer's control software: any number of
// clients share one simulated instrument, and the configured faults apply to every reply.
class SimServer : public QTcpServer
{
    Q_OBJECT

public:
    explicit SimServer(const SimConfig &config = SimConfig(), QObject *parent = nullptr);

    SimConfig config() const { return m_config; }

    // Applies new settings as a restart would (the instrument returns to the new start-up
    // state) while open connections stay open; replies already queued keep their old pacing.
    void setConfig(const SimConfig &config);

    // Every command line received from any client, in order of arrival.
    QStringList receivedCommands() const { return m_log; }
    void clearLog();

signals:
    void commandReceived(const QString &command);

private:
    void acceptConnections();
    void handleCommand(ClientSession *session, const QString &command);

    SimConfig m_config;
    InstrumentModel m_model;
    QStringList m_log;
};
