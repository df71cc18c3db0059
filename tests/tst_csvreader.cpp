// SPDX-License-Identifier: GPL-3.0-or-later
// Reading back the error-terms CSV file: every double as it was written, and a clear refusal
// of anything else.

#include "core/files/csvreader.h"
#include "core/files/csvwriter.h"

#include <QTest>

#include <cmath>
#include <limits>

// Checks the CSV reader in two directions: text made by the writer must come back with the same
// names, frequencies and complex values, and malformed text must give an error and no terms. Qt
// Test runs refuses() once for each row that refuses_data() adds. The other slots stand alone and
// share no state. Most work on text in memory; the last goes through the call that takes a file
// name.
class tst_CsvReader : public QObject
{
    Q_OBJECT

private slots:
    void readsBackWhatTheWriterWrote()
    {
        // Awkward doubles: many digits, tiny and huge, negative zero, and the non-finite ones.
        TermData first;
        first.frequenciesMHz = { 0.3, 123.456789 * 1.000000001, 1000.125, 8500 };
        // The third value pairs the smallest positive double with the largest finite one, so both
        // ends of the exponent range pass through the text.
        first.complexValues = { { 0.1 + 0.2, -7.1e-05 },
                                { 1.0 / 3, -0.0 },
                                { 4.9406564584124654e-324, 1.7976931348623157e308 },
                                { std::numeric_limits<double>::quiet_NaN(),
                                  -std::numeric_limits<double>::infinity() } };
        for (const QPointF &value : first.complexValues)
            first.valuesDb.append(magnitudeDb(value.x(), value.y()));
        // The second term differs just in its first value, whose zero magnitude gives minus
        // infinity in the dB column.
        TermData second = first;
        second.complexValues.first() = { 0, 0 };
        second.valuesDb.first() = magnitudeDb(0, 0);

        const QByteArray text
            = CsvWriter::formatBlock({ QStringLiteral("Directivity Port 1"), &first })
            + CsvWriter::formatBlock({ QStringLiteral("Forward Isolation"), &second });
        const CsvReadResult read = CsvReader::parse(text);
        QVERIFY2(read.ok, qPrintable(read.error));
        // The count is checked before the at() calls below, because a failed QCOMPARE leaves the
        // slot and so keeps the indexes in range.
        QCOMPARE(read.terms.size(), 2);
        QCOMPARE(read.terms.at(0).name, QStringLiteral("Directivity Port 1"));
        QCOMPARE(read.terms.at(1).name, QStringLiteral("Forward Isolation"));
        for (int t = 0; t < 2; ++t) {
            const TermData &written = t == 0 ? first : second;
            const TermData &back = read.terms.at(t).data;
            QCOMPARE(back.frequenciesMHz, written.frequenciesMHz);
            QCOMPARE(back.complexValues.size(), written.complexValues.size());
            for (int i = 0; i < written.complexValues.size(); ++i) {
                // QPointF's own == is approximate, hence the comparison of raw bytes.
                // fromRawData() copies nothing, so both points must live until the comparison is
                // done.
                const QPointF a = written.complexValues.at(i);
                const QPointF b = back.complexValues.at(i);
                // Bit for bit, so that NaN and the sign of zero count too.
                QCOMPARE(QByteArray::fromRawData(reinterpret_cast<const char *>(&b), sizeof b),
                         QByteArray::fromRawData(reinterpret_cast<const char *>(&a), sizeof a));
            }
            // The writer puts dB values out with about six digits, so the count is compared here
            // and not the values.
            QCOMPARE(back.valuesDb.size(), written.valuesDb.size());
        }
    }

    void acceptsWindowsLineEnds()
    {
        // The dB fields agree with the complex ones: 1e-05 is -100 dB and 2e-05 is about -94 dB.
        // The block ends with an empty CRLF line, which must count as blank despite its carriage
        // return.
        const CsvReadResult read
            = CsvReader::parse("Forward Isolation\r\nFrequency (MHz),FDATA (dB),,Real,Imaginary\r\n"
                               "100,-100,,1e-05,0\r\n200,-94,,2e-05,0\r\n\r\n");
        QVERIFY2(read.ok, qPrintable(read.error));
        QCOMPARE(read.terms.first().data.frequenciesMHz, (QVector<double> { 100, 200 }));
        QCOMPARE(read.terms.first().data.complexValues.last(), QPointF(2e-05, 0));
    }

    void refuses_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("message");
        const QByteArray header = "Frequency (MHz),FDATA (dB),,Real,Imaginary\n";
        // The text is spelled as a QByteArray because Qt Test stores a bare literal as a QString,
        // which would not match the column's type.
        QTest::newRow("empty") << QByteArray() << "the file holds no error terms";
        QTest::newRow("another CSV file")
            << QByteArray("freq,s11re,s11im\n1,2,3\n") << "line 2: the header line";
        QTest::newRow("field not a number")
            << "Forward Isolation\n" + header + "100,-100,,1e-05,0\n200,-94,,x,0\n\n"
            << "line 4: a point is five fields";
        QTest::newRow("missing field") << "Forward Isolation\n" + header + "100,-100,,1e-05\n\n"
                                       << "line 3: a point";
        // A value written as 0,5 splits in two, which makes six fields instead of five.
        QTest::newRow("decimal comma") << "Forward Isolation\n" + header + "100,-100,,1e-05,0,5\n\n"
                                       << "line 3: a point";
        QTest::newRow("descending frequencies")
            << "Forward Isolation\n" + header + "200,-100,,1e-05,0\n100,-94,,2e-05,0\n\n"
            << "line 4: the frequencies of \"Forward Isolation\" do not ascend";
        QTest::newRow("a term twice")
            << "Forward Isolation\n" + header + "100,-100,,1e-05,0\n\nForward Isolation\n" + header
                + "100,-100,,1e-05,0\n\n"
            << "line 5: the term \"Forward Isolation\" appears a second time";
        QTest::newRow("a term without points") << "Forward Isolation\n" + header + "\n"
                                               << "the term \"Forward Isolation\" has no points";
    }

    void refuses()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, message);
        const CsvReadResult read = CsvReader::parse(text);
        QVERIFY(!read.ok);
        // No partial result is handed out: the row with a repeated term has a complete first
        // block, and even that must not be returned.
        QVERIFY(read.terms.isEmpty());
        QVERIFY2(read.error.contains(message), qPrintable(read.error));
    }

    void fileMessagesNameTheFile()
    {
        const CsvReadResult read = CsvReader::read(QStringLiteral("no-such-reference.csv"));
        QVERIFY(!read.ok);
        QVERIFY2(read.error.startsWith(QLatin1String("no-such-reference.csv: ")),
                 qPrintable(read.error));
    }
};

// No GUI is needed, so this main creates just a QCoreApplication. The moc include has to follow
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(tst_CsvReader)
#include "tst_csvreader.moc"
