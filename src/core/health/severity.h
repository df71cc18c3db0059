// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/health/healthreport.h"

#include <QString>
#include <QVector>

// How bad a term is, all things considered: the one word and colour a term shows on its chart,
// in the check table, on the PDF summary and on the command line.
enum class Severity { Pass, Warn, Fail, Omitted, NotChecked };

// A limit a chart draws as a horizontal line over the part of its sweep the limit covers.
struct LimitLine
{
    double fromHz = 0;
    double toHz = 0;
    double db = 0;
};

namespace HealthPolicy {

// Fail: beyond a limit of level or change, not measured, or not finite. Warn: within the
// warning margin, or a jump, a value above 0 dB where none can be, a phase too fast to
// judge, or a reference without common range. Omitted: left out on purpose. NotChecked: no
// limit applies. Pass otherwise (a term not in the reference passes on its other merits).
Severity severity(const TermReport &term);

// "pass", "warn", "fail", "omitted", "not checked".
QString word(Severity severity);

// The severity's word in capitals, then the flags that say why: "FAIL · not-measured".
QString badgeText(const TermReport &term);

// The lines of every level limit of `profile` that applies to `termName` over the part of
// [lowHz, highHz] it covers, upper bound before lower for each limit.
QVector<LimitLine> limitLines(const LimitProfile &profile, const QString &termName, double lowHz,
                              double highHz);

} // namespace HealthPolicy
