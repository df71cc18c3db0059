// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/files/numberformat.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace NumberFormat {

namespace {

constexpr int MinimumDigits = 6;
constexpr int MaximumDigits = 17; // enough for every double
constexpr int BufferSize = 32;

bool appendNonFinite(QByteArray &out, double value)
{
    if (std::isnan(value))
        out.append("nan");
    else if (std::isinf(value))
        out.append(value < 0 ? "-inf" : "inf");
    else
        return false;
    return true;
}

// Significant digits of the shortest representation that reads back as `value`.
int shortestDigits(double value)
{
    char buffer[BufferSize];
    const auto result
        = std::to_chars(buffer, buffer + BufferSize, value, std::chars_format::scientific);
    int digits = 0;
    for (const char *c = buffer; c != result.ptr && *c != 'e'; ++c) {
        if (*c >= '0' && *c <= '9')
            ++digits;
    }
    return digits;
}

} // namespace

void appendGeneral(QByteArray &out, double value, int significantDigits)
{
    if (appendNonFinite(out, value))
        return;
    char buffer[BufferSize];
    const auto result = std::to_chars(buffer, buffer + BufferSize, value,
                                      std::chars_format::general, significantDigits);
    out.append(buffer, int(result.ptr - buffer));
}

void appendExact(QByteArray &out, double value)
{
    if (appendNonFinite(out, value))
        return;
    char buffer[BufferSize];
    // The shortest digits give the count; the correctly rounded "%g" of that count almost
    // always reads back, and the check settles the rare case where it does not.
    for (int digits = std::max(MinimumDigits, shortestDigits(value)); digits <= MaximumDigits;
         ++digits) {
        const auto result
            = std::to_chars(buffer, buffer + BufferSize, value, std::chars_format::general, digits);
        double readBack = 0;
        std::from_chars(buffer, result.ptr, readBack);
        if (readBack == value || digits == MaximumDigits) {
            out.append(buffer, int(result.ptr - buffer));
            return;
        }
    }
}

} // namespace NumberFormat
