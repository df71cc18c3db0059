// SPDX-License-Identifier: GPL-3.0-or-later
#include "faults.h"

namespace Faults {

QByteArray withBadField(const QByteArray &reply)
{
    const bool lineFeed = reply.endsWith('\n');
    QList<QByteArray> fields = reply.left(reply.size() - (lineFeed ? 1 : 0)).split(',');
    if (fields.size() < 2)
        return reply;
    fields[fields.size() / 2] = QByteArrayLiteral("ERR");
    QByteArray spoilt = fields.join(',');
    if (lineFeed)
        spoilt.append('\n');
    return spoilt;
}

QList<QByteArray> chunks(const QByteArray &reply, const SimConfig &config)
{
    QList<QByteArray> pieces;
    if (config.chunkBytes > 0) {
        for (int at = 0; at < reply.size(); at += config.chunkBytes)
            pieces.append(reply.mid(at, config.chunkBytes));
    } else {
        pieces.append(reply);
    }

    if (config.nul) {
        // The client drops a piece's bytes from its first zero byte on, so the zero byte only
        // hides the junk if the rest of the reply travels in a piece of its own.
        if (pieces.size() == 1) {
            const int half = reply.size() / 2;
            pieces = { reply.left(half), reply.mid(half) };
        }
        pieces.first().append(QByteArray("\0#junk", 6));
    }
    return pieces;
}

} // namespace Faults
