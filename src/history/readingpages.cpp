// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/readingpages.h"

#include "history/schema.h"
#include "history/storedvalues.h"

#include <QHash>

#include <cmath>

namespace ReadingPages {

namespace {

// Serves a listing newest first, one page at a time, and the short texts shown with it.
// `newestFirst` builds the SQL with `pageSql`, reads the rows, then fills in each reading's
// largest change with a second query for the whole page. `keyOf` on the last row of a page gives
// the key to pass as `after` for the next one. The column order here is what `listedFrom` reads by
// position.
const QString PageColumns = QStringLiteral(
    "SELECT r.id, r.completed_at_ms, i.id, i.maker, i.model, i.serial, r.calibration_reply,"
    " r.points, r.verdict, r.excluded, r.note, r.profile_name"
    " FROM readings r JOIN instruments i ON i.id = r.instrument_id WHERE 1 = 1");

// The largest change stays NaN here until `addLargestChanges` finds one.
ListedReading listedFrom(const QSqlQuery &query)
{
    ListedReading listed;
    ReadingRow &row = listed.row;
    row.id = query.value(0).toLongLong();
    row.completedAt = HistoryTime::fromStored(query.value(1).toLongLong());
    row.instrument = { query.value(2).toLongLong(), query.value(3).toString(),
                       query.value(4).toString(), query.value(5).toString() };
    row.calibration = query.value(6).toString();
    row.points = query.value(7).toInt();
    row.verdict = query.value(8).toString();
    row.excluded = query.value(9).toInt() != 0;
    row.note = query.value(10).toString();
    listed.profileName = query.value(11).toString();
    return listed;
}

// Appends only the values of the filters. The caller must then add the three for `after`, if it is
// used, and the limit last, in the order their placeholders stand in the text.
QString pageSql(const ListFilter &filter, bool after, QVariantList *values)
{
    QString sql = PageColumns;
    if (filter.instrumentId) {
        sql += QStringLiteral(" AND r.instrument_id = ?");
        values->append(*filter.instrumentId);
    }
    if (filter.since) {
        sql += QStringLiteral(" AND r.completed_at_ms >= ?");
        values->append(HistoryTime::toStored(*filter.since));
    }
    if (filter.until) {
        sql += QStringLiteral(" AND r.completed_at_ms <= ?");
        values->append(HistoryTime::toStored(*filter.until));
    }
    // With the key at 5000 ms and id 12, the next page may start with id 11 at 5000 ms or any
    // reading at 4999 ms, but not id 13 at 5000 ms. The id keeps readings of the same millisecond
    // from being repeated or skipped between pages.
    if (after)
        sql += QStringLiteral(" AND (r.completed_at_ms < ? OR (r.completed_at_ms = ? AND r.id < ?))");
    // Both columns must run downwards, in step with the comparison above, or the key would no
    // longer mark where a page ends.
    return sql + QStringLiteral(" ORDER BY r.completed_at_ms DESC, r.id DESC LIMIT ?");
}

// The largest change of each reading of the page, read from the summaries in one query.
void addLargestChanges(StoreDatabase &store, QVector<ListedReading> *page, StoreError *error)
{
    // An empty page would produce `IN ()`, which PostgreSQL rejects. A failed page query also ends
    // here, as it leaves no rows.
    if (page->isEmpty())
        return;
    // Summaries arrive by reading id while the page is ordered by time, so this maps each id to
    // its place on the page.
    QHash<qint64, int> rowOf;
    QStringList marks;
    QVariantList ids;
    for (int i = 0; i < page->size(); ++i) {
        rowOf.insert(page->at(i).row.id, i);
        marks.append(QStringLiteral("?"));
        ids.append(page->at(i).row.id);
    }
    QSqlQuery query = store.run(
        QStringLiteral("SELECT reading_id, name, change_db FROM term_summaries"
                       " WHERE change_db IS NOT NULL AND reading_id IN (%1)"
                       " ORDER BY reading_id, catalogue_index")
            .arg(marks.join(QLatin1Char(','))),
        ids, error, StoreError::Kind::Unreachable);
    while (!*error && query.next()) {
        const double change = StoredValues::numberFrom(query.value(2));
        // The look-up finds its row because the query is limited to the ids put in the map above.
        ListedReading &listed = (*page)[rowOf.value(query.value(0).toLongLong())];
        // The first of equal changes in catalogue order is the one told.
        if (std::isfinite(change)
            && !(std::abs(change) <= std::abs(listed.largestChangeDb))) {
            // Comparing with the initial NaN is false, so the negated test accepts the first
            // finite change; later ones must be strictly larger in size. Of -0.5, +0.5 and -0.8
            // the first is taken, the second passed over and the third kept, with its sign.
            listed.largestChangeDb = change;
            listed.largestChangeTerm = query.value(1).toString();
        }
    }
}

// A table name cannot be a bound value, so it is joined into the SQL and must be a fixed name from
// the code. A failure also gives 0; `error` tells it from an empty table.
qint64 countOf(StoreDatabase &store, const QString &table, StoreError *error)
{
    QSqlQuery query = store.run(QStringLiteral("SELECT count(*) FROM ") + table, {}, error,
                                StoreError::Kind::Damaged);
    return !*error && query.next() ? query.value(0).toLongLong() : 0;
}

} // namespace

QVector<ListedReading> newestFirst(StoreDatabase &store, const ListFilter &filter,
                                   const std::optional<PageKey> &after, int limit,
                                   StoreError *error)
{
    QVariantList values;
    const QString sql = pageSql(filter, after.has_value(), &values);
    // The time is bound twice because the condition names it twice, once for earlier readings and
    // once for the tie.
    if (after)
        values << after->completedAtMs << after->completedAtMs << after->id;
    values << limit;
    QSqlQuery query = store.run(sql, values, error, StoreError::Kind::Unreachable);
    QVector<ListedReading> page;
    while (!*error && query.next())
        page.append(listedFrom(query));
    // Releases the page's query before the summaries are queried over the same connection.
    query.finish();
    addLargestChanges(store, &page, error);
    // If the changes cannot be read, the page is withheld too, so missing changes are not mistaken
    // for first readings.
    return *error ? QVector<ListedReading>() : page;
}

// Uses the same millisecond conversion as the stored column, so the key compares equal to its own
// row.
PageKey keyOf(const ReadingRow &row)
{
    return { HistoryTime::toStored(row.completedAt), row.id };
}

QVector<StoredInstrument> instruments(StoreDatabase &store, StoreError *error)
{
    QSqlQuery query = store.run(QStringLiteral("SELECT id, maker, model, serial FROM instruments"
                                               " ORDER BY maker, model, serial, id"),
                                {}, error, StoreError::Kind::Unreachable);
    QVector<StoredInstrument> found;
    while (!*error && query.next())
        found.append({ query.value(0).toLongLong(), query.value(1).toString(),
                       query.value(2).toString(), query.value(3).toString() });
    return found;
}

QString changeText(const ListedReading &reading)
{
    if (!std::isfinite(reading.largestChangeDb))
        return QString();
    // The sign is written separately to give rises a plus: -0.5 becomes "-0.50 dB" and 0 becomes
    // "+0.00 dB". The term goes in last, so a percent sign in its name is not taken for a
    // placeholder.
    return QStringLiteral("%1%2 dB %3")
        .arg(reading.largestChangeDb < 0 ? QStringLiteral("-") : QStringLiteral("+"))
        .arg(std::abs(reading.largestChangeDb), 0, 'f', 2)
        .arg(reading.largestChangeTerm);
}

// Empty fields are skipped so that no doubled or leading spaces appear.
QString instrumentText(const StoredInstrument &instrument)
{
    QStringList fields;
    for (const QString &field : { instrument.maker, instrument.model, instrument.serial }) {
        if (!field.isEmpty())
            fields.append(field);
    }
    return fields.join(QLatin1Char(' '));
}

// Stops at the first failure and leaves the counts not yet read at 0, so the numbers mean
// something only when `error` is clear.
StoreCensus census(StoreDatabase &store, StoreError *error)
{
    StoreCensus found;
    found.schemaVersion = Schema::version(store, error);
    if (!*error)
        found.readings = countOf(store, QStringLiteral("readings"), error);
    if (!*error)
        found.instruments = countOf(store, QStringLiteral("instruments"), error);
    return found;
}

} // namespace ReadingPages
