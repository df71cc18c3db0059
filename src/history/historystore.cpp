// SPDX-License-Identifier: GPL-3.0-or-later
// Opening the store, reading it back, and what people change in it.
#include "history/historystore.h"

#include "history/storedvalues.h"
#include "history/termblob.h"

namespace HistoryTime {

// Turns rows of the store into the structs of the header and carries out the small edits people
// make to a stored reading. `list` and `details` share one column list and one row reader, and
// `reading` builds on `details`, adding the decoded values to what that returns. The edits go
// through `updateReading`, which tells a failed statement from an id that matched nothing.
// Failures travel through the `StoreError` pointer, tested after each query before its rows are
// read, and times pass through `HistoryTime` in both directions.
qint64 toStored(const QDateTime &time)
{
    return time.toMSecsSinceEpoch();
}

// The result is a UTC time, so the same stored number gives the same clock reading in whatever
// zone the program runs: 1500 is 00:00:01.500 on 1 January 1970. Code that shows local time has to
// convert it.
QDateTime fromStored(qint64 milliseconds)
{
    return QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC);
}

} // namespace HistoryTime

namespace {

// `rowFrom` reads these by position, 0 for r.id up to 10 for r.note. A column put in the middle
// shifts those after it, and one added at the end also moves the extra columns of `details`, which
// start at 11.
const QString RowColumns = QStringLiteral(
    "r.id, r.completed_at_ms, i.id, i.maker, i.model, i.serial, r.calibration_reply, r.points,"
    " r.verdict, r.excluded, r.note");
const QString RowTables
    = QStringLiteral(" FROM readings r JOIN instruments i ON i.id = r.instrument_id");

// The query must stand on a row and its SELECT must begin with `RowColumns`; columns after those
// are left to the caller.
ReadingRow rowFrom(const QSqlQuery &query)
{
    ReadingRow row;
    row.id = query.value(0).toLongLong();
    row.completedAt = HistoryTime::fromStored(query.value(1).toLongLong());
    // The instrument's id comes from the joined instruments table, so it is the value that
    // `ListFilter::instrumentId` is compared with.
    row.instrument = { query.value(2).toLongLong(), query.value(3).toString(),
                       query.value(4).toString(), query.value(5).toString() };
    row.calibration = query.value(6).toString();
    row.points = query.value(7).toInt();
    row.verdict = query.value(8).toString();
    // The flag is kept as a number, since `setExcluded` writes 1 or 0; a NULL reads as 0 and so as
    // not excluded.
    row.excluded = query.value(9).toInt() != 0;
    row.note = query.value(10).toString();
    return row;
}

// Shared by `details`, which finds no row, and `updateReading`, whose statement touches none, so
// both report a missing id with the same kind and words.
StoreError unknownReading(const StoreDatabase &store, qint64 id)
{
    return { StoreError::Kind::UnknownId,
             store.describe(QStringLiteral("holds no reading %1").arg(id)) };
}

// The summaries are kept by catalogue position first: the twelve positions named make
// twelve direct look-ups instead of a pass over every reading's summaries.
QVector<TermSummary> summaries(StoreDatabase &store, qint64 id, StoreError *error)
{
    // Positions outside 0 to 11 are not returned, so the list in the SQL has to grow if the
    // catalogue does. They are written into the text; only the reading's id is bound.
    QSqlQuery query = store.run(
        QStringLiteral("SELECT catalogue_index, name, min_db, max_db, mean_db, bands, change_db,"
                       " change_at_hz, verdict, worst_margin_db FROM term_summaries"
                       " WHERE catalogue_index IN (0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11)"
                       " AND reading_id = ? ORDER BY catalogue_index"),
        { id }, error, StoreError::Kind::Unreachable);
    QVector<TermSummary> terms;
    while (!*error && query.next()) {
        TermSummary term;
        term.catalogueIndex = query.value(0).toInt();
        term.name = query.value(1).toString();
        // The three numbers fill `whole` in the order lowest, highest, mean, matching columns 2 to
        // 4.
        term.whole = { StoredValues::numberFrom(query.value(2)),
                       StoredValues::numberFrom(query.value(3)),
                       StoredValues::numberFrom(query.value(4)) };
        term.bands = TermSummaries::bandsFromBlob(query.value(5).toByteArray());
        term.changeDb = StoredValues::numberFrom(query.value(6));
        term.changeAtHz = StoredValues::numberFrom(query.value(7));
        term.verdict = query.value(8).toString();
        term.worstMarginDb = StoredValues::numberFrom(query.value(9));
        terms.append(term);
    }
    return terms;
}

} // namespace

