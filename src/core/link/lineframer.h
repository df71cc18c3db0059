// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

// Cuts the bytes received from the instrument into lines at their line feeds, and holds no
// more than a fixed number of bytes of a line that has not ended yet.
class LineFramer
{
public:
    enum class Next {
        Line, // a complete line, with its line feed
        NeedMore, // what is held does not end a line yet
        Overflow, // a line is longer than the limit: the framer has dropped everything it held
    };

    explicit LineFramer(int maxLineBytes);

    // Appends one chunk as it was read. From a zero byte to the end of its chunk nothing is
    // text: the instrument pads some chunks that way.
    void append(const QByteArray &chunk);

    // The next line in order of arrival. Each call costs in proportion to the line it returns,
    // so a chunk of many short lines is framed in linear time.
    Next next(QByteArray *line);

    // Bytes of an unfinished line and of lines not yet taken.
    int heldBytes() const { return int(buffer.size()) - start; }
    int maxLineBytes() const { return lineLimit; }
    void clear();

private:
    QByteArray buffer;
    // Where the first byte not yet taken is, and how far the search for a line feed got.
    int start = 0;
    int scanned = 0;
    int lineLimit;
};
