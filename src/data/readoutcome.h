// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/querychannel.h"

#include <QString>

#include <functional>

// How a sequence of queries over the query channel ended. Front ends only map it to what
// their user sees; the readers never show anything themselves.
struct ReadOutcome
{
    enum class Status {
        Complete,
        NoCalibration, // the instrument has no active calibration: there are no terms to read
        NoAnswer, // `query` got no answer: silence, a reply too slow, replies out of step
        // The connection went, was not there, or the channel closed it, before the end.
        ConnectionLost,
    };

    Status status = Status::Complete;
    // The query that got no answer, and how its exchange ended.
    QString query;
    QueryResult::Status reason = QueryResult::Status::Reply;

    bool isComplete() const { return status == Status::Complete; }
    static ReadOutcome noAnswer(const QString &query, QueryResult::Status reason)
    {
        return { Status::NoAnswer, query, reason };
    }
    static ReadOutcome connectionLost() { return { Status::ConnectionLost, {}, {} }; }
};

// Where a reading has got to, told after each step.
struct ReadProgress
{
    int done = 0;
    int total = 0;
    // The catalogue position of the error term just read; -1 for any other step.
    int catalogueIndex = -1;
    // What was just read: a query, or a term's display name.
    QString name;
};

using ProgressCallback = std::function<void(const ReadProgress &)>;
