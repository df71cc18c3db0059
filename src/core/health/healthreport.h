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
    TermVerdict verdict; // against the limits of the magnitude
    TermVerdict changeVerdict; // against the limits of the change since the reference
    QVector<Flag> flags;
    QVector<double> jumpsAtHz;
    std::optional<TermChange> change;
};

// What a check concludes about a calibration as a whole.
enum class Outcome { Passes, DoesNotPass, NotChecked };

// The answer to "is this calibration good, and has it changed?" for one reading.
struct HealthReport
{
    QString instrument; // the identity reply, without its line feed
    QString calibration; // the calibration-information reply, without its line feed
    int points = 0;
    double lowestHz = 0;
    double highestHz = 0;
    bool hasProfile = false;
    QString profileName;
    bool hasReference = false;
    QString referenceName;
    QVector<TermReport> terms;
    QStringList onlyInReference;

    // NotChecked when no limit applies to any point of any term (no profile, or none for
    // this sweep); else DoesNotPass when a term's severity is a failure; else Passes.
    Outcome outcome() const;
    bool passes() const { return outcome() == Outcome::Passes; }
    // Why the calibration does not pass, or why it was not checked: one sentence each.
    QStringList reasons() const;
    // Lines that qualify the result: changes measured through an interpolated reference.
    QStringList notes() const;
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

QString outcomeName(Outcome outcome);

// The report as JSON: numbers with the digits that read back as the same double, null where a
// number is missing or not finite.
QByteArray toJson(const HealthReport &report);

// The summary table, as column titles and one row of cell texts per term.
QStringList summaryHeader();
QStringList summaryCells(const TermReport &term);

// The summary table as aligned plain text, followed by the footer.
QString summaryText(const HealthReport &report);
// The lines that go under the table: the profile, the reference, the notes and the result.
QString summaryFooter(const HealthReport &report);
// The last of them: the result and why.
QString resultLine(const HealthReport &report);

} // namespace Health
