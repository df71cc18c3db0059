// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/views/phase.h"

#include <cmath>
#include <limits>

namespace Phase {

namespace {
// Takes the angle of complex values and joins the angles into a continuous curve:
// unwrappedDegrees() gets each wrapped angle from degrees() and adds up the differences that
// wrappedStep() returns, passing over NaN.
constexpr double DegreesPerRadian = 180 / M_PI;
}

double degrees(std::complex<double> value)
{
    if (!std::isfinite(value.real()) || !std::isfinite(value.imag()))
        return std::numeric_limits<double>::quiet_NaN();
    const double phase = std::arg(value) * DegreesPerRadian;
    // atan2 gives -180 for a negative real value with a negative zero imaginary part.
    return phase <= -180 ? phase + 360 : phase;
}

double wrappedStep(double fromDegrees, double toDegrees)
{
    // From 170 to -170 the raw difference is -340, which remainder() brings to 20. A half turn can
    // come out as -180 and is then moved to 180.
    double step = std::remainder(toDegrees - fromDegrees, 360.0);
    if (step <= -180)
        step += 360;
    return step;
}

QVector<double> unwrappedDegrees(const QVector<std::complex<double>> &values)
{
    QVector<double> unwrapped(values.size(), std::numeric_limits<double>::quiet_NaN());
    double lastWrapped = std::numeric_limits<double>::quiet_NaN();
    double lastUnwrapped = 0;
    for (int i = 0; i < values.size(); ++i) {
        const double wrapped = degrees(values.at(i));
        if (std::isnan(wrapped))
            continue;
        // NaN in lastWrapped means that no phase has been met yet. Wrapped phases of 170, -170 and
        // -150 become 170, 190 and 210.
        lastUnwrapped = std::isnan(lastWrapped) ? wrapped
                                                : lastUnwrapped + wrappedStep(lastWrapped, wrapped);
        lastWrapped = wrapped;
        unwrapped[i] = lastUnwrapped;
    }
    return unwrapped;
}

} // namespace Phase
