// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// The DATE of the history commands: an ISO 8601 date or date-time. Without an offset it is
// local time; a bare date is the start of that day, or its end where a range ends.
namespace HistoryDates {

enum class Edge { Start, End };

std::optional<QDateTime> parse(const QString &text, Edge edge);

// How a time shows in a listing: UTC, ISO 8601, to the second.
QString display(const QDateTime &time);
// The same to the millisecond, as JSON carries it.
QString json(const QDateTime &time);

} // namespace HistoryDates
