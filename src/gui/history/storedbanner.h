// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>

namespace QtCharts {
class QChart;
}

struct InstrumentIdentity;

// What tells a stored reading from the live calibration wherever it is shown: the window's
// pages, every chart (and so every page of a PDF of the charts) and the PDF summary.
namespace StoredBanner {

// "Stored reading of 2026-03-01 09:00:00 from Quorvin Z427 21045123", in local time.
QString text(const QDateTime &completedAt, const InstrumentIdentity &identity);

// Writes `text` across the top of the chart's plot, or takes it away when `text` is empty.
// The banner is a child of the chart, named StoredBanner::ObjectName, and follows the plot.
void mark(QtCharts::QChart *chart, const QString &text);

// The text a chart carries, or an empty string.
QString of(const QtCharts::QChart *chart);

extern const char ObjectName[];

} // namespace StoredBanner
