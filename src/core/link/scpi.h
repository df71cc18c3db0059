// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Every command text the program sends to the instrument. The simulator and the tests keep
// their own copies on purpose: they witness what the instrument expects independently.
namespace Scpi {

inline const QString Identity = QStringLiteral("*IDN?");
inline const QString Temperature = QStringLiteral("SYST:TEMP:SENS?");
// Appended to the temperature query for the families that read their sensor by number.
inline const QString SensorNumber = QStringLiteral(" 1");
inline const QString StartFrequency = QStringLiteral("SENS:FREQ:STAR?");
inline const QString StopFrequency = QStringLiteral("SENS:FREQ:STOP?");
inline const QString Points = QStringLiteral("SENS:SWE:POIN?");
inline const QString IfBandwidth = QStringLiteral("SENS:BAND?");
inline const QString CalibrationKitLabel = QStringLiteral("SENS:CORR:COLL:CKIT:LAB?");
inline const QString FrequencyList = QStringLiteral("SENS1:FREQ:DATA?");
inline const QString CalibrationInfo = QStringLiteral("SENS:CORR:INF? 1,1");

// The query for one error term's data; `term` names it as "ED,1,1" does.
inline QString termData(const QString &term)
{
    return QStringLiteral("SENS1:CORR:COEF:DATA? ") + term;
}

// The command that sets what `query` reads: every "?" replaced by a blank and the value,
// which goes out exactly as given.
inline QString setCommand(const QString &query, const QString &value)
{
    return QString(query).replace(QLatin1Char('?'), QLatin1Char(' ') + value);
}

} // namespace Scpi
