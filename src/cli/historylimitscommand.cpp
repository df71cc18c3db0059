// SPDX-License-Identifier: GPL-3.0-or-later
// `history limits`: a limit profile learned from stored calibrations that people trust.
#include "cli/historycommand.h"

#include "cli/historydates.h"
#include "cli/storeoption.h"
#include "core/files/saveresult.h"
#include "history/learnedlimits.h"

#include <QSaveFile>
#include <QTextStream>

namespace HistoryCommand {

namespace {

// Learns a limit profile from the readings of one instrument and writes it as JSON. limits() has
// limitsQuery() check the options, lists the instrument's rows from the store, lets trusted() load
// the ones to learn from, and passes them with a line of provenance to LearnedLimits. The order
// matters: provenance() needs at least one reading, so an empty selection becomes an error first.
// The profile goes to a file with --output and to the normal output without it.
struct LimitsQuery
{
    int readings = 0; // 0: every reading not excluded
    std::optional<QDateTime> since;
    LearnedLimits::Options learn;
};

std::optional<LimitsQuery> limitsQuery(const Request &request, QString *error)
{
    LimitsQuery query;
    // Shared by the number conversions below, so it has to be tested after each one, before the
    // next overwrites it.
    bool ok = true;
    if (request.isSet("readings"))
        query.readings = request.value("readings").toInt(&ok);
    if (!ok || query.readings < 0 || (request.isSet("readings") && request.isSet("since"))) {
        *error = QStringLiteral("give --readings N (a number above 0) or --since DATE");
        return std::nullopt;
    }
    // Assigns and tests in one go: text that does not parse leaves since empty and refuses the
    // query.
    if (request.isSet("since")
        && !(query.since = HistoryDates::parse(request.value("since"), HistoryDates::Edge::Start))) {
        *error = QStringLiteral("--since is not an ISO 8601 date or date-time");
        return std::nullopt;
    }
    if (request.isSet("margin-db"))
        query.learn.marginDb = request.value("margin-db").toDouble(&ok);
    // The negated >= turns down NaN along with negative numbers; 0 is allowed.
    if (!ok || !(query.learn.marginDb >= 0)) {
        *error = QStringLiteral("--margin-db is a number of dB, 0 or more");
        return std::nullopt;
    }
    if (request.isSet("bands"))
        query.learn.bands = request.value("bands").toInt(&ok);
    if (!ok || query.learn.bands < 1 || query.learn.bands > 1000) {
        *error = QStringLiteral("--bands is a number from 1 to 1000");
        return std::nullopt;
    }
    return query;
}

// The readings to learn from, newest first: those not excluded, on the sweep of the latest.
QVector<Reading> trusted(HistoryStore &store, const QVector<ReadingRow> &rows, int count,
                         StoreError *error)
{
    QVector<Reading> readings;
    // The rows come oldest first, so the walk goes backwards. The count is of readings accepted,
    // not rows looked at: with --readings 3, five rows on one sweep and the fourth excluded, it
    // takes the fifth, third and second.
    for (int i = rows.size() - 1; i >= 0 && (count == 0 || readings.size() < count); --i) {
        if (rows.at(i).excluded)
            continue;
        const auto reading = store.reading(rows.at(i).id, error);
        // One reading that cannot be loaded empties the whole selection, so no profile is learned
        // from part of it.
        if (!reading)
            return {};
        // The newest reading not excluded sets the sweep. Others must have exactly the same
        // frequencies, and those that differ are passed over without using up the count.
        if (readings.isEmpty() || reading->frequenciesHz == readings.first().frequenciesHz)
            readings.append(*reading);
    }
    return readings;
}

// Must not be called with an empty list. The readings are newest first, so last() is the start of
// the time span and first() its end.
QString provenance(const StoredInstrument &instrument, const QVector<Reading> &readings)
{
    return QStringLiteral("%1 readings of %2 %3 %4, %5 to %6")
        .arg(readings.size())
        .arg(instrument.maker, instrument.model, instrument.serial,
             HistoryDates::display(readings.last().completedAt),
             HistoryDates::display(readings.first().completedAt));
}

int writeProfile(const Request &request, const QByteArray &json, QTextStream &out, QTextStream &errors)
{
    if (!request.isSet("output")) {
        out << QString::fromUtf8(json);
        return ExitCode::Ok;
    }
    // The file at the path is replaced only when the commit succeeds; a failed save keeps the old
    // profile.
    QSaveFile file(request.value("output"));
    const SaveResult saved = file.open(QIODevice::WriteOnly)
        ? (file.write(json), SaveResult::commit(file))
        : SaveResult::notOpened(file);
    if (saved.ok)
        return ExitCode::Ok;
    return InstrumentSession::report(errors, InstrumentSession::saveFailure(request.value("output"), saved));
}

} // namespace

int limits(const Request &request, HistoryStore &store, QTextStream &out, QTextStream &errors)
{
    // The missing instrument and a bad option share one refusal: limitsQuery() runs only while the
    // message is empty, so it cannot overwrite the first one.
    QString refused = request.isSet("instrument") ? QString() : QStringLiteral("limits needs --instrument");
    const auto query = refused.isEmpty() ? limitsQuery(request, &refused) : std::nullopt;
    if (!query)
        return InstrumentSession::report(errors, { ExitCode::Usage, refused });
    StoreError error;
    const auto instrument = store.instrument(request.value("instrument"), &error);
    const QVector<ReadingRow> rows = instrument ? store.list({ instrument->id, query->since, {} }, &error)
                                                : QVector<ReadingRow>();
    const QVector<Reading> readings = error ? QVector<Reading>() : trusted(store, rows, query->readings, &error);
    // A store error already set is kept; this one covers an instrument with nothing left after
    // exclusions and --since.
    if (!error && readings.isEmpty())
        error = { StoreError::Kind::UnknownId,
                  store.database().describe(QStringLiteral("holds no reading of that instrument to learn from")) };
    if (error)
        return InstrumentSession::report(errors, StoreOption::failure(error));
    // The query is const, so the options are copied before the provenance is added.
    LearnedLimits::Options options = query->learn;
    options.provenance = provenance(*instrument, readings);
    return writeProfile(request, LearnedLimits::toJson(LearnedLimits::learn(readings, options)), out, errors);
}

} // namespace HistoryCommand
