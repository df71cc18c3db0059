// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/health/termcheck.h"

#include <algorithm>
#include <cmath>

namespace TermCheck {

namespace {

double magnitudeDb(std::complex<double> value)
{
    return 20 * std::log10(std::abs(value));
}

bool isFinite(std::complex<double> value)
{
    return std::isfinite(value.real()) && std::isfinite(value.imag());
}

// |value| > 1. The square of the magnitude decides where it is well away from 1, without the
// cost of the exact magnitude; NaN and the rest take the exact way.
bool isAboveOne(std::complex<double> value)
{
    const double square = value.real() * value.real() + value.imag() * value.imag();
    if (square < 0.98)
        return false;
    if (square > 1.02)
        return true;
    return std::abs(value) > 1;
}

// Magnitude above 1 is impossible for these terms of a passive test set.
bool isReflectionOfTestSet(const QString &name)
{
    return name.contains(QLatin1String("directivity"), Qt::CaseInsensitive)
        || name.contains(QLatin1String("source match"), Qt::CaseInsensitive)
        || name.contains(QLatin1String("load match"), Qt::CaseInsensitive);
}

bool isConstant(const QVector<std::complex<double>> &values, std::complex<double> value)
{
    return !values.isEmpty()
        && std::all_of(values.cbegin(), values.cend(),
                       [value](std::complex<double> each) { return each == value; });
}

bool isNotMeasured(const QVector<std::complex<double>> &values)
{
    return isConstant(values, { 0, 0 }) || isConstant(values, { 1, 0 });
}

// Whether the profile lets this term be left out: the last limit that says so wins; without
// one, isolation may be left out (a common choice in a full two-port calibration) and no
// other term may.
bool omissionAllowed(const QString &name, const LimitProfile &profile)
{
    std::optional<bool> allowed;
    for (const Limit &limit : profile.limits) {
        if (limit.omissionAllowed && limit.appliesTo(name))
            allowed = limit.omissionAllowed;
    }
    return allowed.value_or(name.contains(QLatin1String("isolation"), Qt::CaseInsensitive));
}

// Takes a margin into a verdict: the smallest, the lowest frequency on a tie.
class WorstMargin
{
public:
    // `warnBelow`: the margin under which the term is warned about.
    void consider(double margin, double frequencyHz, double warnBelow)
    {
        if (std::isnan(margin))
            return;
        warned = warned || margin < warnBelow;
        if (!found || margin < result.worstMarginDb
            || (margin == result.worstMarginDb && frequencyHz < result.worstFrequencyHz)) {
            result.worstMarginDb = margin;
            result.worstFrequencyHz = frequencyHz;
        }
        found = true;
    }

    TermVerdict verdict() const
    {
        TermVerdict judged = result;
        if (!found)
            return judged;
        if (judged.worstMarginDb < 0)
            judged.verdict = Verdict::Fail;
        else if (warned)
            judged.verdict = Verdict::Warn;
        else
            judged.verdict = Verdict::Pass;
        return judged;
    }

private:
    TermVerdict result;
    bool found = false;
    bool warned = false;
};

} // namespace

QString verdictName(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Pass:
        return QStringLiteral("pass");
    case Verdict::Warn:
        return QStringLiteral("warn");
    case Verdict::Fail:
        return QStringLiteral("fail");
    case Verdict::Unchecked:
        break;
    }
    return QStringLiteral("unchecked");
}

QString flagName(Flag flag)
{
    switch (flag) {
    case Flag::NotMeasured:
        return QStringLiteral("not-measured");
    case Flag::Omitted:
        return QStringLiteral("omitted");
    case Flag::NonFinite:
        return QStringLiteral("non-finite");
    case Flag::AboveZeroDb:
        return QStringLiteral("above-0-dB");
    case Flag::Jump:
        return QStringLiteral("jump");
    case Flag::Undersampled:
        return QStringLiteral("undersampled");
    case Flag::Changed:
        return QStringLiteral("changed");
    case Flag::Interpolated:
        return QStringLiteral("interpolated");
    case Flag::NotInReference:
        return QStringLiteral("not-in-reference");
    case Flag::NoCommonRange:
        break;
    }
    return QStringLiteral("no-common-range");
}

TermVerdict judge(const TermSeries &term, const LimitProfile &profile)
{
    WorstMargin worst;
    const int points = std::min(term.frequenciesHz.size(), term.values.size());
    for (const Limit &limit : profile.limits) {
        if (!limit.hasLevelBound() || !limit.appliesTo(term.name))
            continue;
        for (int i = 0; i < points; ++i) {
            const double frequencyHz = term.frequenciesHz.at(i);
            if (!limit.covers(frequencyHz))
                continue;
            const double valueDb = magnitudeDb(term.values.at(i));
            if (limit.maxDb)
                worst.consider(*limit.maxDb - valueDb, frequencyHz, profile.warnMarginDb);
            if (limit.minDb)
                worst.consider(valueDb - *limit.minDb, frequencyHz, profile.warnMarginDb);
        }
    }
    return worst.verdict();
}

bool isOmitted(const TermSeries &term, const LimitProfile &profile)
{
    return isConstant(term.values, { 0, 0 }) && omissionAllowed(term.name, profile);
}

QVector<Flag> anomalies(const TermSeries &term, const LimitProfile &profile,
                        const JumpFinding &jumps)
{
    QVector<Flag> flags;
    if (isOmitted(term, profile))
        flags.append(Flag::Omitted);
    else if (isNotMeasured(term.values))
        flags.append(Flag::NotMeasured);
    if (!std::all_of(term.values.cbegin(), term.values.cend(), isFinite))
        flags.append(Flag::NonFinite);
    if (isReflectionOfTestSet(term.name)
        && std::any_of(term.values.cbegin(), term.values.cend(), isAboveOne))
        flags.append(Flag::AboveZeroDb);
    if (!jumps.points.isEmpty())
        flags.append(Flag::Jump);
    if (jumps.undersampled)
        flags.append(Flag::Undersampled);
    return flags;
}

// The warning margin of a largest change is at most half the change allowed: a limit of 1 dB
// with the usual margin of 3 dB would otherwise warn about every change, even none.
TermVerdict judgeChange(const QString &termName, const TermComparison &comparison,
                        const LimitProfile &profile)
{
    WorstMargin worst;
    const auto warnBelow
        = [&profile](double allowed) { return std::min(profile.warnMarginDb, allowed / 2); };
    for (const Limit &limit : profile.limits) {
        if (!limit.hasChangeBound() || !limit.appliesTo(termName))
            continue;
        for (int i = 0; i < comparison.frequenciesHz.size(); ++i) {
            const double frequencyHz = comparison.frequenciesHz.at(i);
            if (!limit.covers(frequencyHz))
                continue;
            if (const auto allowed = limit.maxChangeDb)
                worst.consider(*allowed - std::abs(comparison.changeDb.at(i)), frequencyHz,
                               warnBelow(*allowed));
            if (const auto allowed = limit.maxChangeDeg)
                worst.consider(*allowed - std::abs(comparison.changeDeg.at(i)), frequencyHz,
                               warnBelow(*allowed));
            // A vector limit is a level in dB: the usual margin applies.
            if (const auto allowed = limit.maxChangeVectorDb)
                worst.consider(*allowed - 20 * std::log10(comparison.vector.at(i)), frequencyHz,
                               profile.warnMarginDb);
        }
    }
    return worst.verdict();
}

} // namespace TermCheck
