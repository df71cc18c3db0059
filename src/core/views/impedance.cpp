// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/views/impedance.h"

#include <cmath>
#include <limits>

namespace Impedance {

// Converts between reflection coefficient and impedance, with the open handled apart in both
// directions: an exact 1 becomes infinite ohms and infinite ohms become 1 again.
std::complex<double> fromReflection(std::complex<double> gamma, double referenceOhms)
{
    const std::complex<double> denominator = 1.0 - gamma;
    if (denominator == 0.0)
        return { std::numeric_limits<double>::infinity(), 0 };
    // At 50 ohm a gamma of 0.5 gives 50 * 1.5 / 0.5 = 150 ohm.
    return referenceOhms * (1.0 + gamma) / denominator;
}

std::complex<double> toReflection(std::complex<double> ohms, double referenceOhms)
{
    if (std::isinf(ohms.real()) || std::isinf(ohms.imag()))
        return 1.0;
    return (ohms - referenceOhms) / (ohms + referenceOhms);
}

bool isValidReference(double referenceOhms)
{
    return std::isfinite(referenceOhms) && referenceOhms > 0;
}

} // namespace Impedance
