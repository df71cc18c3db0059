// SPDX-License-Identifier: GPL-3.0-or-later
#include "numbertext.h"

#include <charconv>
#include <cmath>

// Formats with std::to_chars, which ignores the locale. Left to itself it would pick the shorter
// 8.5e+09 for 8500000000, so finite whole values below 1e15 ask for fixed notation.
void appendNumber(QByteArray &out, double value)
{
    // Large enough for the longest shortest-round-trip text of any double.
    char text[64];
    const bool whole
        = std::isfinite(value) && std::fabs(value) < 1e15 && value == std::floor(value);
    const std::to_chars_result result = whole
        ? std::to_chars(text, text + sizeof text, value, std::chars_format::fixed)
        : std::to_chars(text, text + sizeof text, value);
    out.append(text, int(result.ptr - text));
}

QByteArray numberText(double value)
{
    QByteArray text;
    appendNumber(text, value);
    return text;
}
