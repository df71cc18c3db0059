// SPDX-License-Identifier: GPL-3.0-or-later
// The CSV file of the error terms: its layout, its numbers and how a failed save ends.

#include "core/terms/termdata.h"
#include "core/files/csvwriter.h"
#include "core/files/numberformat.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

namespace {

// Checks the CSV writer from single numbers up to whole files. The helper here builds a term and
// derives its dB values from the complex ones, and the tests compare the formatted text or the
// bytes read back from a temporary directory with what is expected. initTestCase() runs first and
// sets a German default locale, so the later tests also show that the output doesn't depend on it.
// The failing saves start from a file with known contents and check that it is still there
// afterwards.
TermData term(const QVector<double> &mhz, const QVector<QPointF> &complex)
{
    TermData data;
    data.frequenciesMHz = mhz;
    data.complexValues = complex;
    // One dB value is made for each complex value, whatever the number of frequencies. Lists of
    // different lengths are accepted on purpose here, since failureLeavesTheOldFile() builds its
    // bad term this way.
    for (const QPointF &value : complex)
        data.valuesDb.append(magnitudeDb(value.x(), value.y()));
    return data;
}

// A file that can't be opened gives a marker text instead of an empty array, so a missing file
// can't be mistaken for an empty one in a comparison.
QByteArray readAll(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

class tst_CsvWriter : public QObject
{
    Q_OBJECT

private slots:
    // In this locale 0.3 would be written as 0,3, and the comma would split it into two CSV
    // fields. Qt Test runs no test slot if this one fails.
    void initTestCase()
    {
        // A decimal comma and group separators must not reach the file.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QVERIFY(directory.isValid());
    }

    // Each row gives one value in two forms: the short text that still reads back as the same
    // double, and the text rounded to six significant digits.
    void numbers_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QByteArray>("exact");
        QTest::addColumn<QByteArray>("sixDigits");
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("8.5 GHz in MHz") << 8500.0 << QByteArray("8500") << QByteArray("8500");
        QTest::newRow("300 kHz in MHz") << 0.3 << QByteArray("0.3") << QByteArray("0.3");
        QTest::newRow("small negative")
            << -0.000071 << QByteArray("-7.1e-05") << QByteArray("-7.1e-05");
        QTest::newRow("seven digits kept")
            << 1234567.0 << QByteArray("1234567") << QByteArray("1.23457e+06");
        // 1000.125 is exact in binary, so the cut to six digits is a tie, and it goes to the even
        // digit: 1000.12.
        QTest::newRow("fine frequency")
            << 1000.125 << QByteArray("1000.125") << QByteArray("1000.12");
        // The sum is not the double closest to 0.3, so it takes 17 digits to tell the two apart.
        QTest::newRow("full precision")
            << 0.1 + 0.2 << QByteArray("0.30000000000000004") << QByteArray("0.3");
        QTest::newRow("a third") << 1.0 / 3 << QByteArray("0.3333333333333333")
                                 << QByteArray("0.333333");
        QTest::newRow("large exponent") << 1.5e20 << QByteArray("1.5e+20") << QByteArray("1.5e+20");
        QTest::newRow("minus infinity") << -inf << QByteArray("-inf") << QByteArray("-inf");
        QTest::newRow("infinity") << inf << QByteArray("inf") << QByteArray("inf");
        // The NaN is negated so that a sign bit, if set, must not show up as "-nan".
        QTest::newRow("not a number")
            << -std::numeric_limits<double>::quiet_NaN() << QByteArray("nan") << QByteArray("nan");
        QTest::newRow("zero") << 0.0 << QByteArray("0") << QByteArray("0");
    }

    void numbers()
    {
        QFETCH(double, value);
        QFETCH(QByteArray, exact);
        QFETCH(QByteArray, sixDigits);
        QCOMPARE(NumberFormat::exact(value), exact);
        QCOMPARE(NumberFormat::general(value), sixDigits);
    }

    void exactNumbersReadBack()
    {
        // Values as an instrument sends them: awkward binary fractions of every size.
        double value = 1.0e-12;
        for (int i = 0; i < 2000; ++i) {
            // The negative factor flips the sign at each step while the size grows by 1.73
            // percent, from 1e-12 to several hundred after 2000 steps.
            value *= -1.0173;
            const QByteArray text = NumberFormat::exact(value);
            QCOMPARE(text.toDouble(), value);
            // 24 characters is the longest case: a sign, 17 digits, a point, an "e", the
            // exponent's sign and three exponent digits.
            QVERIFY(text.length() <= 24);
        }
    }

    void twoTermFile()
    {
        const TermData first
            = term({ 1000, 1500, 2000 },
                   { { 0.00512, -0.00561 }, { -0.0087, 0.0081 }, { 0.0123, 0.00045 } });
        const TermData second
            = term({ 1000, 1500, 2000 },
                   { { 0.0031, 0.0022 }, { -0.0049, -0.0105 }, { 7.1e-05, -0.0203 } });
        const QString fileName = directory.filePath(QStringLiteral("two.csv"));
        QList<int> progress;

        // The blocks hold just the addresses of the terms, so both terms must outlive the call.
        // The callback records the index it is given for each block.
        const SaveResult result = CsvWriter::save(
            fileName, { { "Directivity Port 1", &first }, { "Directivity Port 2", &second } },
            [&](int index) { progress.append(index); });

        QVERIFY2(result.ok, qPrintable(result.error));
        // The empty third field is part of the layout, so each point has five fields. A blank line
        // ends each block, the last one included. The dB values are rounded to six digits without
        // trailing zeros, as in -33.85, while the complex parts keep full precision.
        QCOMPARE(readAll(fileName),
                 QByteArray("Directivity Port 1\n"
                            "Frequency (MHz),FDATA (dB),,Real,Imaginary\n"
                            "1000,-42.3893,,0.00512,-0.00561\n"
                            "1500,-38.4986,,-0.0087,0.0081\n"
                            "2000,-38.1961,,0.0123,0.00045\n"
                            "\n"
                            "Directivity Port 2\n"
                            "Frequency (MHz),FDATA (dB),,Real,Imaginary\n"
                            "1000,-48.4013,,0.0031,0.0022\n"
                            "1500,-38.7205,,-0.0049,-0.0105\n"
                            "2000,-33.85,,7.1e-05,-0.0203\n"
                            "\n"));
        QCOMPARE(progress, (QList<int> { 0, 1 }));
    }

    void zeroValueIsMinusInfinity()
    {
        // The logarithm of a zero magnitude is minus infinity, and a magnitude of 1 is 0 dB.
        const TermData data = term({ 1, 2 }, { { 0, 0 }, { 1, 0 } });
        QVERIFY(CsvWriter::formatBlock({ "Forward Isolation", &data })
                    .contains("\n1,-inf,,0,0\n2,0,,1,0\n"));
    }

    void fineSweepKeepsEveryFrequency()
    {
        // 16001 points over 2 MHz: six digits would give only 201 different frequencies.
        TermData data;
        for (int i = 0; i <= 16000; ++i) {
            // Neighbouring points are 2 / 16000 = 0.000125 MHz apart, so a frequency near 1000
            // needs up to six decimals.
            data.frequenciesMHz.append(1000 + 2.0 * i / 16000);
            data.complexValues.append({ 0.01, -0.02 });
            data.valuesDb.append(magnitudeDb(0.01, -0.02));
        }
        const QList<QByteArray> lines
            = CsvWriter::formatBlock({ "Directivity Port 1", &data }).split('\n');
        // Two lines for name and header, then the points, then two empty pieces: the text ends in
        // two line feeds, and split() also returns what follows the last one.
        QCOMPARE(lines.size(), 2 + 16001 + 2);
        for (int i = 0; i <= 16000; ++i)
            QCOMPARE(lines.at(2 + i).split(',').first().toDouble(), data.frequenciesMHz.at(i));
    }

    void twelveTermsOf201Points()
    {
        TermData data;
        for (int i = 0; i < 201; ++i) {
            data.frequenciesMHz.append(100 + i * 42);
            data.complexValues.append({ 0.001 * i, 0.5 });
            data.valuesDb.append(magnitudeDb(0.001 * i, 0.5));
        }
        // All twelve blocks point to the same term and carry the same name. The writer accepts
        // this, although the reader refuses a file with a repeated name.
        QVector<CsvBlock> blocks(12, { "Reverse Isolation", &data });
        const QString fileName = directory.filePath(QStringLiteral("twelve.csv"));
        QVERIFY(CsvWriter::save(fileName, blocks).ok);
        // Each block has a name, a header, 201 points and a blank line, which makes 204 lines, and
        // 12 * 204 = 2448.
        QCOMPARE(readAll(fileName).count('\n'), 2448);
    }

    // An empty list is an error and not an empty file: an existing file keeps its contents, and a
    // new one is not created.
    void noTermsIsNoSave()
    {
        const QString fileName = directory.filePath(QStringLiteral("empty.csv"));
        writeOld(fileName);
        const SaveResult result = CsvWriter::save(fileName, {});
        QVERIFY(!result.ok);
        QVERIFY(!result.error.isEmpty());
        QCOMPARE(readAll(fileName), QByteArray("old contents\n"));
        QVERIFY(!CsvWriter::save(directory.filePath(QStringLiteral("new.csv")), {}).ok);
        QVERIFY(!QFile::exists(directory.filePath(QStringLiteral("new.csv"))));
    }

    void failureLeavesTheOldFile_data()
    {
        QTest::addColumn<QVector<double>>("mhz");
        QTest::addColumn<QVector<QPointF>>("complex");
        QTest::newRow("no points") << QVector<double> {} << QVector<QPointF> {};
        // Two frequencies but one complex value, so term() makes one dB value as well.
        QTest::newRow("fewer values than frequencies")
            << QVector<double> { 1, 2 } << QVector<QPointF> { { 1, 0 } };
    }

    void failureLeavesTheOldFile()
    {
        QFETCH(QVector<double>, mhz);
        QFETCH(QVector<QPointF>, complex);
        const TermData good = term({ 1, 2 }, { { 1, 0 }, { 0.5, 0 } });
        const TermData bad = term(mhz, complex);
        const QString fileName = directory.filePath(QStringLiteral("kept.csv"));
        writeOld(fileName);

        // The bad term comes second, so the save has to fail as a whole even though the first
        // block is good. The error must name the term at fault.
        const SaveResult result = CsvWriter::save(
            fileName, { { "Directivity Port 1", &good }, { "Load Match Port 1", &bad } });

        QVERIFY(!result.ok);
        QVERIFY2(result.error.contains(QLatin1String("Load Match Port 1")),
                 qPrintable(result.error));
        QCOMPARE(readAll(fileName), QByteArray("old contents\n"));
    }

    void unwritablePathFails()
    {
        const TermData good = term({ 1, 2 }, { { 1, 0 }, { 0.5, 0 } });
        // The term is good and the folder does not exist, so the path alone makes the save fail.
        const SaveResult result = CsvWriter::save(
            directory.filePath(QStringLiteral("missing/folder/x.csv")), { { "x", &good } });
        QVERIFY(!result.ok);
        QVERIFY(!result.error.isEmpty());
    }

private:
    // QVERIFY returns from the function it stands in without a value, so this helper has to be
    // void. The file is closed when it goes out of scope, which puts the text on disk before the
    // caller saves over it.
    static void writeOld(const QString &fileName)
    {
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("old contents\n");
    }

    // Shared by all slots, so each test picks its own file names. The directory is removed
    // together with the test object.
    QTemporaryDir directory;
};

// No application object is created, as nothing here needs an event loop or a GUI.
QTEST_APPLESS_MAIN(tst_CsvWriter)
#include "tst_csvwriter.moc"
