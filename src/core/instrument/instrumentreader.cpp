// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/instrument/instrumentreader.h"

#include "core/instrument/vnainfo.h"
#include "core/link/querychannel.h"
#include "core/link/scpi.h"

namespace InstrumentReader {

// Sends the queries of `info` in order as one run, then closes the run with a check that the
// replies stayed in step. A lost connection or replies out of step end it early with `info`
// unchanged, while a query left without a reply still lets the earlier replies be stored.
InstrumentReading readInfo(QueryChannel &channel, VnaInfo *info, const ProgressCallback &progress)
{
    InstrumentReading reading;
    QueryRun run(&channel);
    const QStringList queries = info->queries();
    for (const QString &query : queries) {
        const QueryResult result = run.query(query);
        if (result.lostConnection() || !channel.isConnected()) {
            reading.outcome = ReadOutcome::connectionLost();
            return reading;
        }
        // Replies out of step cannot be shown under any name.
        if (result.status == QueryResult::Status::OutOfStep) {
            reading.outcome = ReadOutcome::noAnswer(query, result.status);
            return reading;
        }
        if (!result.hasReply()) {
            // Every later query would wait for the same silence.
            reading.outcome = ReadOutcome::noAnswer(query, result.status);
            break;
        }
        reading.replies.append(result.text());
        // Called after the reply is added, so the first report counts 1.
        if (progress)
            progress({ int(reading.replies.size()), int(queries.size()), -1, query });
    }
    if (reading.outcome.isComplete()) {
        // Every reply was its own query's only if the closing check is answered next.
        const QueryResult end = run.finish();
        if (!end.hasReply()) {
            reading.outcome = end.lostConnection() || !channel.isConnected()
                ? ReadOutcome::connectionLost()
                : ReadOutcome::noAnswer(QueryChannel::syncQuery(), end.status);
            // A closing check that only timed out keeps the replies for display, with the outcome
            // still marked incomplete; any other failure returns before `info` is filled.
            if (end.status != QueryResult::Status::TimedOut)
                return reading;
        }
    }
    // Pads with empty strings so that each reply stays at its query's position: three replies to
    // five queries gain two.
    while (reading.replies.size() < queries.size())
        reading.replies.append(QString());
    info->setValues(reading.replies);
    // The first query's reply is read as the identity, so the order of queries() matters here.
    reading.identity = InstrumentIdentity::fromReply(reading.replies.value(0));
    return reading;
}

SettingReading applySetting(QueryChannel &channel, const VnaInfo &info, int row,
                            const QString &value)
{
    const QString query = info.queryForRow(row);
    // A row without a query cannot be set, and it is refused before anything is sent.
    if (query.isEmpty())
        return { ReadOutcome::noAnswer(query, QueryResult::Status::Refused), {} };
    const QString command = Scpi::setCommand(query, value);
    // The value becomes part of the command text, so the finished command is checked, not the
    // value alone.
    if (!QueryChannel::isSingleLine(command))
        return { ReadOutcome::noAnswer(command, QueryResult::Status::Refused), {} };
    // The setting, its read-back and the closing check are one run: the value shown is the
    // instrument's answer to this query.
    QueryRun run(&channel);
    run.query(command);
    const QueryResult result = run.query(query);
    if (result.lostConnection() || !channel.isConnected())
        return { ReadOutcome::connectionLost(), {} };
    if (!result.hasReply())
        return { ReadOutcome::noAnswer(query, result.status), {} };
    // The read-back counts only once the closing check is answered; until then it might belong to
    // another query.
    const QueryResult end = run.finish();
    if (!end.hasReply())
        return { end.lostConnection() || !channel.isConnected()
                     ? ReadOutcome::connectionLost()
                     : ReadOutcome::noAnswer(query, end.status),
                 {} };
    return { {}, VnaInfo::readBackText(row, result.text()) };
}

} // namespace InstrumentReader
