// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// The calibration the simulated analyzer reports as active.
enum class CalKind { Off, OnePort, OnePath, FullTwoPort };

// The name of a calibration kind as the analyzer reports and the command line takes it
// ("OFF", "F1", "OP", "F2").
QString calKindName(CalKind kind);
std::optional<CalKind> calKindFromName(const QString &name);

// Every setting of the simulated analyzer: its start-up state and the faults it injects.
struct SimConfig
{
    static constexpr int minPoints = 2;
    static constexpr int maxPoints = 100001;

    quint16 port = 5025;

    QString manufacturer = QStringLiteral("Quorvin");
    QString model = QStringLiteral("Z427");
    QString serial = QStringLiteral("21045123");
    QString version = QStringLiteral("21.1.1");
    double temperatureC = 35.5;

    double startHz = 100e6;
    double stopHz = 8.5e9;
    int points = 201;
    double ifBandwidthHz = 10e3;
    QString calKitLabel = QStringLiteral("QK-35 3.5 mm");

    CalKind cal = CalKind::FullTwoPort;
    // When set, the calibration query is answered with this text and a line feed, whatever
    // the kind, so that odd states can be given.
    std::optional<QString> calReply;

    // Delay before each reply.
    int latencyMs = 0;
    // Largest piece a reply is sent in; 0 sends it whole.
    int chunkBytes = 0;
    // Pause between the pieces of one reply.
    int chunkGapMs = 10;
    // A zero byte and junk at the end of each reply's first piece.
    bool nul = false;
    // One field in the middle of each numeric list replaced by text that is not a number.
    bool badField = false;
    // The same for the replies to these commands only (exact text).
    QStringList badFieldIn;
    // Commands that are never answered (exact text).
    QStringList noReply;
    // A connection is closed when this many commands came from it, the last one neither carried
    // out nor answered; 0 keeps it open.
    int closeAfter = 0;
    // Terms (by their place in the model, 0 to 11) whose every value is multiplied by a gain
    // in dB, so that one simulator gives calibrations that differ in one term.
    QMap<int, double> termGainDb;
};
