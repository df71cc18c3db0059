// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QVector>

#include <complex>
#include <optional>

// Numbers as the store keeps them: IEEE 754 doubles, little-endian, eight bytes each, one
// after the other; a complex value is its real part, then its imaginary part. Exact to the
// bit, the same on every machine, and no larger than the numbers themselves.
namespace TermBlob {

QByteArray fromDoubles(const QVector<double> &values);
QByteArray fromComplex(const QVector<std::complex<double>> &values);

// None when the blob's length is not a whole number of values.
std::optional<QVector<double>> toDoubles(const QByteArray &blob);
std::optional<QVector<std::complex<double>>> toComplex(const QByteArray &blob);

} // namespace TermBlob
