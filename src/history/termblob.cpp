// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/termblob.h"

#include <QtEndian>

#include <cstring>

namespace TermBlob {

namespace {

constexpr int DoubleBytes = 8;

// The doubles from `values` to `out`, each little-endian whatever the machine's order.
void writeDoubles(const double *values, int count, char *out)
{
    for (int i = 0; i < count; ++i) {
        quint64 bits;
        std::memcpy(&bits, values + i, DoubleBytes);
        qToLittleEndian(bits, out + i * DoubleBytes);
    }
}

void readDoubles(const char *in, int count, double *values)
{
    for (int i = 0; i < count; ++i) {
        const quint64 bits = qFromLittleEndian<quint64>(in + i * DoubleBytes);
        std::memcpy(values + i, &bits, DoubleBytes);
    }
}

} // namespace

QByteArray fromDoubles(const QVector<double> &values)
{
    QByteArray blob(values.size() * DoubleBytes, Qt::Uninitialized);
    writeDoubles(values.constData(), values.size(), blob.data());
    return blob;
}

QByteArray fromComplex(const QVector<std::complex<double>> &values)
{
    // std::complex<double> is laid out as two doubles, real part first.
    QByteArray blob(values.size() * 2 * DoubleBytes, Qt::Uninitialized);
    writeDoubles(reinterpret_cast<const double *>(values.constData()), values.size() * 2,
                 blob.data());
    return blob;
}

std::optional<QVector<double>> toDoubles(const QByteArray &blob)
{
    if (blob.size() % DoubleBytes != 0)
        return std::nullopt;
    QVector<double> values(blob.size() / DoubleBytes);
    readDoubles(blob.constData(), values.size(), values.data());
    return values;
}

std::optional<QVector<std::complex<double>>> toComplex(const QByteArray &blob)
{
    if (blob.size() % (2 * DoubleBytes) != 0)
        return std::nullopt;
    QVector<std::complex<double>> values(blob.size() / (2 * DoubleBytes));
    readDoubles(blob.constData(), values.size() * 2, reinterpret_cast<double *>(values.data()));
    return values;
}

} // namespace TermBlob
