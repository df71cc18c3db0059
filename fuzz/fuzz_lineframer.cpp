// SPDX-License-Identifier: GPL-3.0-or-later
// The channel's framing: bytes in chunks of any size become the same lines as a plain
// reference reading of the whole text, and no line is ever longer than the limit.

#include "fuzzcheck.h"
#include "core/link/lineframer.h"

#include <QByteArray>
#include <QList>

#include <cstdint>

namespace {
constexpr int Limit = 64;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool quiet = silenceQtMessages();
    Q_UNUSED(quiet)
    if (size < 1)
        return 0;
    // The first byte picks the chunk sizes; the rest is what the instrument sends.
    const int chunkSeed = data[0];
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), int(size - 1));

    QList<QByteArray> chunks;
    for (int at = 0, step = 0; at < bytes.size(); ++step) {
        const int length = 1 + (chunkSeed * (step + 3)) % 37;
        chunks.append(bytes.mid(at, length));
        at += length;
    }

    // The reference: each chunk's text ends at its first zero byte; lines end at line feeds.
    QByteArray text;
    LineFramer framer(Limit);
    QByteArray framed;
    QByteArray line;
    bool overflow = false;
    for (const QByteArray &chunk : chunks) {
        const int zero = chunk.indexOf('\0');
        text += zero < 0 ? chunk : chunk.left(zero);
        framer.append(chunk);
        for (;;) {
            const LineFramer::Next next = framer.next(&line);
            if (next == LineFramer::Next::NeedMore)
                break;
            if (next == LineFramer::Next::Overflow) {
                overflow = true;
                FUZZ_CHECK(framer.heldBytes() == 0);
                break;
            }
            FUZZ_CHECK(line.endsWith('\n'));
            FUZZ_CHECK(line.count('\n') == 1);
            FUZZ_CHECK(line.size() <= Limit + 1);
            FUZZ_CHECK(!line.contains('\0'));
            framed += line;
        }
        if (overflow)
            break;
        FUZZ_CHECK(framer.heldBytes() <= Limit);
    }
    if (overflow) {
        // Everything before the long line came out whole and in order.
        FUZZ_CHECK(text.startsWith(framed));
        const int rest = text.indexOf('\n', framed.size());
        FUZZ_CHECK((rest < 0 ? text.size() : rest) - framed.size() > Limit);
        return 0;
    }
    // Nothing lost, nothing added: the lines and what is held make up the text.
    FUZZ_CHECK(framed.size() + framer.heldBytes() == text.size());
    FUZZ_CHECK(text.startsWith(framed));
    FUZZ_CHECK(!text.mid(framed.size()).contains('\n'));
    return 0;
}
