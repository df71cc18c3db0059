// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/health/limitprofile.h"
#include "core/health/termseries.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <complex>

// Terms and profiles written inline by the tests of the calibration check.
namespace HealthFixtures {

// A term whose points lie `stepHz` apart from `startHz` on.
inline TermSeries evenlySpaced(const QString &name, const QVector<std::complex<double>> &values,
                               double startHz, double stepHz)
{
    TermSeries series;
    series.name = name;
    for (int i = 0; i < values.size(); ++i)
        series.frequenciesHz.append(startHz + i * stepHz);
    series.values = values;
    return series;
}

// A test's own profile is valid; were it refused, every result after would mislead.
inline LimitProfile profile(const QByteArray &json)
{
    const ProfileResult result = LimitProfiles::parse(json);
    if (!result.profile)
        qFatal("profile refused: %s", qPrintable(result.error));
    return *result.profile;
}

} // namespace HealthFixtures
