// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/health/termcheck.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <optional>

// Everything the checks found about one acquired term.
struct TermReport
{
    QString name;
    TermVerdict verdict;
    QVector<Flag> flags;
    std::optional<TermChange> change;
};

// The answer to "is this calibration good, and has it changed?" for one reading.
struct HealthReport
{
    QString instrument; // the identity reply, without its line feed
    QString calibration; // the calibration-information reply, without its line feed
    int points = 0;
    bool hasProfile = false;
    QString profileName;
    bool hasReference = false;
    QString referenceName;
    QVector<TermReport> terms;
    QStringList onlyInReference;

    // True when no term fails and none is a placeholder or holds a value that is not a number.
    bool passes() const;
};

namespace Health {

// Judges every term against the profile (without one, every term is unchecked), looks for
// anomalies and, with a reference, measures the change since it.
HealthReport check(const QVector<TermSeries> &terms, const std::optional<LimitProfile> &profile,
                   const std::optional<QVector<TermSeries>> &reference);
// The same with the terms made one at a time by `termAt` (0 to count - 1), so that a long
// reading is checked in the memory of one of its terms, not of all of them at once.
HealthReport check(int count, const std::function<TermSeries(int)> &termAt,
                   const std::optional<LimitProfile> &profile,
                   const std::optional<QVector<TermSeries>> &reference);

// The report as JSON: numbers with the digits that read back as the same double, null where a
// number is missing or not finite.
QByteArray toJson(const HealthReport &report);

// The summary table, as column titles and one row of cell texts per term.
QStringList summaryHeader();
QStringList summaryCells(const TermReport &term);

// The summary table as aligned plain text, followed by the footer.
QString summaryText(const HealthReport &report);
// The lines that go under the table: the profile, the reference and the result.
QString summaryFooter(const HealthReport &report);

} // namespace Health
