// SPDX-License-Identifier: GPL-3.0-or-later
// Touchstone files of the error terms: names, header, exact numbers, and a folder that is
// never left half-written.

#include "core/files/touchstonewriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Builds one term as if it had been read and parsed. The same input fills the Hz and MHz lists, so
// 1e8 is also stored as 100. The number of frequencies is not checked against the number of
// values, so callers may pass empty or uneven lists.
TermReading term(int catalogueIndex, const QString &name, const QVector<double> &hertz,
                 const QVector<QPointF> &values)
{
    TermReading reading;
    reading.catalogueIndex = catalogueIndex;
    reading.name = name;
    reading.parsed = true;
    for (double f : hertz) {
        reading.data.frequenciesHz.append(f);
        reading.data.frequenciesMHz.append(f / 1e6);
    }
    reading.data.complexValues = values;
    return reading;
}

// Two good terms with catalogue indexes 0 and 10. The gap between them shows whether file numbers
// come from the index or from the position in the list. Values such as 1.0 / 3 and -2e-300 would
// lose digits or turn into zero if written with a fixed number of decimals.
ErrorTermReading twoTerms()
{
    ErrorTermReading reading;
    reading.calibrationState = QStringLiteral("F2 1-2");
    // A UTC time keeps the expected "Read:" line the same in any time zone of the machine running
    // the test.
    reading.takenAt = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC);
    reading.terms = { term(0, "Directivity Port 1", { 1e8, 1.234567890123e9 },
                           { { 0.1, -0.2 }, { 1.0 / 3, -2e-300 } }),
                      term(10, "Forward Isolation", { 1e8, 1.234567890123e9 },
                           { { 0, 0 }, { -1e-5, 5e-6 } }) };
    return reading;
}

const InstrumentIdentity Identity { "Quorvin", "Z427", "21045123", "21.1.1" };

} // namespace

// Each test builds its own reading and its own temporary folder, so the tests share nothing but
// the constant identity and can run in any order.
class tst_TouchstoneWriter : public QObject
{
    Q_OBJECT

private slots:
    // The prefix is the index plus one, padded to two digits: 0 gives "01", 9 gives "10". Without
    // the padding, "10" would sort before "2" in a folder listing.
    void fileNameSortsInCatalogueOrder_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");
        QTest::newRow("first") << 0 << "Directivity Port 1"
                               << "01-directivity-port-1.s1p";
        QTest::newRow("tenth") << 9 << "Reverse Transmission Tracking"
                               << "10-reverse-transmission-tracking.s1p";
        QTest::newRow("last") << 11 << "Reverse Isolation"
                              << "12-reverse-isolation.s1p";
    }

    void fileNameSortsInCatalogueOrder()
    {
        QFETCH(int, index);
        QFETCH(QString, name);
        QFETCH(QString, file);
        QCOMPARE(TouchstoneWriter::fileName(term(index, name, {}, {})), file);
    }

    // Compares every byte, so the header order and line ends count too. Numbers appear in the
    // shortest form that reads back to the same double: 1.0 / 3 takes sixteen digits, while 1e8
    // needs only "1e+08".
    void formatsHeaderAndExactNumbers()
    {
        const ErrorTermReading reading = twoTerms();
        const QByteArray text = TouchstoneWriter::format(reading.terms.first(), reading, Identity);
        QCOMPARE(text,
                 QByteArray("! Directivity Port 1\n"
                            "! Maker: Quorvin\n"
                            "! Model: Z427\n"
                            "! Serial number: 21045123\n"
                            "! Software: 21.1.1\n"
                            "! Calibration: F2 1-2\n"
                            "! Read: 2026-03-04T05:06:07Z\n"
                            "# Hz S RI R 50\n"
                            "1e+08 0.1 -0.2\n"
                            "1234567890.123 0.3333333333333333 -2e-300\n"));
    }

    // The line break inside the state must become a blank. Otherwise "1 0 0" would stand on a line
    // without "!" and be read as a data row at 1 Hz.
    void textFromTheInstrumentCannotStartADataLine()
    {
        ErrorTermReading reading = twoTerms();
        reading.calibrationState = QStringLiteral("F2\n1 0 0");
        const QByteArray text = TouchstoneWriter::format(reading.terms.first(), reading, Identity);
        QVERIFY(text.contains("! Calibration: F2 1 0 0\n"));
    }

    // The first term keeps two frequencies but only one value. Saving then fails as a whole: the
    // second term is sound, yet no file of it may appear either.
    void termWithoutFittingDataGivesNothing()
    {
        ErrorTermReading reading = twoTerms();
        reading.terms.first().data.complexValues.removeLast();
        QCOMPARE(TouchstoneWriter::format(reading.terms.first(), reading, Identity), QByteArray());
        QTemporaryDir folder;
        const SaveResult result = TouchstoneWriter::save(folder.filePath("ts"), reading, Identity);
        QVERIFY(!result.ok);
        QVERIFY(result.error.contains("Directivity Port 1"));
        QCOMPARE(QDir(folder.filePath("ts")).entryList(QDir::Files), QStringList());
    }

    // Neither "new" nor "ts" exists beforehand, so saving has to create the whole path. The list
    // of written files follows the order of the terms, so its last entry opens the isolation file.
    void savesOneFilePerTerm()
    {
        QTemporaryDir folder;
        QStringList written;
        const SaveResult result
            = TouchstoneWriter::save(folder.filePath("new/ts"), twoTerms(), Identity, &written);
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(QDir(folder.filePath("new/ts")).entryList(QDir::Files, QDir::Name),
                 QStringList({ "01-directivity-port-1.s1p", "11-forward-isolation.s1p" }));
        QCOMPARE(written.size(), 2);
        QFile file(written.last());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().endsWith("1234567890.123 -1e-05 5e-06\n"));
    }

    // A folder that cannot be made is told apart from a file that cannot be written.
    void folderThatCannotBeMade()
    {
        QTemporaryDir folder;
        // A plain file takes the name that the path needs for a folder, so creating "taken/ts"
        // below it must fail.
        QFile blocker(folder.filePath("taken"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const SaveResult result
            = TouchstoneWriter::save(folder.filePath("taken/ts"), twoTerms(), Identity);
        QVERIFY(!result.ok);
        QVERIFY(result.notCreated);
    }

    // The missing terms must be noticed before the folder is made, or a failed save would leave an
    // empty folder behind.
    void nothingToSaveWithoutTerms()
    {
        QTemporaryDir folder;
        ErrorTermReading empty;
        QVERIFY(!TouchstoneWriter::save(folder.filePath("ts"), empty, Identity).ok);
        QVERIFY(!QFileInfo::exists(folder.filePath("ts")));
    }
};

QTEST_GUILESS_MAIN(tst_TouchstoneWriter)
#include "tst_touchstonewriter.moc"
