// SPDX-License-Identifier: GPL-3.0-or-later
// The jump rule. Raw error terms carry the delay of the test-port cables and turn tens of
// degrees from point to point, so steps in the complex plane measure the delay, not a fault:
// magnitude (in dB) and phase (after the term's own turn per point) are judged apart.

#include "core/health/termcheck.h"

#include <algorithm>
#include <cmath>

namespace TermCheck {

namespace {

constexpr double DegPerRad = 57.29577951308232;
// The median absolute deviation times this estimates a standard deviation.
constexpr double MadScale = 1.4826;

double median(QVector<double> &values)
{
    const auto middle = values.begin() + values.size() / 2;
    std::nth_element(values.begin(), middle, values.end());
    if (values.size() % 2 == 1)
        return *middle;
    const double upper = *middle;
    const double lower = *std::max_element(values.begin(), middle);
    return (lower + upper) / 2;
}

double wrapDeg(double deg)
{
    return deg - 360 * std::round(deg / 360);
}

// The steps of a term, from point i to point i + 1.
struct Steps
{
    QVector<double> db; // of the magnitude, guarded near nulls
    QVector<double> deg; // of the phase, wrapped
    QVector<bool> phaseMeaningful; // both points well above a null
};

Steps stepsOf(const QVector<std::complex<double>> &values)
{
    QVector<double> magnitudes;
    for (const std::complex<double> value : values) {
        if (std::isfinite(std::abs(value)))
            magnitudes.append(std::abs(value));
    }
    const double level = magnitudes.isEmpty() ? 0 : median(magnitudes);
    const double guard = level * std::pow(10, -JumpNullGuardDb / 20);
    const double phaseFloor = level * std::pow(10, -PhaseNullDb / 20);
    const auto guardedDb = [guard](std::complex<double> value) {
        return 10 * std::log10(std::norm(value) + guard * guard);
    };
    Steps steps;
    const int count = values.size() - 1;
    steps.db.resize(count);
    steps.deg.resize(count);
    steps.phaseMeaningful.resize(count);
    for (int i = 0; i < count; ++i) {
        const std::complex<double> a = values.at(i);
        const std::complex<double> b = values.at(i + 1);
        steps.db[i] = guardedDb(b) - guardedDb(a);
        steps.deg[i] = std::arg(b * std::conj(a)) * DegPerRad;
        steps.phaseMeaningful[i] = std::abs(a) > phaseFloor && std::abs(b) > phaseFloor;
    }
    return steps;
}

// The finite steps around step i, itself left out, so that a step does not hide itself; into
// `found`, whose memory is kept from one step to the next.
void neighbours(const QVector<double> &steps, int i, QVector<double> &found)
{
    found.clear();
    const int last = std::min(int(steps.size()) - 1, i + JumpWindow);
    for (int k = std::max(0, i - JumpWindow); k <= last; ++k) {
        if (k != i && std::isfinite(steps.at(k)))
            found.append(steps.at(k));
    }
}

// A step can stand out by `minimum` from the median of its neighbours only if at least half
// of them lie that far from it: most steps end here, without a median.
bool canStandOut(double step, const QVector<double> &others, double minimum, bool wrapped)
{
    int far = 0;
    for (const double other : others) {
        const double distance = wrapped ? wrapDeg(step - other) : step - other;
        far += std::abs(distance) > minimum ? 1 : 0;
    }
    return 2 * far >= others.size();
}

// The typical step of the neighbourhood and the spread about it.
struct Local
{
    double trend = 0;
    double spread = 0;
};

Local localOf(QVector<double> &others, bool wrapped)
{
    Local local;
    local.trend = median(others);
    for (double &other : others)
        other = std::abs(wrapped ? wrapDeg(other - local.trend) : other - local.trend);
    local.spread = MadScale * median(others);
    return local;
}

// The turn per point, with three times its scatter (and at least 30 degrees for it), reaches
// half a turn: a step may have gone either way round.
bool reachesHalfATurn(const Local &phase)
{
    return std::abs(phase.trend) + std::max(3 * phase.spread, 30.0) >= 180;
}

// One step judged: a jump, not one, or a phase that turns too fast to judge.
enum class Judged { Quiet, Jump, Undersampled };

// The neighbourhoods of a step, kept between steps so that judging a long term does not
// allocate at every step. localOf reorders them.
struct Scratch
{
    QVector<double> db;
    QVector<double> deg;
};

Judged judgeStep(const Steps &steps, int i, const JumpRule &rule, Scratch &scratch)
{
    const double db = steps.db.at(i);
    if (!std::isfinite(db))
        return Judged::Quiet;
    QVector<double> &dbAround = scratch.db;
    neighbours(steps.db, i, dbAround);
    if (dbAround.size() < JumpMinimumPoints - 2)
        return Judged::Quiet;
    const bool dbCandidate = canStandOut(db, dbAround, rule.minimumDb, false);
    QVector<double> &degAround = scratch.deg;
    neighbours(steps.deg, i, degAround);
    const bool degCandidate = steps.phaseMeaningful.at(i)
        && canStandOut(steps.deg.at(i), degAround, rule.minimumDeg, true);
    if (!dbCandidate && !degCandidate)
        return Judged::Quiet;
    const Local magnitude = localOf(dbAround, false);
    if (dbCandidate
        && std::abs(db - magnitude.trend) > std::max(rule.minimumDb, rule.factor * magnitude.spread))
        return Judged::Jump;
    // Where the magnitude is noise, its phase is noise too.
    if (!degCandidate || magnitude.spread >= rule.phaseNoiseDb)
        return Judged::Quiet;
    const Local phase = localOf(degAround, true);
    if (reachesHalfATurn(phase))
        return Judged::Undersampled;
    const double turn = std::abs(wrapDeg(steps.deg.at(i) - phase.trend));
    return turn > std::max(rule.minimumDeg, rule.factor * phase.spread) ? Judged::Jump
                                                                        : Judged::Quiet;
}

// The whole term's phase turns so fast, against its magnitude's steadiness, that no step of it
// can be judged: the same test as for one step, over all the steps.
bool turnsTooFast(const Steps &steps, const JumpRule &rule)
{
    QVector<double> db;
    QVector<double> deg;
    for (int i = 0; i < steps.db.size(); ++i) {
        if (std::isfinite(steps.db.at(i)) && steps.phaseMeaningful.at(i)) {
            db.append(steps.db.at(i));
            deg.append(steps.deg.at(i));
        }
    }
    if (db.size() < JumpMinimumPoints - 1 || localOf(db, false).spread >= rule.phaseNoiseDb)
        return false;
    const Local phase = localOf(deg, true);
    return reachesHalfATurn(phase);
}

} // namespace

JumpFinding findJumps(const TermSeries &term, const JumpRule &rule)
{
    JumpFinding finding;
    const QVector<std::complex<double>> &values = term.values;
    if (values.size() < JumpMinimumPoints)
        return finding;
    const Steps steps = stepsOf(values);
    finding.undersampled = turnsTooFast(steps, rule);
    int previous = -2;
    Scratch scratch;
    for (int i = 0; i < steps.db.size(); ++i) {
        const Judged judged = judgeStep(steps, i, rule, scratch);
        if (judged == Judged::Undersampled)
            finding.undersampled = true;
        if (judged != Judged::Jump)
            continue;
        // Two jumps in a row are one point that stands out: a spike, placed on that point.
        if (previous != i - 1)
            finding.points.append(i + 1);
        previous = i;
    }
    return finding;
}

} // namespace TermCheck
