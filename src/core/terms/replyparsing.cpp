// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/terms/replyparsing.h"

#include <charconv>

namespace ReplyParsing {

namespace {

bool isBlank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

bool toNumber(const char *begin, const char *end, double *value)
{
    while (begin < end && isBlank(*begin))
        ++begin;
    while (end > begin && isBlank(end[-1]))
        --end;
    // The fast conversion takes plain decimal numbers only (it knows no leading plus); for
    // anything else, and whatever it does not take whole, Qt's own conversion decides, so
    // both ways accept exactly what the text conversion accepts.
    const char *number = begin < end && *begin == '+' ? begin + 1 : begin;
    if (number < end
        && (isDigit(*number) || *number == '.' || (*number == '-' && number == begin))) {
        const auto result = std::from_chars(number, end, *value);
        if (result.ec == std::errc() && result.ptr == end)
            return true;
    }
    bool ok = false;
    *value = QByteArray::fromRawData(begin, int(end - begin)).toDouble(&ok);
    return ok;
}

} // namespace ReplyParsing
