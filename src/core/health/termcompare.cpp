// SPDX-License-Identifier: GPL-3.0-or-later
// The change since a reference, on common ground: at the frequencies both sweeps share, or
// through the reference interpolated in magnitude (dB) and unwrapped phase. Real and imaginary
// parts are never interpolated: between points whose phase turns fast their straight line
// cuts the corner, and a sweep of twice the points would show changes of tens of dB.

#include "core/health/termcheck.h"

#include <algorithm>
#include <cmath>

namespace TermCheck {

namespace {

constexpr double DegPerRad = 57.29577951308232;

// Takes away the nearest whole number of turns, so 350 becomes -10 and -200 becomes 160.
double wrapDeg(double deg)
{
    return deg - 360 * std::round(deg / 360);
}

// The list is taken by value because nth_element reorders it, and the callers still need their
// order. An even count gives the upper of the two middle values: 1, 2, 3, 4 gives 3.
double medianOf(QVector<double> values)
{
    if (values.isEmpty())
        return 0;
    const auto middle = values.begin() + values.size() / 2;
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// Adds one entry to each of the four lists, so that one index means the same point in all of them.
// Code that reads a comparison relies on their equal length.
void append(TermComparison *comparison, double frequencyHz, std::complex<double> now,
            std::complex<double> before)
{
    comparison->frequenciesHz.append(frequencyHz);
    // A zero in both values gives NaN, which summarise() skips; a zero in only one gives an
    // infinite change.
    comparison->changeDb.append(20 * std::log10(std::abs(now) / std::abs(before)));
    // Multiplying by the conjugate subtracts the phases before the angle is taken, so 10 degrees
    // against 350 gives 20 and not -340.
    comparison->changeDeg.append(wrapDeg(std::arg(now * std::conj(before)) * DegPerRad));
    comparison->vector.append(std::abs(now - before));
}

// The index of the reading's frequency within SharedToleranceHz of `frequencyHz`, or -1.
int sharedIndex(const QVector<double> &frequencies, double frequencyHz)
{
    // The binary search needs ascending frequencies. It finds the first one not below the
    // tolerance window, so only the upper side is left to test, and the lowest frequency in the
    // window is taken.
    const auto upper = std::lower_bound(frequencies.cbegin(), frequencies.cend(),
                                        frequencyHz - SharedToleranceHz);
    if (upper == frequencies.cend() || std::abs(*upper - frequencyHz) > SharedToleranceHz)
        return -1;
    return int(upper - frequencies.cbegin());
}

bool inside(double frequencyHz, double low, double high)
{
    return frequencyHz >= low - SharedToleranceHz && frequencyHz <= high + SharedToleranceHz;
}

// The comparison at shared frequencies, when enough of the reference's are shared.
bool compareShared(const TermSeries &term, const TermSeries &reference, double low, double high,
                   TermComparison *comparison)
{
    int inRange = 0;
    QVector<std::pair<int, int>> pairs;
    for (int j = 0; j < reference.frequenciesHz.size(); ++j) {
        const double frequencyHz = reference.frequenciesHz.at(j);
        if (!inside(frequencyHz, low, high))
            continue;
        ++inRange;
        const int i = sharedIndex(term.frequenciesHz, frequencyHz);
        if (i >= 0)
            pairs.append({ i, j });
    }
    // Of 101 reference points in range, 91 must be shared. The test for no pairs is needed for a
    // range without reference points, where 0 < 0 would let an empty comparison through. Nothing
    // has been appended yet, so the interpolated way starts from empty lists.
    if (pairs.isEmpty() || pairs.size() < SharedShare * inRange)
        return false;
    for (const auto &[i, j] : pairs)
        append(comparison, term.frequenciesHz.at(i), term.values.at(i), reference.values.at(j));
    return true;
}

// The reference's phase, unwrapped about its own turn per point (its delay): each step is
// taken as the turn plus the step's difference from it, wrapped. Empty when the turn is too
// fast to tell a turn forward from a turn back.
QVector<double> unwrappedPhase(const QVector<std::complex<double>> &values)
{
    QVector<double> steps;
    for (int k = 0; k + 1 < values.size(); ++k)
        steps.append(std::arg(values.at(k + 1) * std::conj(values.at(k))) * DegPerRad);
    QVector<double> sizes;
    for (const double step : steps)
        sizes.append(std::abs(step));
    // The sizes are judged, not the signed steps: steps swinging between +100 and -100 degrees
    // could otherwise hide behind a small median.
    if (medianOf(sizes) > UnwrapLimitDeg)
        return {};
    const double turn = medianOf(steps);
    // value(0) gives zero for an empty list, so the result has at least one entry here and an
    // empty result can only mean a turn too fast.
    QVector<double> phase { std::arg(values.value(0)) * DegPerRad };
    // With a turn of -50 degrees, a step measured as +170 differs by 220, which wraps to -140, so
    // the phase moves by -190: the same angle, reached in the direction of the turn.
    for (const double step : steps)
        phase.append(phase.last() + turn + wrapDeg(step - turn));
    return phase;
}

bool compareInterpolated(const TermSeries &term, const TermSeries &reference, double low,
                         double high, TermComparison *comparison)
{
    const QVector<double> phase = unwrappedPhase(reference.values);
    if (phase.isEmpty())
        return false;
    const QVector<double> &f = reference.frequenciesHz;
    for (int i = 0; i < term.frequenciesHz.size(); ++i) {
        const double frequencyHz = term.frequenciesHz.at(i);
        if (!inside(frequencyHz, low, high))
            continue;
        // Picks the reference points j - 1 and j around the frequency. The clamp keeps both
        // indexes valid at the ends, which takes at least two reference points; comparePoints()
        // checks that first.
        const int j = std::clamp(int(std::upper_bound(f.cbegin(), f.cend(), frequencyHz)
                                     - f.cbegin()),
                                 1, int(f.size()) - 1);
        // A point that lies outside the reference by no more than the tolerance takes the end
        // value instead of an extrapolated one.
        const double t = std::clamp((frequencyHz - f.at(j - 1)) / (f.at(j) - f.at(j - 1)), 0.0,
                                    1.0);
        // A straight line between logarithms is a straight line in dB: halfway between magnitudes
        // 1 and 0.01 lies 0.1, which is -20 dB between 0 and -40.
        const double a = std::log(std::abs(reference.values.at(j - 1)));
        const double b = std::log(std::abs(reference.values.at(j)));
        const double angle = (phase.at(j - 1) + t * (phase.at(j) - phase.at(j - 1))) / DegPerRad;
        append(comparison, frequencyHz, term.values.at(i), std::polar(std::exp(a + t * (b - a)),
                                                                      angle));
    }
    comparison->interpolated = true;
    return true;
}

} // namespace

TermComparison comparePoints(const TermSeries &term, const TermSeries &reference)
{
    TermComparison comparison;
    const QVector<double> &now = term.frequenciesHz;
    const QVector<double> &before = reference.frequenciesHz;
    if (now.isEmpty() || before.isEmpty() || term.values.size() != now.size()
        || reference.values.size() != before.size())
        return comparison;
    // The range comes from the first and last entries, so both sweeps must ascend.
    const double low = std::max(now.first(), before.first());
    const double high = std::min(now.last(), before.last());
    if (low > high + SharedToleranceHz)
        return comparison;
    // The helpers fill the lists but leave the status alone, so it is set here and taken back
    // below if neither way works.
    comparison.status = TermComparison::Compared;
    if (compareShared(term, reference, low, high, &comparison))
        return comparison;
    if (before.size() < 2 || !compareInterpolated(term, reference, low, high, &comparison)) {
        comparison.frequenciesHz.clear();
        comparison.status = TermComparison::Undersampled;
    }
    // The ranges can overlap with no point of the term inside: a term at 1 and 5 GHz against a
    // reference from 2 to 3 GHz.
    if (comparison.status == TermComparison::Compared && comparison.frequenciesHz.isEmpty())
        comparison.status = TermComparison::NoCommonRange;
    return comparison;
}

std::optional<TermChange> summarise(const TermComparison &comparison)
{
    if (comparison.status != TermComparison::Compared)
        return std::nullopt;
    TermChange change;
    change.interpolated = comparison.interpolated;
    change.comparedPoints = comparison.frequenciesHz.size();
    for (int i = 0; i < comparison.frequenciesHz.size(); ++i) {
        const double db = comparison.changeDb.at(i);
        const double frequencyHz = comparison.frequenciesHz.at(i);
        // Compares sizes but keeps the sign, so -3 dB wins over +2 dB. Equal sizes go to the lower
        // frequency, and NaN never replaces a number.
        if (!std::isnan(db)
            && (std::isnan(change.maxDb) || std::abs(db) > std::abs(change.maxDb)
                || (std::abs(db) == std::abs(change.maxDb) && frequencyHz < change.atHz))) {
            change.maxDb = db;
            change.atHz = frequencyHz;
        }
        const double deg = comparison.changeDeg.at(i);
        if (!std::isnan(deg) && (std::isnan(change.maxDeg) || std::abs(deg) > std::abs(change.maxDeg)))
            change.maxDeg = deg;
        const double vector = comparison.vector.at(i);
        if (!std::isnan(vector) && (std::isnan(change.maxVector) || vector > change.maxVector))
            change.maxVector = vector;
    }
    return change;
}

std::optional<TermChange> compare(const TermSeries &term, const TermSeries &reference)
{
    return summarise(comparePoints(term, reference));
}

} // namespace TermCheck
