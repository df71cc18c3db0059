// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/window/mainwindow.h"
#include "simserver.h"
#include "testsupport.h"

#include <QDebug>
#include <QPushButton>
#include <QSpinBox>

// The window shown next to a simulated analyzer on a free port, as the window tests begin.
class SimulatedWindow
{
public:
    // Starts the simulator and shows the window with the simulator's port filled in.
    bool open()
    {
        if (!simulator.listen(QHostAddress::LocalHost, 0))
            return false;
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return false;
        child<QSpinBox>(&window, "spinBox_Port")->setValue(simulator.serverPort());
        return true;
    }

    // Presses Connect and waits until the instrument information has been read.
    bool connectToSimulator()
    {
        QTest::mouseClick(child<QPushButton>(&window, "pushButton_Connect"), Qt::LeftButton);
        auto *errorTerms = child<QPushButton>(&window, "pushButton_Error_Terms");
        // Generous: a query the instrument leaves unanswered holds the line for two time-outs.
        return QTest::qWaitFor([errorTerms] { return errorTerms->isEnabled(); }, 15000);
    }

    // What the simulator was sent, printed when the test failed.
    void reportFailure() const
    {
        if (QTest::currentTestFailed())
            qInfo() << "Commands received:" << simulator.receivedCommands();
    }

    SimServer simulator;
    MainWindow window;
};
