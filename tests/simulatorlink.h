// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/link/querychannel.h"
#include "simserver.h"

#include <QDebug>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTest>

#include <memory>

// A query channel connected over TCP to a simulated analyzer of the same process: the fixture
// of the tests that talk to an instrument without a window.
class SimulatorLink
{
protected:
    // Starts the simulator on a free port and connects the channel to it.
    bool openLink(int replyTimeoutMs)
    {
        simulator = std::make_unique<SimServer>();
        if (!simulator->listen(QHostAddress::LocalHost, 0))
            return false;
        socket = std::make_unique<QTcpSocket>();
        channel = std::make_unique<QueryChannel>(socket.get());
        channel->setTimeoutMs(replyTimeoutMs);
        QObject::connect(socket.get(), &QTcpSocket::readyRead, channel.get(),
                         &QueryChannel::readFromSocket);
        socket->connectToHost(QHostAddress::LocalHost, simulator->serverPort());
        return socket->waitForConnected(5000);
    }

    // After a failed test, what the simulator was sent is the first thing one wants to see.
    void closeLink()
    {
        if (QTest::currentTestFailed() && simulator)
            qInfo() << "Commands received:" << simulator->receivedCommands();
        channel.reset();
        socket.reset();
        simulator.reset();
    }

    std::unique_ptr<SimServer> simulator;
    std::unique_ptr<QTcpSocket> socket;
    std::unique_ptr<QueryChannel> channel;
};
