// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/instrument/identity.h"

#include <QDateTime>
#include <QString>
#include <QVector>

#include <complex>

// One row of the instrument information as it was shown when the reading was taken:
// "Start Frequency" and "300 kHz".
struct InformationValue
{
    QString name;
    QString value;
};

// One error term of a reading: its catalogue position and display name, and one complex value
// for each frequency of the reading's sweep.
struct ReadingTerm
{
    int catalogueIndex = -1;
    QString name;
    QVector<std::complex<double>> values;
};

// A term whose reply had the right shape but a value that is not a number: it is left out of
// the reading, and the user is told which value.
struct LeftOutTerm
{
    QString name;
    // The first value that is not a number, counted from 1, and its text.
    int valueNumber = 0;
    QString value;
};

// One completed reading: who answered, how the instrument was set, the sweep, the calibration
// and its terms. Every report, file, title and summary describes a reading from this value,
// never from the live connection. A plain value: copies share their lists until one changes.
struct Reading
{
    // The identity reply's fields as the instrument gave them (white space trimmed).
    InstrumentIdentity identity;
    // The information table's rows when the reading was taken, in table order.
    QVector<InformationValue> information;
    // The sweep, in hertz as the instrument sent it. Every term has one value per frequency.
    QVector<double> frequenciesHz;
    // The calibration-information reply without its line end ("CAL ON,F2,SOLT"), and the
    // state parsed from it ("F2").
    QString calibrationReply;
    QString calibrationState;
    // The terms that can be used, in catalogue order, and those left out.
    QVector<ReadingTerm> terms;
    QVector<LeftOutTerm> leftOut;
    // When the last reply came in, in UTC.
    QDateTime completedAt;

    int points() const { return int(frequenciesHz.size()); }
    bool hasTerms() const { return !terms.isEmpty(); }
    // The value of the information row `name`, or an empty string.
    QString informationValue(const QString &name) const;
};

// How a report names the instrument and the calibration of a reading. The window's check page
// and its PDF summary, `export` and `check` all take these texts from here, so one reading
// is described the same way everywhere.
struct ReadingDescription
{
    // "Quorvin, Z427, 21045123, 21.1.1": the identity's fields as answered, empty ones left out.
    QString instrument;
    // The calibration-information reply as answered: "CAL ON,F2,SOLT", or "CAL OFF".
    QString calibration;
};

ReadingDescription describe(const Reading &reading);
