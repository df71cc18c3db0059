// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/health/severity.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace HealthPolicy {

namespace {

bool hasAny(const QVector<Flag> &flags, std::initializer_list<Flag> wanted)
{
    return std::any_of(wanted.begin(), wanted.end(),
                       [&flags](Flag flag) { return flags.contains(flag); });
}

} // namespace

// The tests run from worst to mildest and the first match wins, so their order is the rule: a term
// flagged Jump whose change verdict is Fail comes out as Fail.
Severity severity(const TermReport &term)
{
    const Verdict level = term.verdict.verdict;
    const Verdict change = term.changeVerdict.verdict;
    if (level == Verdict::Fail || change == Verdict::Fail
        || hasAny(term.flags, { Flag::NotMeasured, Flag::NonFinite, Flag::Changed }))
        return Severity::Fail;
    if (level == Verdict::Warn || change == Verdict::Warn
        || hasAny(term.flags,
                  { Flag::Jump, Flag::AboveZeroDb, Flag::Undersampled, Flag::NoCommonRange }))
        return Severity::Warn;
    // An all-zero term has a level of minus infinity dB, so a lower limit that applies to it has
    // already made it Fail. Testing the flag before the Unchecked case lets an omitted term
    // without limits say so.
    if (term.flags.contains(Flag::Omitted))
        return Severity::Omitted;
    // Both verdicts must be Unchecked: a term judged on level alone, without a reference, can
    // still pass.
    if (level == Verdict::Unchecked && change == Verdict::Unchecked)
        return Severity::NotChecked;
    return Severity::Pass;
}

QString word(Severity severity)
{
    switch (severity) {
    case Severity::Pass:
        return QStringLiteral("pass");
    case Severity::Warn:
        return QStringLiteral("warn");
    case Severity::Fail:
        return QStringLiteral("fail");
    case Severity::Omitted:
        return QStringLiteral("omitted");
    case Severity::NotChecked:
        break;
    }
    return QStringLiteral("not checked");
}

QString badgeText(const TermReport &term)
{
    const Severity judged = severity(term);
    QStringList words { word(judged).toUpper() };
    for (const Flag flag : term.flags) {
        // The flag is dropped only where the leading word already says it. An omitted term that
        // fails a limit keeps it, as in "FAIL · omitted".
        if (!(flag == Flag::Omitted && judged == Severity::Omitted))
            words.append(TermCheck::flagName(flag));
    }
    return words.join(QStringLiteral(" \u00b7 "));
}

QVector<LimitLine> limitLines(const LimitProfile &profile, const QString &termName, double lowHz,
                              double highHz)
{
    QVector<LimitLine> lines;
    for (const Limit &limit : profile.limits) {
        if (!limit.hasLevelBound() || !limit.appliesTo(termName))
            continue;
        // A missing end counts as infinite, so the chart's own range decides there: a limit from 2
        // GHz with no upper end, on a chart of 1 to 5 GHz, gives a line from 2 to 5 GHz.
        const double from = std::max(lowHz, limit.fromHz.value_or(-INFINITY));
        const double to = std::min(highHz, limit.toHz.value_or(INFINITY));
        if (from > to)
            continue;
        for (const std::optional<double> &value : { limit.maxDb, limit.minDb }) {
            if (value)
                lines.append({ from, to, *value });
        }
    }
    return lines;
}

} // namespace HealthPolicy
