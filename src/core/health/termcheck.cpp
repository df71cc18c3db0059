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

bool isNotMeasured(const QVector<std::complex<double>> &values)
{
    if (values.isEmpty())
        return false;
    const std::complex<double> first = values.first();
    if (first != std::complex<double>(0, 0) && first != std::complex<double>(1, 0))
        return false;
    return std::all_of(values.cbegin(), values.cend(),
                       [first](std::complex<double> value) { return value == first; });
}

double median(QVector<double> values)
{
    const auto middle = values.begin() + values.size() / 2;
    std::nth_element(values.begin(), middle, values.end());
    if (values.size() % 2 == 1)
        return *middle;
    const double upper = *middle;
    const double lower = *std::max_element(values.begin(), middle);
    return (lower + upper) / 2;
}

// The reference's value at `frequencyHz`, inside its range; none outside it.
std::optional<std::complex<double>> interpolate(const TermSeries &reference, double frequencyHz)
{
    const QVector<double> &f = reference.frequenciesHz;
    if (f.isEmpty())
        return std::nullopt;
    const auto upper = std::lower_bound(f.cbegin(), f.cend(), frequencyHz);
    const int j = int(upper - f.cbegin());
    if (j < f.size() && Frequencies::same(f.at(j), frequencyHz))
        return reference.values.at(j);
    if (j > 0 && Frequencies::same(f.at(j - 1), frequencyHz))
        return reference.values.at(j - 1);
    if (j == 0 || j == f.size())
        return std::nullopt;
    const double t = (frequencyHz - f.at(j - 1)) / (f.at(j) - f.at(j - 1));
    const std::complex<double> a = reference.values.at(j - 1);
    const std::complex<double> b = reference.values.at(j);
    return std::complex<double>(a.real() + t * (b.real() - a.real()),
                                a.imag() + t * (b.imag() - a.imag()));
}

bool sameSweep(const TermSeries &a, const TermSeries &b)
{
    if (a.frequenciesHz.size() != b.frequenciesHz.size())
        return false;
    for (int i = 0; i < a.frequenciesHz.size(); ++i) {
        if (!Frequencies::same(a.frequenciesHz.at(i), b.frequenciesHz.at(i)))
            return false;
    }
    return true;
}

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
    case Flag::NonFinite:
        return QStringLiteral("non-finite");
    case Flag::AboveZeroDb:
        return QStringLiteral("above-0-dB");
    case Flag::Jump:
        return QStringLiteral("jump");
    case Flag::NotInReference:
        return QStringLiteral("not-in-reference");
    case Flag::NoCommonRange:
        break;
    }
    return QStringLiteral("no-common-range");
}

TermVerdict judge(const TermSeries &term, const LimitProfile &profile)
{
    TermVerdict result;
    bool found = false;
    const auto consider = [&](double margin, double frequencyHz) {
        if (std::isnan(margin))
            return;
        if (!found || margin < result.worstMarginDb
            || (margin == result.worstMarginDb && frequencyHz < result.worstFrequencyHz)) {
            result.worstMarginDb = margin;
            result.worstFrequencyHz = frequencyHz;
        }
        found = true;
    };
    const int points = std::min(term.frequenciesHz.size(), term.values.size());
    for (const Limit &limit : profile.limits) {
        if (!limit.appliesTo(term.name))
            continue;
        for (int i = 0; i < points; ++i) {
            const double frequencyHz = term.frequenciesHz.at(i);
            if (!limit.covers(frequencyHz))
                continue;
            const double valueDb = magnitudeDb(term.values.at(i));
            if (limit.maxDb)
                consider(*limit.maxDb - valueDb, frequencyHz);
            if (limit.minDb)
                consider(valueDb - *limit.minDb, frequencyHz);
        }
    }
    if (!found)
        return result;
    if (result.worstMarginDb < 0)
        result.verdict = Verdict::Fail;
    else if (result.worstMarginDb < profile.warnMarginDb)
        result.verdict = Verdict::Warn;
    else
        result.verdict = Verdict::Pass;
    return result;
}

