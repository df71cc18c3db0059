// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/health/termseries.h"
#include "core/terms/reading.h"
#include "history/storedatabase.h"
#include "history/termsummary.h"

#include <QDateTime>
#include <QString>
#include <QVector>

#include <memory>
#include <optional>

// What a front end tells the store about a reading besides the reading itself.
struct RecordContext
{
    QString host;
    int port = 0;
    QString programVersion;
    // Which front end took it: "window", "export", "check", "record", "import".
    QString frontEnd;
    // A reading that is stored only when no stored reading of its instrument is the same;
    // otherwise only when the latest one is not.
    bool unlessStoredAnywhere = false;
};

// The profile a reading was checked against and what it found, kept with the reading.
struct AppliedProfile
{
    QString name;
    QString contentHash;
    QString verdict;
    // Per term name: the verdict and the worst margin in dB.
    QVector<TermSummary> terms;
};

// How recording ended: a new reading, or the reading it repeats bit for bit.
struct RecordResult
{
    bool stored = false;
    qint64 readingId = 0;
};

// An instrument of the store as it answered its identity query.
struct StoredInstrument
{
    qint64 id = 0;
    QString maker;
    QString model;
    QString serial;
};

// One line of a listing.
struct ReadingRow
{
    qint64 id = 0;
    QDateTime completedAt;
    StoredInstrument instrument;
    QString calibration;
    int points = 0;
    QString verdict; // empty: no profile was applied
    bool excluded = false;
    QString note;
};

// Everything the store knows about a reading apart from its values.
struct ReadingDetails
{
    ReadingRow row;
    QString host;
    int port = 0;
    QString programVersion;
    QString frontEnd;
    QString software;
    QVector<InformationValue> information;
    QString calibrationState;
    QStringList leftOut;
    QString profileName;
    QVector<TermSummary> terms;
};

// One reading of a term's drift: the reading and the term's summary in it.
struct DriftRow
{
    qint64 id = 0;
    QDateTime completedAt;
    TermSummary summary;
};

struct ListFilter
{
    std::optional<qint64> instrumentId;
    std::optional<QDateTime> since;
    std::optional<QDateTime> until;
};

// The history of readings in one store: a connection of this thread, opened with the store's
// schema brought up to date. Every value reaches the database as a bound parameter.
class HistoryStore
{
public:
    static std::unique_ptr<HistoryStore> open(const StoreAddress &address,
                                              StoreDatabase::Missing missing, StoreError *error);

    // Stores the reading with its summaries, unless it repeats the instrument's latest stored
    // reading bit for bit (sweep, calibration reply and every term's values): then that
    // reading's "last seen" moves and its id is returned. The comparison and the insert hold
    // the instrument's lock, so that two processes storing one calibration store it once.
    std::optional<RecordResult> record(const Reading &reading, const RecordContext &context,
                                       const std::optional<AppliedProfile> &profile,
                                       StoreError *error);

    // Readings oldest first, from their summaries only.
    QVector<ReadingRow> list(const ListFilter &filter, StoreError *error);
    std::optional<ReadingDetails> details(qint64 id, StoreError *error);
    // The reading as it was taken, values decoded exactly.
    std::optional<Reading> reading(qint64 id, StoreError *error);

    // The instrument that `text` names: "MAKER,MODEL,SERIAL", or a serial that only one
    // instrument has. An unknown or shared serial is an UnknownId error that lists them.
    std::optional<StoredInstrument> instrument(const QString &text, StoreError *error);

    // The summaries of the term `name` in every reading of the instrument that is not
    // excluded, oldest first.
    QVector<DriftRow> termHistory(qint64 instrumentId, const QString &name, StoreError *error);
    // The values of one term of a stored reading; none when the reading lacks it.
    std::optional<TermSeries> term(qint64 readingId, const QString &name, StoreError *error);

    bool setNote(qint64 id, const QString &note, StoreError *error);
    bool setExcluded(qint64 id, bool excluded, StoreError *error);
    bool remove(qint64 id, StoreError *error);

    StoreDatabase &database() { return *store; }

private:
    explicit HistoryStore(std::unique_ptr<StoreDatabase> store);
    bool updateReading(qint64 id, const QString &sql, const QVariantList &values,
                       StoreError *error);

    std::unique_ptr<StoreDatabase> store;
};

namespace HistoryTime {

// Milliseconds since the epoch in UTC, as the store keeps times.
qint64 toStored(const QDateTime &time);
QDateTime fromStored(qint64 milliseconds);

} // namespace HistoryTime
