// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/errortermreader.h"

#include "data/calibration.h"
#include "data/catalogue.h"
#include "link/querychannel.h"
#include "link/scpi.h"

namespace {

// One query of the sequence: its reply as received, or why there is none.
bool ask(QueryChannel &channel, const QString &query, QByteArray *reply, ReadOutcome *outcome)
{
    const QueryResult result = channel.query(query);
    if (result.hasReply()) {
        *reply = result.reply;
        return true;
    }
    // A channel that closed the connection itself has said why.
    *outcome = result.lostConnection() || !channel.isConnected()
        ? ReadOutcome::connectionLost()
        : ReadOutcome::noAnswer(query, result.status);
    return false;
}

bool ask(QueryChannel &channel, const QString &query, QString *reply, ReadOutcome *outcome)
{
    QByteArray bytes;
    if (!ask(channel, query, &bytes, outcome))
        return false;
    *reply = QString::fromUtf8(bytes);
    return true;
}

} // namespace

QString ErrorTermReading::firstUnparsedQuery() const
{
    if (!sweepParsed)
        return Scpi::FrequencyList;
    for (const TermReading &term : terms) {
        if (!term.parsed)
            return term.query;
    }
    return QString();
}

namespace ErrorTermReader {

ReadOutcome read(QueryChannel &channel, ErrorTermReading *reading, const ProgressCallback &progress)
{
    ReadOutcome outcome;
    QString start;
    QString stop;
    // Lists of numbers are parsed from their bytes as they came in.
    QByteArray list;
    if (!ask(channel, Scpi::StartFrequency, &start, &outcome)
        || !ask(channel, Scpi::StopFrequency, &stop, &outcome)
        || !ask(channel, Scpi::FrequencyList, &list, &outcome))
        return outcome;
    TermData &sweep = reading->sweep;
    const bool startParsed = sweep.parseStartFrequency(start);
    const bool stopParsed = sweep.parseStopFrequency(stop);
    const bool listParsed = sweep.parseValues(list, ValueKind::Frequencies);
    reading->sweepParsed = startParsed && stopParsed && listParsed;
    if (progress)
        progress({ 0, 0, -1, Scpi::FrequencyList });

    if (!ask(channel, Scpi::CalibrationInfo, &reading->calibrationReply, &outcome))
        return outcome;
    reading->calibrationState = Calibration::stateFromReply(reading->calibrationReply);
    if (Calibration::isOff(reading->calibrationState))
        return { ReadOutcome::Status::NoCalibration, {} };

    const Catalogue &catalogue = errorTermCatalogue();
    const QVector<int> indices = Calibration::termsToRead(reading->calibrationState);
    for (int index : indices) {
        TermReading term;
        term.catalogueIndex = index;
        term.query = catalogue.at(index).first;
        term.name = catalogue.at(index).second;
        QByteArray reply;
        if (!ask(channel, term.query, &reply, &outcome))
            return outcome;
        term.data = sweep;
        term.parsed
            = term.data.parseValues(reply, ValueKind::ComplexPairs) && term.data.isConsistent();
        reading->terms.append(term);
        if (progress)
            progress({ int(reading->terms.size()), int(indices.size()), index, term.name });
    }
    reading->takenAt = QDateTime::currentDateTimeUtc();
    return outcome;
}

} // namespace ErrorTermReader
