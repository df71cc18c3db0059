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

enum class Flag { NotMeasured, NonFinite, AboveZeroDb, Jump, NotInReference, NoCommonRange };

// What changed since a reference over the frequencies both cover: the change in dB of largest
// size (new minus reference) and where, and the largest magnitude of the vector difference.
struct TermChange
{
    double maxDb = std::numeric_limits<double>::quiet_NaN();
    double atHz = std::numeric_limits<double>::quiet_NaN();
    double maxVector = std::numeric_limits<double>::quiet_NaN();
};

// The checks of one term that need nothing but the term, a profile or a reference.
namespace TermCheck {

// The jump rule: a step |z[i+1] - z[i]| is a jump when it is more than JumpFactor times the
// median of the other steps within JumpWindow places on either side, and more than
// JumpFloorShare of the larger magnitude of its two points. Terms of fewer than
// JumpMinimumPoints points are not judged.
constexpr double JumpFactor = 10;
constexpr int JumpWindow = 10;
constexpr double JumpFloorShare = 0.01;
constexpr int JumpMinimumPoints = 6;

QString verdictName(Verdict verdict);
QString flagName(Flag flag);

TermVerdict judge(const TermSeries &term, const LimitProfile &profile);

// The anomalies that need no profile, in the order of `Flag`.
QVector<Flag> anomalies(const TermSeries &term);

// The index i of every step from point i to point i + 1 that the jump rule calls a jump.
QVector<int> jumps(const QVector<std::complex<double>> &values);

// The change from `reference`, whose frequencies ascend, to `term`; none when they have no
// frequency in common. Equal sweeps are compared point by point, others through the
// reference interpolated linearly (real and imaginary parts apart) onto the term's points.
std::optional<TermChange> compare(const TermSeries &term, const TermSeries &reference);

} // namespace TermCheck
