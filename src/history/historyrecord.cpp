// SPDX-License-Identifier: GPL-3.0-or-later
// Storing one reading: encode it, then compare and insert under the instrument's lock.
#include "history/historystore.h"

#include "history/storedvalues.h"
#include "history/termblob.h"

#include "core/health/termcheck.h"

namespace {

// The key of the lock that every writer of this instrument's readings takes.
QString lockKey(const InstrumentIdentity &identity)
{
    // The control character keeps the parts apart: without it, maker AB with model C and maker A
    // with model BC would share one key.
    return QStringList { QStringLiteral("errorterms instrument"), identity.maker, identity.model,
                         identity.serial }
        .join(QChar(0x1f));
}

// Finds the instrument's row or adds it, and returns 0 on an error. It has to run under the lock
// that record takes, or two writers could both find no row and both insert one. The seen times
// only ever widen: with 100 to 200 stored, a reading at 150 changes nothing and one at 50 moves
// the first to 50.
qint64 instrumentId(StoreDatabase &store, const InstrumentIdentity &identity, qint64 seenMs,
                    StoreError *error)
{
    const QVariantList key { StoredValues::text(identity.maker), StoredValues::text(identity.model),
                             StoredValues::text(identity.serial) };
    QSqlQuery found = store.run(QStringLiteral("SELECT id FROM instruments"
                                               " WHERE maker = ? AND model = ? AND serial = ?"),
                                key, error);
    if (*error)
        return 0;
    if (found.next()) {
        const qint64 id = found.value(0).toLongLong();
        // Ends the select before the same connection updates the table it was reading.
        found.finish();
        store.run(QStringLiteral("UPDATE instruments SET last_seen_ms = ? WHERE id = ? AND last_seen_ms < ?"),
                  { seenMs, id, seenMs }, error);
        store.run(QStringLiteral("UPDATE instruments SET first_seen_ms = ? WHERE id = ? AND first_seen_ms > ?"),
                  { seenMs, id, seenMs }, error);
        return id;
    }
    QSqlQuery inserted = store.run(
        QStringLiteral("INSERT INTO instruments (maker, model, serial, first_seen_ms, last_seen_ms)"
                       " VALUES (?, ?, ?, ?, ?) RETURNING id"),
        key + QVariantList { seenMs, seenMs }, error);
    return !*error && inserted.next() ? inserted.value(0).toLongLong() : 0;
}

// True when the stored reading `id` holds exactly these bytes: a matching hash is not proof.
bool identicalValues(StoreDatabase &store, qint64 id, const Reading &reading,
                     const EncodedReading &encoded, StoreError *error)
{
    QSqlQuery sweep = store.run(
        QStringLiteral("SELECT s.frequencies, r.calibration_reply FROM readings r"
                       " JOIN sweeps s ON s.reading_id = r.id WHERE r.id = ?"),
        { id }, error);
    if (*error || !sweep.next() || sweep.value(0).toByteArray() != encoded.frequencies
        || sweep.value(1).toString() != reading.calibrationReply)
        return false;
    QSqlQuery terms = store.run(QStringLiteral("SELECT catalogue_index, term_values FROM terms"
                                               " WHERE reading_id = ? ORDER BY catalogue_index"),
                                { id }, error);
    // Declared outside the loop because the count is needed after it: if 12 stored terms match a
    // reading of 13, i ends at 12 and the readings differ. The terms are paired by position, so
    // the reading has to list its terms in ascending catalogue order, as the query returns them.
    int i = 0;
    for (; !*error && terms.next(); ++i) {
        if (i >= reading.terms.size()
            || terms.value(0).toInt() != reading.terms.at(i).catalogueIndex
            || terms.value(1).toByteArray() != encoded.terms.at(i))
            return false;
    }
    return !*error && i == reading.terms.size();
}

// The stored reading that this one repeats, if any: the instrument's latest, or any of its
// readings when the context asks for that.
std::optional<qint64> sameReading(StoreDatabase &store, qint64 instrument, const Reading &reading,
                                  const EncodedReading &encoded, bool anywhere, StoreError *error)
{
    // After values A, B and then A again, the default looks only at the latest reading, B, so the
    // third is new; with `anywhere` it repeats the first. The latest goes by completion time, not
    // by order of storing, and excluded readings count too.
    QSqlQuery candidates = anywhere
        ? store.run(QStringLiteral("SELECT id, content_hash FROM readings"
                                   " WHERE instrument_id = ? AND content_hash = ? ORDER BY id"),
                    { instrument, QString::fromLatin1(encoded.hash) }, error)
        : store.run(QStringLiteral("SELECT id, content_hash FROM readings WHERE instrument_id = ?"
                                   " ORDER BY completed_at_ms DESC, id DESC LIMIT 1"),
                    { instrument }, error);
    QVector<qint64> ids;
    // The latest reading was selected without regard to its hash, so the hash is compared here.
    // This spares loading its values when they cannot match.
    while (!*error && candidates.next()) {
        if (candidates.value(1).toByteArray() == encoded.hash)
            ids.append(candidates.value(0).toLongLong());
    }
    // The ids are gathered first so that this select is closed before identicalValues runs queries
    // of its own on the same connection.
    candidates.finish();
    for (qint64 id : ids) {
        if (identicalValues(store, id, reading, encoded, error))
            return id;
    }
    return std::nullopt;
}

// The change of each term since the instrument's latest reading taken before this one that
// people have not excluded, through the core's comparison.
void addChanges(StoreDatabase &store, qint64 instrument, const Reading &reading,
                EncodedReading *encoded, StoreError *error)
{
    // Goes by completion time, so a reading stored late is compared with the one before it in
    // time: with readings at 100 and 300, one at 200 is compared with 100. Equal times count as
    // earlier, so this must run before the new reading is inserted, or it could find itself.
    QSqlQuery previous = store.run(
        QStringLiteral("SELECT id FROM readings WHERE instrument_id = ? AND completed_at_ms <= ?"
                       " AND excluded = 0 ORDER BY completed_at_ms DESC, id DESC LIMIT 1"),
        { instrument, encoded->completedMs }, error);
    if (*error || !previous.next())
        return;
    const auto before = StoredValues::termSeries(store, previous.value(0).toLongLong(), error);
    // The summaries run parallel to the reading's terms, so one index serves both. A term that the
    // earlier reading lacks, or that cannot be compared, keeps the change fields as encode left
    // them.
    for (int i = 0; i < reading.terms.size(); ++i) {
        const ReadingTerm &term = reading.terms.at(i);
        for (const TermSeries &old : before) {
            if (old.name != term.name)
                continue;
            const auto change = TermCheck::compare({ term.name, reading.frequenciesHz, term.values }, old);
            if (change) {
                encoded->summaries[i].changeDb = change->maxDb;
                encoded->summaries[i].changeAtHz = change->atHz;
            }
        }
    }
}

} // namespace

