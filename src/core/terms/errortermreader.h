// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/terms/reading.h"
#include "core/terms/readoutcome.h"
#include "core/terms/termdata.h"

#include <QDateTime>
#include <QString>
#include <QVector>

class QueryChannel;

// One error term of a reading: where it sits in the catalogue, its name and its data.
struct TermReading
{
    int catalogueIndex = -1;
    QString name;
    QString query;
    // The sweep of the reading with this term's values.
    TermData data;
    // The reply was one complex number for each frequency of the sweep.
    bool parsed = false;
};

// Everything one reading of the error terms brought. The sweep is parsed once; every term
// shares its frequency lists.
struct ErrorTermReading
{
    // Start, stop and frequency list, without values.
    TermData sweep;
    bool sweepParsed = false;
    // The calibration as the instrument reports it ("F2 1-2"), and its whole reply.
    QString calibrationState;
    QString calibrationReply;
    // The terms that can be used, in catalogue order, and those left out.
    QVector<TermReading> terms;
    QVector<LeftOutTerm> leftOut;
    // When the last term came in.
    QDateTime takenAt;

    // The first query whose reply was not the numbers it should be, or an empty string.
    QString firstUnparsedQuery() const;
    int points() const { return sweep.frequenciesMHz.size(); }
};

// Reads the error terms of the active calibration over a query channel: the sweep, the
// calibration state, then each term the calibration provides, in catalogue order. The queries
// are one run of the channel: a reply out of step, or one of the wrong shape, fails the whole
// reading; a term whose values are not numbers is left out and the rest kept. Progress is
// told once the sweep is in (catalogue position -1) and after each term.
namespace ErrorTermReader {

ReadOutcome read(QueryChannel &channel, ErrorTermReading *reading,
                 const ProgressCallback &progress = {});

} // namespace ErrorTermReader
