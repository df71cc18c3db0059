// SPDX-License-Identifier: GPL-3.0-or-later
// The check as a command runs it: what refuses it before the instrument is asked, where the
// table and the JSON go, and the exit codes.

#include "cli/checkcommand.h"
#include "healthfixtures.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Eight equal values make each term flat over the sweep, and the JSON test expects 8 as the number
// of points.
TermSeries term(const QString &name, std::complex<double> value)
{
    return HealthFixtures::evenlySpaced(name, QVector<std::complex<double>>(8, value), 1e9, 1e8);
}

// With an omitted isolation, which passes; a failing reading has a load match not measured.
CheckCommand::Reading reading(bool failing)
{
    // Both replies keep the line end they would arrive with, and the outputs must show them
    // without it. A magnitude of 0.01 is -40 dB and 0.1 is -20 dB. Zero values mean different
    // things by term: for the isolation an omitted measurement, for the load match a failure.
    return { QStringLiteral("Quorvin,Z427,21045123,21.1.1\n"),
             QStringLiteral("1,F2 1-2\n"),
             { term(QStringLiteral("Directivity Port 1"), { 0.01, 0 }),
               term(QStringLiteral("Load Match Port 1"),
                    failing ? std::complex<double>(0, 0) : std::complex<double>(0.1, 0)),
               term(QStringLiteral("Forward Isolation"), { 0, 0 }) } };
}

} // namespace

// Calls prepare() and finish() directly, with strings in place of the output streams and a reading
// made up here, so no instrument or process is involved. prepare() settles the profile and
// reference, and its result goes into finish(), which writes the table and the JSON and returns
// the exit code.
class tst_CheckCommand : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(directory.isValid()); }

    void prepare_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("error");
        // The data function writes the files itself, because the expected messages contain their
        // full paths. Qt Test runs initTestCase() before it, so the folder has been checked by
        // then.
        const QString badProfile = write("bad.json", R"({"limits": [{"term": "x", "max_db": 0}]})");
        const QString badReference = write("bad.csv", "Directivity Port 1\n1,2\n");
        // An empty error column stands for options that are accepted.
        QTest::newRow("nothing: the shipped profile") << QString() << QString() << QString();
        QTest::newRow("no limits, said so") << "none" << QString() << QString();
        QTest::newRow("shipped profile") << "default" << QString() << QString();
        QTest::newRow("refused profile")
            << badProfile << QString()
            << "the limit profile was refused: " + badProfile + ": limits[0] (\"x\")";
        QTest::newRow("missing profile")
            << directory.filePath("none.json") << QString() << "the limit profile was refused";
        QTest::newRow("refused reference")
            << QString() << badReference
            << "the reference was refused: " + badReference + ": line 2: the header line";
    }

    void prepare()
    {
        QFETCH(QString, profile);
        QFETCH(QString, reference);
        QFETCH(QString, error);
        const CheckCommand::Prepared prepared = CheckCommand::prepare({ profile, reference, {} });
        QCOMPARE(prepared.ok, error.isEmpty());
        // Rows give only the beginning of the message, which leaves the details after it free to
        // change.
        QVERIFY2(prepared.error.startsWith(error), qPrintable(prepared.error));
        // Only "none" leaves the profile unset. An empty name still yields one, the shipped
        // profile.
        if (prepared.ok)
            QCOMPARE(prepared.setup.profile.has_value(), profile != QLatin1String("none"));
    }

    void outputsAndExitCodes_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("failing");
        QTest::addColumn<int>("code");
        QTest::newRow("table only") << QString() << QString() << false << 0;
        QTest::newRow("a placeholder term fails the run") << QString() << QString() << true << 1;
        QTest::newRow("JSON on standard output") << QString() << "-" << false << 0;
        QTest::newRow("JSON file") << QString() << directory.filePath("report.json") << true << 1;
        // The reading contains a term that would fail, but without limits nothing is judged, so
        // the code is 3 and not 1.
        QTest::newRow("no limits: not checked, over a failing term")
            << "none" << directory.filePath("unchecked.json") << true << 3;
        // The write failure outranks the result: 73 is returned where the same run with a writable
        // file would return 3.
        QTest::newRow("JSON file that cannot be written, over not checked")
            << "none" << directory.filePath("no/such/folder/report.json") << false << 73;
    }

    void outputsAndExitCodes()
    {
        QFETCH(QString, profile);
        QFETCH(QString, json);
        QFETCH(bool, failing);
        QFETCH(int, code);
        const CheckCommand::Options options { profile, {}, json };
        const CheckCommand::Prepared prepared = CheckCommand::prepare(options);
        QVERIFY(prepared.ok);
        QString out;
        QString err;
        QTextStream outStream(&out);
        QTextStream errStream(&err);
        const auto terms = reading(failing);
        QCOMPARE(CheckCommand::finish(prepared, terms, options, outStream, errStream), code);
        // QTextStream buffers its output, so the strings are complete only after a flush.
        outStream.flush();
        errStream.flush();

        // The JSON and the table do not share a stream: "-" gives standard output to the JSON and
        // sends the table to standard error.
        const QString table = json == QLatin1String("-") ? err : out;
        QVERIFY2(table.startsWith(QLatin1String("Instrument:  Quorvin,Z427,21045123,21.1.1\n"
                                                "Calibration: 1,F2 1-2\n\nTerm")),
                 qPrintable(table));
        // The row with code 73 also runs without limits, so the profile is tested as well as the
        // code. Its table still has to state the result.
        const QString result = code == 3 || profile == QLatin1String("none")
            ? "Not checked: no limit profile was chosen"
            : failing ? "The calibration does not pass: " : "The calibration passes.";
        QVERIFY2(table.contains(result), qPrintable(table));
        QByteArray written;
        // Stays empty for the table-only rows and for the failed write, which therefore stop
        // before the JSON checks.
        if (json == QLatin1String("-"))
            written = out.toUtf8();
        else if (code != 73 && !json.isEmpty()) {
            QFile file(json);
            QVERIFY(file.open(QIODevice::ReadOnly));
            written = file.readAll();
            QVERIFY(err.isEmpty());
        }
        if (code == 73) {
            QVERIFY2(err.contains(QLatin1String("error-terms: cannot write ") + json),
                     qPrintable(err));
            QVERIFY(!QFile::exists(json));
        }
        if (written.isEmpty())
            return;
        QJsonParseError error;
        const QJsonObject report = QJsonDocument::fromJson(written, &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(report.value(QLatin1String("instrument")).toString(),
                 QStringLiteral("Quorvin,Z427,21045123,21.1.1"));
        QCOMPARE(report.value(QLatin1String("calibration")).toString(), QStringLiteral("1,F2 1-2"));
        QCOMPARE(report.value(QLatin1String("points")).toInt(), 8);
        // This is false for a failing and for an unchecked calibration alike; the outcome text
        // below tells the two apart.
        QCOMPARE(report.value(QLatin1String("passes")).toBool(), code == 0);
        QCOMPARE(report.value(QLatin1String("outcome")).toString(),
                 code == 0 ? "passes" : code == 1 ? "does not pass" : "not checked");
    }

private:
    // Returns the path for use in a data row. QVERIFY cannot be used in a function that returns a
    // value, so a failed write aborts the test program.
    QString write(const char *name, const QByteArray &contents)
    {
        const QString path = directory.filePath(QLatin1String(name));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    QTemporaryDir directory;
};

// The command logic needs no widgets, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(tst_CheckCommand)
#include "tst_checkcommand.moc"
