// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "history/historystore.h"

#include "core/health/termseries.h"

#include <QByteArray>
#include <QVariant>

// A reading as the store writes it: its sweep and terms as blobs, the hash that finds a
// repeated reading quickly, and the summaries.
struct EncodedReading
{
    QByteArray frequencies;
    QVector<QByteArray> terms;
    QByteArray hash;
    QVector<TermSummary> summaries;
    qint64 completedMs = 0;
};

// The rows of one reading, written and read back.
namespace StoredValues {

EncodedReading encode(const Reading &reading);

// Inserts the reading, its terms and its summaries; returns its id.
qint64 insert(StoreDatabase &store, qint64 instrument, const Reading &reading,
              const EncodedReading &encoded, const RecordContext &context,
              const std::optional<AppliedProfile> &profile, StoreError *error);

// The terms of a stored reading as the health checks see them.
QVector<TermSeries> termSeries(StoreDatabase &store, qint64 readingId, StoreError *error);

// A number as a bound value: NULL for one that is not finite, which neither database keeps
// alike; and back.
QVariant number(double value);
double numberFrom(const QVariant &value);
// A text as a bound value: Qt binds a null QString as NULL, and an empty text is not that.
QVariant text(const QString &value);

QString informationToJson(const QVector<InformationValue> &information);
QVector<InformationValue> informationFromJson(const QString &json);
QString leftOutToJson(const QVector<LeftOutTerm> &leftOut);
QVector<LeftOutTerm> leftOutFromJson(const QString &json);

} // namespace StoredValues
