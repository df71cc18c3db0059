// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/instrumentreader.h"

#include "data/vnainfo.h"
#include "link/querychannel.h"
#include "link/scpi.h"

namespace InstrumentReader {

InstrumentReading readInfo(QueryChannel &channel, VnaInfo *info, const ProgressCallback &progress)
{
    InstrumentReading reading;
    const QStringList queries = info->queries();
    for (const QString &query : queries) {
        const QueryResult result = channel.query(query);
        if (result.lostConnection()) {
            reading.outcome = ReadOutcome::connectionLost();
            return reading;
        }
        if (!result.hasReply()) {
            // Every later query would wait for the same silence.
            reading.outcome = ReadOutcome::noAnswer(query, result.status);
            break;
        }
        reading.replies.append(result.text());
        if (progress)
            progress({ int(reading.replies.size()), int(queries.size()), -1, query });
    }
    while (reading.replies.size() < queries.size())
        reading.replies.append(QString());
    info->setValues(reading.replies);
    reading.identity = InstrumentIdentity::fromReply(reading.replies.value(0));
    return reading;
}

SettingReading applySetting(QueryChannel &channel, const VnaInfo &info, int row,
                            const QString &value)
{
    const QString query = info.queryForRow(row);
    if (query.isEmpty())
        return { ReadOutcome::noAnswer(query, QueryResult::Status::Refused), {} };
    channel.post(Scpi::setCommand(query, value));
    const QueryResult result = channel.query(query);
    if (result.lostConnection())
        return { ReadOutcome::connectionLost(), {} };
    if (!result.hasReply())
        return { ReadOutcome::noAnswer(query, result.status), {} };
    return { {}, VnaInfo::readBackText(row, result.text()) };
}

} // namespace InstrumentReader