// Encodes before taking the lock, so that other writers wait only for the database work.
// Everything from beginLocked to commit is one transaction, so a failure also undoes the
// instrument's row and its seen times. The result holds either the new reading's id with true, or
// the id of the reading it repeats with false.
std::optional<RecordResult> HistoryStore::record(const Reading &reading,
                                                 const RecordContext &context,
                                                 const std::optional<AppliedProfile> &profile,
                                                 StoreError *error)
{
    EncodedReading encoded = StoredValues::encode(reading);
    if (!store->beginLocked(lockKey(reading.identity), error))
        return std::nullopt;
    const qint64 instrument = instrumentId(*store, reading.identity, encoded.completedMs, error);
    const auto same = *error ? std::nullopt
                             : sameReading(*store, instrument, reading, encoded,
                                           context.unlessStoredAnywhere, error);
    RecordResult result;
    if (!*error && same) {
        // A repeat adds no row; it only moves the stored reading's last seen time forward. A
        // repeat with an older time leaves it as it is.
        store->run(QStringLiteral("UPDATE readings SET last_seen_ms = ? WHERE id = ? AND last_seen_ms < ?"),
                   { encoded.completedMs, *same, encoded.completedMs }, error);
        result = { false, *same };
    } else if (!*error) {
        // The changes are written into the encoded summaries, so they have to be there before
        // insert stores them.
        addChanges(*store, instrument, reading, &encoded, error);
        if (!*error)
            result = { true, StoredValues::insert(*store, instrument, reading, encoded, context,
                                                  profile, error) };
    }
    // The steps above skip their work once an error is set, so this one place rolls back for all
    // of them.
    if (*error) {
        store->rollback();
        return std::nullopt;
    }
    if (!store->commit(error))
        return std::nullopt;
    return result;
}
