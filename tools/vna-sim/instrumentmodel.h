// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "simconfig.h"

#include <QByteArray>
#include <QString>
#include <QVector>

// The simulated analyzer itself, free of any transport: its identity, its sweep and its
// calibration, and the reply it gives to each command.
class InstrumentModel
{
public:
    // What one command produced; an empty text means that nothing is sent back.
    struct Reply
    {
        QByteArray text;
        // A comma-separated list of numbers (frequency list, term data).
        bool numericList = false;
    };

    explicit InstrumentModel(const SimConfig &config = SimConfig());

    // Takes new start-up settings and returns to them, as a restart would.
    void reset(const SimConfig &config);

    // Carries out one command line (without its line feed) and returns the reply.
    Reply handle(const QString &command);

    double startHz() const { return m_startHz; }
    double stopHz() const { return m_stopHz; }
    int points() const { return m_points; }
    double ifBandwidthHz() const { return m_ifBandwidthHz; }

    // The sweep's frequencies: linear from start to stop, both included.
    QVector<double> frequencies() const;

private:
    void applySetting(const QString &header, const QString &value);
    QByteArray identity() const;
    QByteArray calibrationInfo() const;

    SimConfig m_config;
    double m_startHz = 0;
    double m_stopHz = 0;
    int m_points = 0;
    double m_ifBandwidthHz = 0;
};
