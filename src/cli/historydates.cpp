// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/historydates.h"

#include <QRegularExpression>

namespace HistoryDates {

// Converts between the dates people type and stored times: parse turns a bare date into the start
// or end of that local day, while display and json write UTC, the latter with milliseconds.
std::optional<QDateTime> parse(const QString &text, Edge edge)
{
    const QString trimmed = text.trimmed();
    static const QRegularExpression bareDate(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (bareDate.match(trimmed).hasMatch()) {
        // The pattern checks only digits, so "2024-02-30" gets this far and is refused as invalid.
        const QDate date = QDate::fromString(trimmed, Qt::ISODate);
        if (!date.isValid())
            return std::nullopt;
        if (edge == Edge::Start)
            return date.startOfDay(Qt::LocalTime);
        return date.endOfDay(Qt::LocalTime);
    }
    // Without the T, the text is neither accepted form.
    if (!trimmed.contains(QLatin1Char('T')))
        return std::nullopt;
    // Qt reads a date-time without an offset as local time.
    const QDateTime time = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
    if (!time.isValid())
        return std::nullopt;
    return time;
}

QString display(const QDateTime &time)
{
    return time.toUTC().toString(Qt::ISODate);
}

QString json(const QDateTime &time)
{
    return time.toUTC().toString(Qt::ISODateWithMs);
}

} // namespace HistoryDates