// In the initialiser the outer `store` is the member and the inner one the parameter, whose
// ownership moves into this object.
HistoryStore::HistoryStore(std::unique_ptr<StoreDatabase> store) : store(std::move(store)) { }

// Gives null when the database cannot be opened, with the reason left in `error` by
// `StoreDatabase::open`; otherwise the caller owns the store and its connection.
std::unique_ptr<HistoryStore> HistoryStore::open(const StoreAddress &address,
                                                 StoreDatabase::Missing missing,
                                                 StoreError *error)
{
    auto database = StoreDatabase::open(address, missing, error);
    if (!database)
        return nullptr;
    // The constructor is private, so std::make_unique could not reach it.
    return std::unique_ptr<HistoryStore>(new HistoryStore(std::move(database)));
}

// Both time bounds are inclusive, and excluded readings are listed too, with their flag set. A
// failed query gives an empty list, so callers tell it from an empty history by `error`.
QVector<ReadingRow> HistoryStore::list(const ListFilter &filter, StoreError *error)
{
    // The condition that is always true lets each filter add its part with AND, whichever of them
    // are set. Each part appends its value in the same step, which keeps the values in the order
    // of the placeholders.
    QString sql = QStringLiteral("SELECT ") + RowColumns + RowTables + QStringLiteral(" WHERE 1 = 1");
    QVariantList values;
    if (filter.instrumentId) {
        sql += QStringLiteral(" AND r.instrument_id = ?");
        values.append(*filter.instrumentId);
    }
    if (filter.since) {
        sql += QStringLiteral(" AND r.completed_at_ms >= ?");
        values.append(HistoryTime::toStored(*filter.since));
    }
    if (filter.until) {
        sql += QStringLiteral(" AND r.completed_at_ms <= ?");
        values.append(HistoryTime::toStored(*filter.until));
    }
    // The id settles the order of readings completed in the same millisecond, so repeated listings
    // agree.
    sql += QStringLiteral(" ORDER BY r.completed_at_ms, r.id");
    QSqlQuery query = store->run(sql, values, error, StoreError::Kind::Unreachable);
    QVector<ReadingRow> rows;
    while (!*error && query.next())
        rows.append(rowFrom(query));
    return rows;
}

// An id that is not stored is an UnknownId error here, not an empty result, which lets `reading`
// rely on a returned value meaning that the reading exists.
std::optional<ReadingDetails> HistoryStore::details(qint64 id, StoreError *error)
{
    QSqlQuery query = store->run(
        QStringLiteral("SELECT ") + RowColumns
            + QStringLiteral(", r.host, r.port, r.program_version, r.front_end, r.software,"
                             " r.information, r.calibration_state, r.left_out, r.profile_name")
            + RowTables + QStringLiteral(" WHERE r.id = ?"),
        { id }, error, StoreError::Kind::Unreachable);
    if (*error)
        return std::nullopt;
    if (!query.next()) {
        *error = unknownReading(*store, id);
        return std::nullopt;
    }
    ReadingDetails details;
    // Fills columns 0 to 10; the lines below go on from 11 in the order of the columns added to
    // this SELECT.
    details.row = rowFrom(query);
    details.host = query.value(11).toString();
    details.port = query.value(12).toInt();
    details.programVersion = query.value(13).toString();
    details.frontEnd = query.value(14).toString();
    details.software = query.value(15).toString();
    details.information = StoredValues::informationFromJson(query.value(16).toString());
    details.calibrationState = query.value(17).toString();
    // Only the names are kept here, which is why `reading` fetches the same column again for the
    // full entries.
    for (const LeftOutTerm &term : StoredValues::leftOutFromJson(query.value(18).toString()))
        details.leftOut.append(term.name);
    details.profileName = query.value(19).toString();
    // One row was fetched and the query is still active; this releases it before the summaries are
    // read over the same connection.
    query.finish();
    details.terms = summaries(*store, id, error);
    // A failure while reading the summaries discards the whole result, so nobody gets details with
    // terms missing.
    return *error ? std::nullopt : std::optional<ReadingDetails>(details);
}

