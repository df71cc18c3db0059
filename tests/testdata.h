// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the instrument is sent and what the program calls the terms, written down here
// independently of the program's own tables, so that a test notices when those change.

#include <QString>
#include <QStringList>

namespace TestData {

inline const QString TermQuery = QStringLiteral("SENS1:CORR:COEF:DATA? ");

inline const QStringList InfoQueries {
    "*IDN?",          "SYST:TEMP:SENS?", "SENS:FREQ:STAR?",         "SENS:FREQ:STOP?",
    "SENS:SWE:POIN?", "SENS:BAND?",      "SENS:CORR:COLL:CKIT:LAB?"
};

inline const QStringList SweepAndCalibrationQueries { "SENS:FREQ:STAR?", "SENS:FREQ:STOP?",
                                                      "SENS1:FREQ:DATA?", "SENS:CORR:INF? 1,1" };

// The twelve terms in catalogue order, and the arguments of their data queries.
inline const QStringList AllNames { "Directivity Port 1",
                                    "Directivity Port 2",
                                    "Source Match Port 1",
                                    "Source Match Port 2",
                                    "Load Match Port 1",
                                    "Load Match Port 2",
                                    "Reflection Tracking Port 1",
                                    "Reflection Tracking Port 2",
                                    "Forward Transmission Tracking",
                                    "Reverse Transmission Tracking",
                                    "Forward Isolation",
                                    "Reverse Isolation" };
inline const QStringList AllParameters {
    "ED,1,1", "ED,2,2", "ES,1,1", "ES,2,2", "EL,2,1", "EL,1,2",
    "ER,1,1", "ER,2,2", "ET,2,1", "ET,1,2", "EX,2,1", "EX,1,2"
};

inline const QStringList OnePortNames { "Directivity Port 1", "Source Match Port 1",
                                        "Reflection Tracking Port 1" };
inline const QStringList OnePathNames { "Directivity Port 1", "Source Match Port 1",
                                        "Reflection Tracking Port 1",
                                        "Forward Transmission Tracking" };

inline QString queryParameter(const QString &name)
{
    return AllParameters.at(AllNames.indexOf(name));
}

// The data queries of the named terms, in their order.
inline QStringList termQueries(const QStringList &names)
{
    QStringList queries;
    for (const QString &name : names)
        queries.append(TermQuery + queryParameter(name));
    return queries;
}

} // namespace TestData
