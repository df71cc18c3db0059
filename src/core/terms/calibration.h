// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QVector>

// What the calibration-information reply says about the active calibration.
namespace Calibration {

extern const QString OffState;

// "CAL OFF" for the complete reply "CAL OFF" and its line feed, otherwise the reply's second
// field as it stands; empty when the reply has no second field.
QString stateFromReply(const QString &reply);

// True when the state means that there are no error terms to read.
bool isOff(const QString &state);

// The catalogue positions that a calibration in this state provides, in catalogue order:
// three for a one-port ("F1"), four for a one-path two-port ("OP"), else all twelve.
QVector<int> termsToRead(const QString &state);

} // namespace Calibration
