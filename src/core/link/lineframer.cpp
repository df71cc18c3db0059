// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/link/lineframer.h"

#include <cstring>

LineFramer::LineFramer(int maxLineBytes)
    : lineLimit(maxLineBytes)
{ }

void LineFramer::append(const QByteArray &chunk)
{
    const int zero = chunk.indexOf('\0');
    const int textBytes = zero < 0 ? int(chunk.size()) : zero;
    if (textBytes == 0)
        return;
    // Taken lines are dropped from the front only now and then, not one by one.
    if (start > 0 && start >= buffer.size() / 2) {
        buffer.remove(0, start);
        scanned -= start;
        start = 0;
    }
    buffer.append(chunk.constData(), textBytes);
}

LineFramer::Next LineFramer::next(QByteArray *line)
{
    const int from = qMax(start, scanned);
    // No line may be longer than the limit, so the search never looks further than that.
    const int searchEnd = int(qMin<qint64>(buffer.size(), qint64(start) + lineLimit + 1));
    int lineFeed = -1;
    if (from < searchEnd) {
        const char *found = static_cast<const char *>(
            memchr(buffer.constData() + from, '\n', size_t(searchEnd - from)));
        if (found)
            lineFeed = int(found - buffer.constData());
    }
    if (lineFeed < 0) {
        if (buffer.size() - start > lineLimit) {
            clear();
            return Next::Overflow;
        }
        scanned = buffer.size();
        return Next::NeedMore;
    }
    if (start == 0 && lineFeed + 1 == buffer.size()) {
        // A reply that came as one chunk is handed on without a copy.
        *line = buffer;
        clear();
        return Next::Line;
    }
    *line = buffer.mid(start, lineFeed + 1 - start);
    start = lineFeed + 1;
    scanned = start;
    if (start == buffer.size()) {
        buffer.clear();
        start = 0;
        scanned = 0;
    }
    return Next::Line;
}

void LineFramer::clear()
{
    buffer.clear();
    start = 0;
    scanned = 0;
}