// Puts the reading together from three sources: the details, the left-out terms in full, and the
// decoded series. A failure in `details`, an unknown id included, ends it before the other two are
// read.
std::optional<Reading> HistoryStore::reading(qint64 id, StoreError *error)
{
    const auto found = details(id, error);
    if (!found)
        return std::nullopt;
    Reading reading;
    reading.identity = { found->row.instrument.maker, found->row.instrument.model,
                         found->row.instrument.serial, found->software };
    reading.information = found->information;
    reading.calibrationReply = found->row.calibration;
    reading.calibrationState = found->calibrationState;
    reading.completedAt = found->row.completedAt;
    QSqlQuery leftOut = store->run(QStringLiteral("SELECT left_out FROM readings WHERE id = ?"),
                                   { id }, error, StoreError::Kind::Unreachable);
    if (!*error && leftOut.next())
        reading.leftOut = StoredValues::leftOutFromJson(leftOut.value(0).toString());
    leftOut.finish();
    const QVector<TermSeries> terms = StoredValues::termSeries(*store, id, error);
    // Series and summaries are paired by position, so both have to come in the same term order:
    // the index is taken from the summary, the name and values from the series.
    for (int i = 0; i < terms.size() && i < found->terms.size(); ++i) {
        // Each term sets the sweep again, and the last one stays. A reading without terms ends up
        // with an empty sweep.
        reading.frequenciesHz = terms.at(i).frequenciesHz;
        reading.terms.append({ found->terms.at(i).catalogueIndex, terms.at(i).name, terms.at(i).values });
    }
    return *error ? std::nullopt : std::optional<Reading>(reading);
}

// Text with exactly two commas is matched on maker, model and serial; other text is taken whole as
// a serial. "A,B,7" looks for all three fields, "7" for each instrument with that serial.
std::optional<StoredInstrument> HistoryStore::instrument(const QString &text, StoreError *error)
{
    const QStringList parts = text.split(QLatin1Char(','));
    QSqlQuery query = parts.size() == 3
        ? store->run(QStringLiteral("SELECT id, maker, model, serial FROM instruments"
                                    " WHERE maker = ? AND model = ? AND serial = ?"),
                     { parts.at(0), parts.at(1), parts.at(2) }, error, StoreError::Kind::Unreachable)
        : store->run(QStringLiteral("SELECT id, maker, model, serial FROM instruments"
                                    " WHERE serial = ? ORDER BY id"),
                     { text }, error, StoreError::Kind::Unreachable);
    QVector<StoredInstrument> found;
    while (!*error && query.next())
        found.append({ query.value(0).toLongLong(), query.value(1).toString(),
                       query.value(2).toString(), query.value(3).toString() });
    if (*error)
        return std::nullopt;
    // Only a single match is an answer. Two instruments of different makers may share a serial,
    // and picking the first would attach the caller's work to the wrong one.
    if (found.size() == 1)
        return found.first();
    // Matches are joined with commas in the order the three-part form expects, so one can be
    // copied from the message and used as the next `text`.
    QStringList names;
    for (const StoredInstrument &instrument : found)
        names.append(QStringList { instrument.maker, instrument.model, instrument.serial }.join(','));
    *error = { StoreError::Kind::UnknownId,
               found.isEmpty()
                   ? store->describe(QStringLiteral("holds no instrument \"%1\"").arg(text))
                   : store->describe(QStringLiteral("holds more than one instrument with serial \"%1\": "
                                                    "name one as MAKER,MODEL,SERIAL: %2")
                                         .arg(text, names.join(QStringLiteral("; ")))) };
    return std::nullopt;
}

// The id is bound after `values`, so the placeholder for it must be the last in `sql`. For a note
// on reading 7 the bound list is the note, then 7.
bool HistoryStore::updateReading(qint64 id, const QString &sql, const QVariantList &values,
                                 StoreError *error)
{
    QSqlQuery query = store->run(sql, values + QVariantList { id }, error);
    if (*error)
        return false;
    // A statement that matches no row succeeds in SQL, so the row count is what reveals an unknown
    // id. SQLite and PostgreSQL count matched rows, so saving an unchanged note still succeeds.
    if (query.numRowsAffected() < 1) {
        *error = unknownReading(*store, id);
        return false;
    }
    return true;
}

bool HistoryStore::setNote(qint64 id, const QString &note, StoreError *error)
{
    return updateReading(id, QStringLiteral("UPDATE readings SET note = ? WHERE id = ?"),
                         { StoredValues::text(note) }, error);
}

// Changes the flag alone; the reading stays stored and can be included again.
bool HistoryStore::setExcluded(qint64 id, bool excluded, StoreError *error)
{
    return updateReading(id, QStringLiteral("UPDATE readings SET excluded = ? WHERE id = ?"),
                         { excluded ? 1 : 0 }, error);
}

// The id is the statement's only value, hence the empty list. Removing the same id twice fails the
// second time as an unknown reading.
bool HistoryStore::remove(qint64 id, StoreError *error)
{
    // The terms and summaries go with their reading (ON DELETE CASCADE); SQLite needs its
    // foreign keys on for that, which every connection of the store sets.
    return updateReading(id, QStringLiteral("DELETE FROM readings WHERE id = ?"), {}, error);
}
