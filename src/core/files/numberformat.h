// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

// Numbers as files hold them: the general format of C's "%g", "." as decimal point and no
// group separators whatever the user's locale; "nan", "inf" and "-inf" for the others.
namespace NumberFormat {

// With a fixed number of significant digits.
void appendGeneral(QByteArray &out, double value, int significantDigits = 6);

// With the fewest significant digits, six or more, that read back as the same double.
void appendExact(QByteArray &out, double value);

inline QByteArray general(double value, int significantDigits = 6)
{
    QByteArray out;
    appendGeneral(out, value, significantDigits);
    return out;
}

inline QByteArray exact(double value)
{
    QByteArray out;
    appendExact(out, value);
    return out;
}

} // namespace NumberFormat
