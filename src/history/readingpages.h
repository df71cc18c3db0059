// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "history/historystore.h"

#include <QVector>

#include <limits>
#include <optional>

// One line of the window's listing: the reading's row, the profile it was checked against, and
// its largest change from the instrument's reading before it.
struct ListedReading
{
    ReadingRow row;
    QString profileName;
    // The signed change of the term that moved most; NaN for an instrument's first reading.
    double largestChangeDb = std::numeric_limits<double>::quiet_NaN();
    QString largestChangeTerm;
};

// Where a page of a newest-first listing ends: the next page starts below it.
struct PageKey
{
    qint64 completedAtMs = 0;
    qint64 id = 0;
};

// What a store holds, in words for the settings' connection test.
struct StoreCensus
{
    int schemaVersion = 0;
    qint64 readings = 0;
    qint64 instruments = 0;
};

// Listing a store a page at a time, so that a window shows the newest readings of a history of
// any size at once: every page is one indexed query of at most `limit` rows.
namespace ReadingPages {

QVector<ListedReading> newestFirst(StoreDatabase &store, const ListFilter &filter,
                                   const std::optional<PageKey> &after, int limit,
                                   StoreError *error);

PageKey keyOf(const ReadingRow &row);

// Every instrument of the store, by maker, model and serial.
QVector<StoredInstrument> instruments(StoreDatabase &store, StoreError *error);

// "+13.98 dB Directivity Port 1"; empty when there is no change to tell.
QString changeText(const ListedReading &reading);

// "Quorvin Z427 21045123".
QString instrumentText(const StoredInstrument &instrument);

StoreCensus census(StoreDatabase &store, StoreError *error);

} // namespace ReadingPages
