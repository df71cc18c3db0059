// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringRef>

#include <cstring>

// Numbers in instrument replies: comma-separated fields in C-locale notation, surrounding
// white space (such as the reply's line feed) ignored. Fields are read in place.
namespace ReplyParsing {

// A reply as text to show or keep: without the line feed (or carriage return and line feed)
// that ends it.
inline QString withoutLineEnd(QString reply)
{
    while (reply.endsWith(QLatin1Char('\n')) || reply.endsWith(QLatin1Char('\r')))
        reply.chop(1);
    return reply;
}

inline bool toNumber(const QStringRef &field, double *value)
{
    bool ok = false;
    *value = field.toDouble(&ok);
    return ok;
}

inline int fieldCount(const QString &reply)
{
    return reply.count(QLatin1Char(',')) + 1;
}

// Hands each field's number to `sink` in order. Returns the index of the first field that is
// not a number, or -1 when every field is one.
template<typename Sink> int forEachNumber(const QString &reply, Sink &&sink)
{
    int start = 0;
    for (int index = 0;; ++index) {
        const int comma = reply.indexOf(QLatin1Char(','), start);
        const int end = comma < 0 ? reply.size() : comma;
        double value = 0;
        if (!toNumber(reply.midRef(start, end - start), &value))
            return index;
        sink(value);
        if (comma < 0)
            return -1;
        start = comma + 1;
    }
}

// The same rules for a field of a reply as received: [begin, end) of its bytes. Read straight
// from the bytes, a reply of megabytes needs no text copy of itself.
bool toNumber(const char *begin, const char *end, double *value);

inline int fieldCount(const QByteArray &reply)
{
    return reply.count(',') + 1;
}

template<typename Sink> int forEachNumber(const QByteArray &reply, Sink &&sink)
{
    const char *start = reply.constData();
    const char *const end = start + reply.size();
    for (int index = 0;; ++index) {
        const auto comma = static_cast<const char *>(std::memchr(start, ',', size_t(end - start)));
        const char *const fieldEnd = comma ? comma : end;
        double value = 0;
        if (!toNumber(start, fieldEnd, &value))
            return index;
        sink(value);
        if (!comma)
            return -1;
        start = comma + 1;
    }
}

} // namespace ReplyParsing
