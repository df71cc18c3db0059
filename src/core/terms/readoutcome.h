// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/link/querychannel.h"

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
        // The reply to `query` had not the shape the query asks for (`values` comma-separated
        // fields where `expectedValues` belong; equal counts: a value that is not a number in
        // a reply nothing can do without). It is another query's, or not a reply at all.
        BadReply,
    };

    Status status = Status::Complete;
    // The query that got no answer, and how its exchange ended.
    QString query;
    QueryResult::Status reason = QueryResult::Status::Reply;
    int values = 0;
    int expectedValues = 0;

    bool isComplete() const { return status == Status::Complete; }
    static ReadOutcome noAnswer(const QString &query, QueryResult::Status reason)
    {
        return { Status::NoAnswer, query, reason };
    }
    static ReadOutcome connectionLost() { return { Status::ConnectionLost, {}, {} }; }
    static ReadOutcome badReply(const QString &query, int values, int expectedValues)
    {
        return { Status::BadReply, query, QueryResult::Status::OutOfStep, values, expectedValues };
    }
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
