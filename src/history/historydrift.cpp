// SPDX-License-Identifier: GPL-3.0-or-later
// A term's history across readings: from the summaries, or its values where a query needs
// them.
#include "history/historystore.h"

#include "history/storedvalues.h"
#include "history/termblob.h"

#include "core/terms/catalogue.h"

// Returns the rows oldest first, which changesFromFirst relies on; the id settles the order of
// readings completed in the same millisecond. Bands are not selected, so the summaries come back
// without them.
QVector<DriftRow> HistoryStore::termHistory(qint64 instrumentId, const QString &name,
                                            StoreError *error)
{
    // The summaries are kept by catalogue position first (see the schema), so one term's
    // series is read without touching the others.
    int catalogueIndex = -1;
    // The query goes by position, not by name, so the name is looked up first. A name that the
    // catalogue lacks leaves the position at -1, and the query runs with that.
    const Catalogue &catalogue = errorTermCatalogue();
    for (int i = 0; i < catalogue.size(); ++i) {
        if (catalogue.at(i).second == name)
            catalogueIndex = i;
    }
    QSqlQuery query = store->run(
        QStringLiteral("SELECT r.id, r.completed_at_ms, s.catalogue_index, s.min_db, s.max_db,"
                       " s.mean_db, s.change_db, s.change_at_hz, s.verdict, s.worst_margin_db"
                       " FROM readings r JOIN term_summaries s ON s.reading_id = r.id"
                       " WHERE s.catalogue_index = ? AND r.instrument_id = ? AND r.excluded = 0"
                       " ORDER BY r.completed_at_ms, r.id"),
        { catalogueIndex, instrumentId }, error, StoreError::Kind::Unreachable);
    QVector<DriftRow> rows;
    while (!*error && query.next()) {
        DriftRow row;
        row.id = query.value(0).toLongLong();
        row.completedAt = HistoryTime::fromStored(query.value(1).toLongLong());
        row.summary.catalogueIndex = query.value(2).toInt();
        row.summary.name = name;
        // Filled by position with the minimum, maximum and mean. The column numbers follow the
        // SELECT above, so a column added in its middle shifts all those after it.
        row.summary.whole = { StoredValues::numberFrom(query.value(3)),
                              StoredValues::numberFrom(query.value(4)),
                              StoredValues::numberFrom(query.value(5)) };
        row.summary.changeDb = StoredValues::numberFrom(query.value(6));
        row.summary.changeAtHz = StoredValues::numberFrom(query.value(7));
        row.summary.verdict = query.value(8).toString();
        row.summary.worstMarginDb = StoredValues::numberFrom(query.value(9));
        rows.append(row);
    }
    return rows;
}

// Has three outcomes: the series; nothing and no error when the reading or the term is not there;
// nothing with an error when the query fails or the stored bytes do not fit. Callers have to look
// at the error to tell the last two apart.
std::optional<TermSeries> HistoryStore::term(qint64 readingId, const QString &name,
                                             StoreError *error)
{
    // The frequencies are held once for each reading in its sweep and joined to the term here.
    QSqlQuery query = store->run(
        QStringLiteral("SELECT s.frequencies, t.term_values FROM sweeps s"
                       " JOIN terms t ON t.reading_id = s.reading_id"
                       " WHERE s.reading_id = ? AND t.name = ?"),
        { readingId, name }, error, StoreError::Kind::Unreachable);
    if (*error || !query.next())
        return std::nullopt;
    const auto frequencies = TermBlob::toDoubles(query.value(0).toByteArray());
    const auto values = TermBlob::toComplex(query.value(1).toByteArray());
    // Values belong to frequencies by index alone, so 201 frequencies with 200 values cannot be
    // paired reliably. Such a reading is reported as damaged instead of being cut to the shorter
    // length.
    if (!frequencies || !values || frequencies->size() != values->size()) {
        *error = { StoreError::Kind::Damaged,
                   store->describe(QStringLiteral("reading %1 has a term whose values do not "
                                                  "fit its sweep").arg(readingId)) };
        return std::nullopt;
    }
    return TermSeries { name, *frequencies, *values };
}
