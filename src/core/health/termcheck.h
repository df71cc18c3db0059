// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/health/limitprofile.h"
#include "core/health/termseries.h"

#include <QString>
#include <QVector>

#include <limits>
#include <optional>

enum class Verdict { Pass, Warn, Fail, Unchecked };

// How close a term comes to its limits: the smallest margin in dB over every applicable limit
// and point, and that point's frequency. Both are NaN when no limit applies.
struct TermVerdict
{
    Verdict verdict = Verdict::Unchecked;
    double worstMarginDb = std::numeric_limits<double>::quiet_NaN();
    double worstFrequencyHz = std::numeric_limits<double>::quiet_NaN();
};

// In the order a term's flags are listed. `Omitted` is a note: a term left out of the
// calibration on purpose (all zero, an isolation term by default), which does not fail it.
enum class Flag {
    NotMeasured,
    Omitted,
    NonFinite,
    AboveZeroDb,
    Jump,
    Undersampled,
    Changed,
    Interpolated,
    NotInReference,
    NoCommonRange
};

// What the jump rule found in a term: the points where a jump lands (the first point after a
// step, or the point of a one-point spike), and whether its phase turned too fast to judge.
struct JumpFinding
{
    QVector<int> points;
    bool undersampled = false;
};

// The change from a reference to a term, point by point, over the frequencies they share or,
// where they share too few, over the reference interpolated onto the term's frequencies.
struct TermComparison
{
    enum Status { Compared, NoCommonRange, Undersampled };
    Status status = NoCommonRange;
    bool interpolated = false;
    QVector<double> frequenciesHz;
    QVector<double> changeDb; // new minus reference, of the magnitude
    QVector<double> changeDeg; // of the phase, wrapped to (-180, 180]
    QVector<double> vector; // |z - z_ref|
};

// The summary of a comparison: the change in dB of largest size (new minus reference) and
// where, the largest phase change and the largest magnitude of the vector difference.
struct TermChange
{
    double maxDb = std::numeric_limits<double>::quiet_NaN();
    double atHz = std::numeric_limits<double>::quiet_NaN();
    double maxDeg = std::numeric_limits<double>::quiet_NaN();
    double maxVector = std::numeric_limits<double>::quiet_NaN();
    int comparedPoints = 0;
    bool interpolated = false;
};

// The checks of one term that need nothing but the term, a profile or a reference.
namespace TermCheck {

// Terms of fewer points are not judged by the jump rule; a step is judged against the steps
// within JumpWindow places on either side of it.
constexpr int JumpMinimumPoints = 6;
constexpr int JumpWindow = 10;
// The magnitude in dB is taken with a floor this far below the term's median magnitude, so
// that a deep null does not make steps of tens of dB out of nothing.
constexpr double JumpNullGuardDb = 20;
// The phase is not judged at a point this far below the term's median magnitude.
constexpr double PhaseNullDb = 10;
// A reference whose phase turns more than this per point, as a median, cannot be unwrapped
// with confidence: a turn of more than half a turn would look like a turn back.
constexpr double UnwrapLimitDeg = 60;
// Two sweeps share their frequencies when this share of the reference's frequencies in the
// common range are frequencies of the reading, within SharedToleranceHz.
constexpr double SharedShare = 0.9;
constexpr double SharedToleranceHz = 1;

QString verdictName(Verdict verdict);
QString flagName(Flag flag);

TermVerdict judge(const TermSeries &term, const LimitProfile &profile);

// True when every value is exactly zero and the profile lets the term be left out (by
// default isolation terms only).
bool isOmitted(const TermSeries &term, const LimitProfile &profile);

// The anomalies that need no limit, in the order of `Flag`; `jumps` is what findJumps found.
QVector<Flag> anomalies(const TermSeries &term, const LimitProfile &profile,
                        const JumpFinding &jumps);

// The jump rule (docs/limit-profiles.md): magnitude steps in dB and phase steps after the
// term's own turn per point, each against the term's point-to-point variation around it.
JumpFinding findJumps(const TermSeries &term, const JumpRule &rule);

// The change from `reference`, whose frequencies ascend, to `term`.
TermComparison comparePoints(const TermSeries &term, const TermSeries &reference);
// Its summary; none when nothing was compared.
std::optional<TermChange> summarise(const TermComparison &comparison);
std::optional<TermChange> compare(const TermSeries &term, const TermSeries &reference);

// The change judged against the `max_change_...` limits that apply to the term: Unchecked
// when none does.
TermVerdict judgeChange(const QString &termName, const TermComparison &comparison,
                        const LimitProfile &profile);

} // namespace TermCheck