QVector<Flag> anomalies(const TermSeries &term)
{
    QVector<Flag> flags;
    if (isNotMeasured(term.values))
        flags.append(Flag::NotMeasured);
    if (!std::all_of(term.values.cbegin(), term.values.cend(), isFinite))
        flags.append(Flag::NonFinite);
    if (isReflectionOfTestSet(term.name)
        && std::any_of(term.values.cbegin(), term.values.cend(), isAboveOne))
        flags.append(Flag::AboveZeroDb);
    if (!jumps(term.values).isEmpty())
        flags.append(Flag::Jump);
    return flags;
}

QVector<int> jumps(const QVector<std::complex<double>> &values)
{
    QVector<int> found;
    if (values.size() < JumpMinimumPoints)
        return found;
    // Steps that touch a non-finite value are no measure of the term's variation.
    const int stepCount = values.size() - 1;
    QVector<double> steps(stepCount);
    // JumpFactor times each step, as the rule compares it; and how many finite steps come
    // before each place.
    QVector<double> scaled(stepCount);
    QVector<int> finiteBefore(stepCount + 1);
    for (int i = 0; i < stepCount; ++i) {
        steps[i] = std::abs(values.at(i + 1) - values.at(i));
        scaled[i] = JumpFactor * steps.at(i);
        finiteBefore[i + 1] = finiteBefore.at(i) + (std::isfinite(steps.at(i)) ? 1 : 0);
    }

    QVector<double> neighbours;
    neighbours.reserve(2 * JumpWindow);
    const double *scaledSteps = scaled.constData();
    for (int i = 0; i < stepCount; ++i) {
        const double step = steps.at(i);
        if (!std::isfinite(step))
            continue;
        const int first = std::max(0, i - JumpWindow);
        const int last = std::min(stepCount - 1, i + JumpWindow);
        const int finite = finiteBefore.at(last + 1) - finiteBefore.at(first) - 1;
        if (finite < JumpMinimumPoints - 2)
            continue;
        // The median is at least the lower middle neighbour: a step that is not more than
        // JumpFactor times half of its neighbours is no jump. Most steps of a noisy term end
        // here, without sorting their neighbourhood. The step itself is never below its own
        // multiple, and a non-finite neighbour never compares below it.
        int smaller = 0;
        for (int k = first; k <= last; ++k)
            smaller += scaledSteps[k] < step ? 1 : 0;
        if (smaller < finite / 2)
            continue;
        const double floor
            = JumpFloorShare * std::max(std::abs(values.at(i)), std::abs(values.at(i + 1)));
        if (step <= floor)
            continue;
        neighbours.clear();
        for (int k = first; k <= last; ++k) {
            if (k != i && std::isfinite(steps.at(k)))
                neighbours.append(steps.at(k));
        }
        if (step > JumpFactor * median(neighbours))
            found.append(i);
    }
    return found;
}

std::optional<TermChange> compare(const TermSeries &term, const TermSeries &reference)
{
    const bool equalSweeps = sameSweep(term, reference);
    const int points = std::min(term.frequenciesHz.size(), term.values.size());
    TermChange change;
    bool common = false;
    for (int i = 0; i < points; ++i) {
        const double frequencyHz = term.frequenciesHz.at(i);
        const std::optional<std::complex<double>> before
            = equalSweeps ? reference.values.value(i) : interpolate(reference, frequencyHz);
        if (!before)
            continue;
        common = true;
        const std::complex<double> now = term.values.at(i);
        const double db = magnitudeDb(now) - magnitudeDb(*before);
        if (!std::isnan(db)
            && (std::isnan(change.maxDb) || std::abs(db) > std::abs(change.maxDb)
                || (std::abs(db) == std::abs(change.maxDb) && frequencyHz < change.atHz))) {
            change.maxDb = db;
            change.atHz = frequencyHz;
        }
        const double vector = std::abs(now - *before);
        if (!std::isnan(vector) && (std::isnan(change.maxVector) || vector > change.maxVector))
            change.maxVector = vector;
    }
    if (!common)
        return std::nullopt;
    return change;
}

} // namespace TermCheck
