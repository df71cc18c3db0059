// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/terms/errortermreader.h"

#include "core/terms/calibration.h"
#include "core/terms/catalogue.h"
#include "core/terms/replyparsing.h"
#include "core/link/querychannel.h"
#include "core/link/scpi.h"

namespace {

// One query of the run: its reply as received, or why there is none.
bool ask(QueryRun &run, QueryChannel &channel, const QString &query, QByteArray *reply,
         ReadOutcome *outcome, int expectedBytes = 0)
{
    const QueryResult result = run.query(query, expectedBytes);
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

bool ask(QueryRun &run, QueryChannel &channel, const QString &query, QString *reply,
         ReadOutcome *outcome)
{
    QByteArray bytes;
    if (!ask(run, channel, query, &bytes, outcome))
        return false;
    *reply = QString::fromUtf8(bytes);
    return true;
}

// The closing check of the run: every reply of it was its own query's.
bool inStep(QueryRun &run, QueryChannel &channel, ReadOutcome *outcome)
{
    const QueryResult result = run.finish();
    if (result.hasReply())
        return true;
    *outcome = result.lostConnection() || !channel.isConnected()
        ? ReadOutcome::connectionLost()
        : ReadOutcome::noAnswer(QueryChannel::syncQuery(), result.status);
    return false;
}

QByteArray withoutLineEnd(QByteArray reply)
{
    while (reply.endsWith('\n') || reply.endsWith('\r'))
        reply.chop(1);
    return reply;
}

int fieldsOf(const QString &reply)
{
    return ReplyParsing::withoutLineEnd(reply).isEmpty() ? 0 : ReplyParsing::fieldCount(reply);
}

int fieldsOf(const QByteArray &reply)
{
    const bool empty = reply.isEmpty() || reply == "\n" || reply == "\r\n";
    return empty ? 0 : ReplyParsing::fieldCount(reply);
}

// Room for one value with every digit and its comma, for a reply's deadline.
constexpr int BytesPerValue = 25;

// The first value of a term's reply that is not a number.
LeftOutTerm leftOutTerm(const QString &name, const QByteArray &reply)
{
    const int index = ReplyParsing::forEachNumber(reply, [](double) {});
    constexpr int ShownChars = 40;
    const QByteArray field = withoutLineEnd(reply).split(',').value(index).trimmed();
    return { name, index + 1, QString::fromUtf8(field.left(ShownChars * 4)).left(ShownChars) };
}

ReadOutcome readRun(QueryChannel &channel, ErrorTermReading *reading,
                    const ProgressCallback &progress)
{
    QueryRun run(&channel);
    ReadOutcome outcome;
    QString start;
    QString stop;
    // Lists of numbers are parsed from their bytes as they came in.
    QByteArray list;
    if (!ask(run, channel, Scpi::StartFrequency, &start, &outcome)
        || !ask(run, channel, Scpi::StopFrequency, &stop, &outcome)
        || !ask(run, channel, Scpi::FrequencyList, &list, &outcome))
        return outcome;
    // Each reply must have the shape its query asks for; one that has not is another query's.
    if (fieldsOf(start) != 1)
        return ReadOutcome::badReply(Scpi::StartFrequency, fieldsOf(start), 1);
    if (fieldsOf(stop) != 1)
        return ReadOutcome::badReply(Scpi::StopFrequency, fieldsOf(stop), 1);
    if (fieldsOf(list) < 2)
        return ReadOutcome::badReply(Scpi::FrequencyList, fieldsOf(list), 2);
    TermData &sweep = reading->sweep;
    const bool startParsed = sweep.parseStartFrequency(start);
    const bool stopParsed = sweep.parseStopFrequency(stop);
    const bool listParsed = sweep.parseValues(list, ValueKind::Frequencies);
    reading->sweepParsed = startParsed && stopParsed && listParsed;
    // Without the frequencies no term can be used.
    if (!listParsed)
        return ReadOutcome::badReply(Scpi::FrequencyList, fieldsOf(list), fieldsOf(list));
    if (progress)
        progress({ 0, 0, -1, Scpi::FrequencyList });

    if (!ask(run, channel, Scpi::CalibrationInfo, &reading->calibrationReply, &outcome))
        return outcome;
    reading->calibrationState = Calibration::stateFromReply(reading->calibrationReply);
    const QString calibration = ReplyParsing::withoutLineEnd(reading->calibrationReply);
    if (!calibration.isEmpty() && calibration != Calibration::OffState && fieldsOf(calibration) < 2)
        return ReadOutcome::badReply(Scpi::CalibrationInfo, fieldsOf(calibration), 2);
    if (Calibration::isOff(reading->calibrationState)) {
        // "No calibration" must be the instrument's own answer, not a stray line's.
        if (!inStep(run, channel, &outcome))
            return outcome;
        return { ReadOutcome::Status::NoCalibration, {} };
    }

    const Catalogue &catalogue = errorTermCatalogue();
    const QVector<int> indices = Calibration::termsToRead(reading->calibrationState);
    const int values = 2 * reading->points();
    for (int index : indices) {
        TermReading term;
        term.catalogueIndex = index;
        term.query = catalogue.at(index).first;
        term.name = catalogue.at(index).second;
        QByteArray reply;
        if (!ask(run, channel, term.query, &reply, &outcome, values * BytesPerValue))
            return outcome;
        if (fieldsOf(reply) != values)
            return ReadOutcome::badReply(term.query, fieldsOf(reply), values);
        term.data = sweep;
        term.parsed
            = term.data.parseValues(reply, ValueKind::ComplexPairs) && term.data.isConsistent();
        if (term.parsed)
            reading->terms.append(term);
        else
            reading->leftOut.append(leftOutTerm(term.name, reply));
        if (progress)
            progress({ int(reading->terms.size() + reading->leftOut.size()), int(indices.size()),
                       index, term.name });
    }
    if (!inStep(run, channel, &outcome))
        return outcome;
    reading->takenAt = QDateTime::currentDateTimeUtc();
    return outcome;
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
    const ReadOutcome outcome = readRun(channel, reading, progress);
    // A reply of the wrong shape was another query's: what is still on its way is dropped
    // before anything else is asked.
    if (outcome.status == ReadOutcome::Status::BadReply)
        channel.markOutOfStep();
    return outcome;
}

} // namespace ErrorTermReader
