// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <complex>

// A reflection coefficient and the impedance it stands for at a reference impedance.
namespace Impedance {

// The ohms a reflection coefficient stands for, Z0 (1 + Gamma) / (1 - Gamma). An open
// (Gamma = 1) gives an infinite resistance with no reactance.
std::complex<double> fromReflection(std::complex<double> gamma, double referenceOhms);
// The reflection coefficient of an impedance, (Z - Z0) / (Z + Z0); an infinite impedance is
// an open.
std::complex<double> toReflection(std::complex<double> ohms, double referenceOhms);

// A reference impedance the Smith chart and the readouts can use: finite and above zero.
bool isValidReference(double referenceOhms);

} // namespace Impedance
