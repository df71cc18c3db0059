// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/storedreference.h"

#include "cli/historydates.h"
#include "cli/storeoption.h"

#include <QFileInfo>

namespace StoredReference {

namespace {

// Resolves a reference into the history to the term series behind it. isStored() decides whether
// the text means the store at all; find() opens the store, gets a reading's id from the text,
// either directly or through choose() over the instrument's rows, and loads that reading. One
// StoreError runs through these steps, is tested before each next one, and ends as Found::failure.
// Ids are positive here, which leaves 0 free to mean that no reading was found.
bool isId(const QString &text, qint64 *id)
{
    bool ok = false;
    *id = text.toLongLong(&ok);
    return ok && *id > 0;
}

// The reading the text chooses among the instrument's rows (oldest first), or 0.
qint64 choose(const QString &text, const QVector<ReadingRow> &rows, qint64 checkedId,
              const std::optional<QDateTime> &until)
{
    // Walks back from the newest row, so the first one that passes every test is the latest.
    for (int i = rows.size() - 1; i >= 0; --i) {
        const ReadingRow &row = rows.at(i);
        if (row.excluded || row.id == checkedId)
            continue;
        if (text == QLatin1String("last-pass") && row.verdict != QLatin1String("pass"))
            continue;
        if (until && row.completedAt > *until)
            continue;
        return row.id;
    }
    return 0;
}

} // namespace

bool isStored(const QString &text)
{
    qint64 id = 0;
    // An existing file wins, even when it is called "last" or its name is a number.
    if (QFileInfo::exists(text))
        return false;
    return text == QLatin1String("last") || text == QLatin1String("last-pass") || isId(text, &id)
        || HistoryDates::parse(text, HistoryDates::Edge::End).has_value();
}

Found find(const QString &text, const QString &storeArgument, const Reading &reading,
           qint64 checkedId)
{
    Found found;
    StoreOption::Opened opened = StoreOption::open(storeArgument, StoreDatabase::Missing::Refuse);
    if (!opened.store) {
        found.failure = opened.failure;
        return found;
    }
    StoreError error;
    qint64 id = 0;
    // A plain id skips the instrument lookup and choose(), so the excluded flag and checkedId play
    // no part for it.
    if (!isId(text, &id)) {
        const auto instrument = opened.store->instrument(
            QStringList { reading.identity.maker, reading.identity.model, reading.identity.serial }.join(','),
            &error);
        const auto rows = instrument ? opened.store->list({ instrument->id, {}, {} }, &error)
                                     : QVector<ReadingRow>();
        const bool isDate = text != QLatin1String("last") && text != QLatin1String("last-pass");
        id = error ? 0 : choose(text, rows, checkedId,
                                isDate ? HistoryDates::parse(text, HistoryDates::Edge::End) : std::nullopt);
        // An instrument the store does not know, looked up without an error, gives no rows and
        // ends here too.
        if (!error && id == 0)
            error = { StoreError::Kind::UnknownId,
                      opened.store->database().describe(
                          QStringLiteral("holds no reading of this instrument for the reference \"%1\"").arg(text)) };
    }
    const auto stored = error ? std::nullopt : opened.store->reading(id, &error);
    if (!stored) {
        found.failure = StoreOption::failure(error);
        return found;
    }
    for (const ReadingTerm &term : stored->terms)
        found.terms.append({ term.name, stored->frequenciesHz, term.values });
    found.name = QStringLiteral("reading %1 of %2").arg(id).arg(HistoryDates::display(stored->completedAt));
    return found;
}

} // namespace StoredReference
