// SPDX-License-Identifier: GPL-3.0-or-later
// Framing the received bytes into lines.

#include "core/link/lineframer.h"

#include <QTest>

// Feeds byte chunks to a LineFramer and checks which complete lines come out, how many bytes stay
// held and when it reports an overflow. The table-driven tests follow one pattern: after each
// append() they call next() until it stops returning Line, so a chunk with several lines is
// drained before the following one arrives. Both use a limit of 8 bytes, which counts the text
// without its line feed.
class tst_LineFramer : public QObject
{
    Q_OBJECT

private slots:
    void framing_data()
    {
        QTest::addColumn<QByteArrayList>("chunks");
        QTest::addColumn<QByteArrayList>("lines");
        QTest::addColumn<int>("held");

        QTest::newRow("one line") << QByteArrayList { "a,b\n" } << QByteArrayList { "a,b\n" } << 0;
        // An empty line is a line of its own, and the 3 has no line feed yet, so one byte stays
        // held.
        QTest::newRow("several in one chunk")
            << QByteArrayList { "1\n2\n\n3" } << QByteArrayList { "1\n", "2\n", "\n" } << 1;
        QTest::newRow("line across chunks")
            << QByteArrayList { "12", "34", "5\n6" } << QByteArrayList { "12345\n" } << 1;
        // The explicit length keeps the bytes behind the zero. Of this chunk only ab survives, and
        // the e of the next one completes abe.
        QTest::newRow("zero byte ends its chunk's text")
            << QByteArrayList { QByteArray("ab\0c\nd", 6), "e\n" } << QByteArrayList { "abe\n" }
            << 0;
        QTest::newRow("chunk of only a zero byte")
            << QByteArrayList { QByteArray("\0\n", 2), "x\n" } << QByteArrayList { "x\n" } << 0;
        QTest::newRow("exactly the limit")
            << QByteArrayList { "12345678\n" } << QByteArrayList { "12345678\n" } << 0;
    }

    void framing()
    {
        QFETCH(QByteArrayList, chunks);
        QFETCH(QByteArrayList, lines);
        QFETCH(int, held);
        LineFramer framer(8);
        QByteArrayList taken;
        QByteArray line;
        for (const QByteArray &chunk : chunks) {
            framer.append(chunk);
            while (framer.next(&line) == LineFramer::Next::Line)
                taken.append(line);
        }
        QCOMPARE(taken, lines);
        QCOMPARE(framer.heldBytes(), held);
    }

    void overflow_data()
    {
        QTest::addColumn<QByteArrayList>("chunks");
        // 5 + 4 = 9 bytes exceed the limit, so the overflow is reported without waiting for a line
        // feed.
        QTest::newRow("unfinished line over the limit") << QByteArrayList { "12345", "6789" };
        QTest::newRow("finished line over the limit") << QByteArrayList { "123456789\n" };
        // The short line is still handed out first; the overflow comes from the next call.
        QTest::newRow("long line after a short one") << QByteArrayList { "1\n123456789\n" };
    }

    void overflow()
    {
        QFETCH(QByteArrayList, chunks);
        LineFramer framer(8);
        QByteArray line;
        LineFramer::Next next = LineFramer::Next::NeedMore;
        for (const QByteArray &chunk : chunks) {
            framer.append(chunk);
            while ((next = framer.next(&line)) == LineFramer::Next::Line)
                QVERIFY(line.size() <= 9);
        }
        // An overflow also discards what was held.
        QCOMPARE(next, LineFramer::Next::Overflow);
        QCOMPARE(framer.heldBytes(), 0);
    }

    // Many lines in one chunk: the buffer is compacted as it goes, so what it holds never
    // grows beyond what is not yet taken plus one chunk.
    void manyLinesInOneChunk()
    {
        QByteArray chunk;
        for (int i = 0; i < 100000; ++i)
            chunk += QByteArray::number(i % 10) + '\n';
        // The limit applies to a line, not to a chunk: 200000 bytes arrive at once here.
        LineFramer framer(16);
        framer.append(chunk);
        int count = 0;
        QByteArray line;
        while (framer.next(&line) == LineFramer::Next::Line) {
            QCOMPARE(line, QByteArray::number(count % 10) + '\n');
            ++count;
        }
        QCOMPARE(count, 100000);
        QCOMPARE(framer.heldBytes(), 0);
    }
};

QTEST_MAIN(tst_LineFramer)
#include "tst_lineframer.moc"
