// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QVector>

#include <complex>

class TermData;

// One error term as the health checks see it: its display name, the sweep in hertz and the
// complex value at each point.
struct TermSeries
{
    QString name;
    QVector<double> frequenciesHz;
    QVector<std::complex<double>> values;

    static TermSeries fromTermData(const QString &name, const TermData &data);
};

namespace Frequencies {

// Two frequencies that differ only by the rounding of a unit conversion (hertz through
// megahertz and back) are the same point of a sweep.
bool same(double a, double b);

} // namespace Frequencies
