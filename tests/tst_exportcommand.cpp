// SPDX-License-Identifier: GPL-3.0-or-later
// `error-terms export` run as a user runs it: the built program against the built simulator,
// with no display, its files read back by an independent Touchstone reader.

#include "commandrun.h"
#include "termmodel.h"
#include "testdata.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <complex>
#include <memory>

namespace {

using Run = CommandRun;

// The number in front is the term's place in the catalogue plus one, and this order matches
// TestData::AllParameters, so one index serves both lists. The leading zero makes a sort by name
// give catalogue order, which the directory listings below depend on.
const QStringList FullNames { "01-directivity-port-1.s1p",
                              "02-directivity-port-2.s1p",
                              "03-source-match-port-1.s1p",
                              "04-source-match-port-2.s1p",
                              "05-load-match-port-1.s1p",
                              "06-load-match-port-2.s1p",
                              "07-reflection-tracking-port-1.s1p",
                              "08-reflection-tracking-port-2.s1p",
                              "09-forward-transmission-tracking.s1p",
                              "10-reverse-transmission-tracking.s1p",
                              "11-forward-isolation.s1p",
                              "12-reverse-isolation.s1p" };

// Prints what scikit-rf reads from each file: frequencies in hertz, real and imaginary parts.
const char ReadBack[] = R"(
import json, sys, skrf
out = {}
for path in sys.argv[1:]:
    n = skrf.Network(path)
    s = n.s[:, 0, 0]
    out[path.rsplit('/', 1)[-1]] = {'f': [float(x) for x in n.f],
                                   're': [float(x) for x in s.real],
                                   'im': [float(x) for x in s.imag]}
print(json.dumps(out))
)";

// scikit-rf may say something of its own before the line that the script prints.
QByteArray lastLine(const QByteArray &out)
{
    // Trimming comes first because output ends in a line end, and splitting it untrimmed would
    // make the last piece empty: "note\n{...}\n" has to give "{...}".
    const QList<QByteArray> lines = out.trimmed().split('\n');
    return lines.isEmpty() ? QByteArray() : lines.last();
}

} // namespace

// Runs the real program as a separate process and judges it by what a script could see: exit
// status, the two output streams and the files left behind. A test starts the simulator with
// options, takes the port it returns, and passes that port to the export command. The files go to
// a temporary folder that lives for one data row. The helper at the end of the class adds the
// "export" word, so tests pass only the arguments that follow it.
class tst_ExportCommand : public QObject
{
    Q_OBJECT

private slots:
    // A new folder for each data row, so directory listings can be compared exactly without files
    // from an earlier row.
    void init()
    {
        folder = std::make_unique<QTemporaryDir>();
        QVERIFY(folder->isValid());
    }

    // Stops the simulator of this row, then deletes the folder with whatever the export wrote. It
    // also runs when a test has failed halfway.
    void cleanup()
    {
        simulator.stop();
        folder.reset();
    }

    void exportsWhatTheCalibrationProvides_data()
    {
        QTest::addColumn<QString>("calibration");
        QTest::addColumn<bool>("resource");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("summary");

        QTest::newRow("full two-port") << "F2" << false << FullNames << "F2 (full two-port)";
        // The positions 0, 2 and 6 pick files 01, 03 and 07: the files keep their catalogue
        // numbers even when the terms between them are absent.
        QTest::newRow("one-port") << "F1" << false
                                  << QStringList { FullNames.at(0), FullNames.at(2),
                                                   FullNames.at(6) }
                                  << "F1 (one-port)";
        QTest::newRow("one-path") << "OP" << false
                                  << QStringList { FullNames.at(0), FullNames.at(2),
                                                   FullNames.at(6), FullNames.at(8) }
                                  << "OP (one-path two-port)";
        // Same calibration and files as the first row; only the way of naming the instrument
        // differs.
        QTest::newRow("VISA resource string") << "F2" << true << FullNames << "F2 (full two-port)";
    }

    void exportsWhatTheCalibrationProvides()
    {
        QFETCH(QString, calibration);
        QFETCH(bool, resource);
        QFETCH(QStringList, files);
        QFETCH(QString, summary);
        // The port is known only once the simulator runs, and 0 means that it did not start.
        const quint16 port = startSimulator({ "--cal", calibration });
        QVERIFY(port);

        // The resource's port wins over --port.
        const QStringList where = resource
            ? QStringList { "--host", QStringLiteral("tcpip0::127.0.0.1::%1::socket").arg(port),
                            "--port", "1" }
            : QStringList { "--host", "127.0.0.1", "--port", QString::number(port) };
        const Run run
            = runExport(where
                        + QStringList { "--csv", path("terms.csv"), "--pdf", path("terms.pdf"),
                                        "--touchstone", path("touchstone") });

        // The program's own error text is the failure message, since a bare exit code would not
        // say what went wrong.
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        // An exact comparison: it fails on an extra file as well as on a missing one.
        QCOMPARE(QDir(path("touchstone")).entryList(QDir::Files, QDir::Name), files);
        QVERIFY(run.out.contains("Instrument:  Quorvin Z427, serial 21045123, software 21.1.1"));
        QVERIFY2(run.out.contains("Calibration: " + summary), qPrintable(run.out));
        // One Touchstone file is written per term, so the number of files is also the number of
        // terms that the summary must give.
        QVERIFY(run.out.contains(QStringLiteral("Terms read:  %1\n").arg(files.size())));
        // No point count is passed to the simulator here, so 201 is what it serves unasked.
        QVERIFY(run.out.contains("Points:      201\n"));
        // The size in the summary is compared with the size on disk, so it has to be the size of
        // the finished file.
        QVERIFY2(
            run.out.contains(
                QStringLiteral("terms.csv (%1 bytes)").arg(QFileInfo(path("terms.csv")).size())),
            qPrintable(run.out));
        // The progress text is tested only for the one-port row; the last condition lets rows with
        // 4 or 12 files through. With three files the text sought is "read 3/3 " followed by the
        // third one-port name, as the first arg call fills both places marked %1.
        QVERIFY(
            run.errors.contains(
                QStringLiteral("read %1/%1 %2").arg(files.size()).arg(TestData::OnePortNames.at(2)))
            || files.size() != 3);
        QFile pdf(path("terms.pdf"));
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        // Only the signature at the start of a PDF is checked, not the pages.
        QVERIFY(pdf.read(5) == "%PDF-");
    }

    // scikit-rf reads every file back to exactly the values the simulator served.
    void touchstoneReadsBackValueByValue()
    {
        // The same list starts the simulator and later yields the expected frequencies, so the two
        // can't drift apart.
        const QStringList options { "--cal",   "F2",     "--points", "401",
                                    "--start", "300000", "--stop",   "13.5e9" };
        const quint16 port = startSimulator(options);
        QVERIFY(port);
        const Run run = runExport(
            { "--host", "127.0.0.1", "--port", QString::number(port), "--touchstone", path("ts") });
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));

        QStringList files;
        // Full paths go to the script, which keys its result by the part after the last slash.
        // That is why the results can be looked up by bare file name below.
        for (const QString &name : FullNames)
            files.append(path("ts/" + name));
        QProcess python;
        // The script travels as an argument, and the paths after it become sys.argv[1:]. Python
        // prints a float with enough digits to read back as the same double, so passing the values
        // through JSON loses nothing. This needs scikit-rf to be installed for that interpreter.
        python.start(QStringLiteral("/usr/bin/python3"), QStringList { "-c", ReadBack } + files);
        // Also false when the interpreter could not be started. The limit is in milliseconds, so
        // one minute.
        QVERIFY(python.waitForFinished(60000));
        QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
        const QJsonObject read
            = QJsonDocument::fromJson(lastLine(python.readAllStandardOutput())).object();
        // Output that is not valid JSON gives an empty object, so this check catches that case
        // before the values are looked at.
        QCOMPARE(read.size(), 12);

        const QVector<double> hertz = simulatorFrequencies(options);
        for (int term = 0; term < 12; ++term) {
            const QJsonObject values = read.value(FullNames.at(term)).toObject();
            const QJsonArray f = values.value("f").toArray();
            const QJsonArray re = values.value("re").toArray();
            const QJsonArray im = values.value("im").toArray();
            // Checked before the loop, which goes by the number of expected frequencies.
            QCOMPARE(f.size(), hertz.size());
            QCOMPARE(re.size(), hertz.size());
            // The file's position gives the query parameter, and the parameter gives the model's
            // own index; the two orders are not assumed to be equal.
            const int model = TermModel::termIndex(TestData::AllParameters.at(term));
            for (int i = 0; i < hertz.size(); ++i) {
                const std::complex<double> served = TermModel::termValue(model, hertz.at(i), i);
                // Exact comparison on purpose. It covers the whole chain, from the simulator's
                // text through the program and its file to the second reader, and one digit lost
                // on the way would show. The message prints 17 significant digits, enough to tell
                // two neighbouring doubles apart.
                if (f.at(i).toDouble() != hertz.at(i) || re.at(i).toDouble() != served.real()
                    || im.at(i).toDouble() != served.imag())
                    QFAIL(qPrintable(QStringLiteral("%1, point %2: %3 %4 %5")
                                         .arg(FullNames.at(term))
                                         .arg(i)
                                         .arg(f.at(i).toDouble(), 0, 'g', 17)
                                         .arg(re.at(i).toDouble(), 0, 'g', 17)
                                         .arg(im.at(i).toDouble(), 0, 'g', 17)));
            }
        }
        QFile first(path("ts/" + FullNames.first()));
        QVERIFY(first.open(QIODevice::ReadOnly));
        // The header lines have to lie within the first 400 bytes, ahead of the data.
        const QString head = QString::fromUtf8(first.read(400));
        // The last entry is the option line that tells a Touchstone reader how to take the
        // numbers: hertz, S-parameters, real and imaginary parts, 50 ohm reference. The others are
        // comments to such a reader.
        for (const char *line : { "! Directivity Port 1\n", "! Maker: Quorvin\n", "! Model: Z427\n",
                                  "! Serial number: 21045123\n", "! Software: 21.1.1\n",
                                  "! Calibration: F2\n", "# Hz S RI R 50\n" })
            QVERIFY2(head.contains(QLatin1String(line)), line);
        // The time of the run can't be known beforehand, so only its form is checked: to the
        // second, with the Z of UTC.
        QVERIFY(head.contains(
            QRegularExpression("! Read: \\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ\n")));
    }

    // A term whose values are not all numbers is left out: the files hold the other terms, the
    // summary and the last line of standard error name it, and the exit status tells a script.
    void leftOutTermIsNamedAndTheOthersWritten()
    {
        // Only the reply to this one term query is spoilt, so the frequency list and the other
        // eleven terms stay readable.
        const quint16 port
            = startSimulator({ "--cal", "F2", "--bad-field-in", TestData::TermQuery + "ES,2,2" });
        QVERIFY(port);

        const Run run = runExport({ "--host", "127.0.0.1", "--port", QString::number(port), "--csv",
                                    path("terms.csv"), "--pdf", path("terms.pdf"), "--touchstone",
                                    path("ts") });

        // The status is not zero although files were written, and it is the one that a reply that
        // does not parse gets in the failure table below.
        QCOMPARE(run.exitCode, 65);
        // Empty parts are skipped because the text ends in a line end; otherwise last() would be
        // an empty string.
        const QStringList errors = run.errors.split('\n', Qt::SkipEmptyParts);
        QVERIFY(!errors.isEmpty());
        // The position of the bad value is left open here, and the next check takes up the end of
        // the line with the offending text.
        QVERIFY2(errors.last().startsWith("error-terms: terms left out: Source Match "
                                          "Port 2 (value "),
                 qPrintable(run.errors));
        QVERIFY2(errors.last().endsWith("is \"ERR\", not a number)"), qPrintable(run.errors));
        QVERIFY2(run.out.contains("Calibration: F2 (full two-port)\nTerms read:  11\n"),
                 qPrintable(run.out));
        QVERIFY2(run.out.contains("Left out:    Source Match Port 2\n"), qPrintable(run.out));
        QStringList files = FullNames;
        // Only file 04 is missing and 05 to 12 keep their numbers, so the number marks the term
        // and is not a count of files written.
        files.removeOne("04-source-match-port-2.s1p");
        QCOMPARE(QDir(path("ts")).entryList(QDir::Files, QDir::Name), files);
        QFile csv(path("terms.csv"));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QByteArray text = csv.readAll();
        // Compares two truth values: the name must be present for eleven terms and absent for the
        // one left out.
        for (const QString &name : TestData::AllNames)
            QCOMPARE(text.contains(name.toUtf8()), name != "Source Match Port 2");
        QFile pdf(path("terms.pdf"));
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QVERIFY(pdf.read(5) == "%PDF-");
    }

    // The data rows are made before init has created a folder and before a simulator has a port,
    // so they hold the placeholders %PORT%, %CLOSED% and %DIR%, which the test fills in. Code 64
    // is for a wrong command line, and 69 covers both a refused and a lost connection.
    void failuresExitWithTheirCode_data()
    {
        QTest::addColumn<QStringList>("simulator");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");

        const QStringList local { "--host", "127.0.0.1", "--port", "%PORT%" };
        QTest::newRow("no calibration")
            << QStringList { "--cal", "OFF" } << local << 78 << "CAL OFF";
        // A shorter timeout for this row, because the program has to wait it out before it can
        // report the missing answer.
        QTest::newRow("a query without answer")
            << QStringList { "--no-reply", "SENS1:FREQ:DATA?" }
            << local + QStringList { "--timeout", "0.5" } << 75 << "SENS1:FREQ:DATA?";
        QTest::newRow("a reply that does not parse")
            << QStringList { "--bad-field" } << local << 65 << "SENS1:FREQ:DATA?";
        QTest::newRow("connection lost while reading")
            << QStringList { "--close-after", "10" } << local << 69 << "lost";
        QTest::newRow("connection refused")
            << QStringList() << QStringList { "--host", "127.0.0.1", "--port", "%CLOSED%" } << 69
            << "refused";
        // The ending .invalid is reserved and never resolves, so the lookup fails on any network.
        QTest::newRow("host not found")
            << QStringList() << QStringList { "--host", "no-such-host.invalid" } << 68
            << "not found";
        QTest::newRow("no host") << QStringList() << QStringList() << 64 << "--host";
        QTest::newRow("port out of range")
            << QStringList() << QStringList { "--host", "127.0.0.1", "--port", "70000" } << 64
            << "--port";
        QTest::newRow("timeout not a number")
            << QStringList() << QStringList { "--host", "127.0.0.1", "--timeout", "soon" } << 64
            << "--timeout";
        QTest::newRow("unknown option")
            << QStringList() << QStringList { "--host", "127.0.0.1", "--colour" } << 64 << "colour";
        // The resource string is well formed but does not name a raw socket, so it is refused as a
        // usage error and not tried as a connection.
        QTest::newRow("not a socket resource")
            << QStringList() << QStringList { "--host", "TCPIP0::10.0.0.1::inst0::INSTR" } << 64
            << "VISA";
        QTest::newRow("file in a missing folder")
            << QStringList() << local + QStringList { "--pdf", "%DIR%/missing/terms.pdf" } << 73
            << "missing";
        // The test body creates old.csv before the run, so the name given as a folder already
        // belongs to a plain file.
        QTest::newRow("Touchstone folder is a file")
            << QStringList() << local + QStringList { "--touchstone", "%DIR%/old.csv" } << 73
            << "old.csv";
    }

    void failuresExitWithTheirCode()
    {
        // This local holds the row's options and hides the member of the same name; the process
        // itself is reached through startSimulator.
        QFETCH(QStringList, simulator);
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        const quint16 port = startSimulator(simulator);
        QVERIFY(port);
        QTcpServer closed;
        // Port 0 lets the system choose a free port. Closing the server right after noting the
        // number leaves a port where a connection is refused.
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        const QString closedPort = QString::number(closed.serverPort());
        closed.close();
        // A file from an earlier run survives a run that fails.
        QFile old(path("old.csv"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old\n");
        old.close();
        // %DIR% is left alone in this loop, because the next step still has to look for it.
        for (QString &argument : arguments)
            argument.replace("%PORT%", QString::number(port)).replace("%CLOSED%", closedPort);

        // Files are written once the reading is complete; a reading that fails writes none.
        const bool readingFails = !arguments.join(' ').contains("%DIR%");
        // Must come after the test for %DIR%. Were the folder filled in earlier, the two rows that
        // fail on writing would look like failed readings and would be given old.csv as an output
        // file too.
        for (QString &argument : arguments)
            argument.replace("%DIR%", folder->path());
        // Rows that fail while reading, or earlier, are told to write over the old file, so its
        // contents show whether the program touched it too soon. Rows that fail on writing
        // complete their reading first, so they get no such argument.
        const Run run = runExport(
            arguments + (readingFails ? QStringList { "--csv", path("old.csv") } : QStringList()));

        QCOMPARE(run.exitCode, exitCode);
        const QStringList lines = run.errors.split('\n', Qt::SkipEmptyParts);
        QVERIFY(!lines.isEmpty());
        // Either the error itself comes last or, as the second form allows, a pointer to the help
        // text.
        QVERIFY2(lines.last().startsWith("error-terms: ")
                     || lines.last().startsWith("(error-terms --help"),
                 qPrintable(run.errors));
        // Searches the whole of standard error, as the message need not be on the last line.
        QVERIFY2(run.errors.contains(message), qPrintable(run.errors));
        // Standard output stays empty on failure, so a script that captures it never gets half a
        // summary.
        QVERIFY(run.out.isEmpty());
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old\n"));
    }

    void helpAndVersion_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("shown");

        QTest::newRow("help") << QStringList { "--help" } << "Exit status:";
        QTest::newRow("help of export") << QStringList { "export", "--help" } << "--touchstone DIR";
        QTest::newRow("version") << QStringList { "--version" } << "error-terms 21.1.1\n";
    }

    void helpAndVersion()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, shown);
        QProcess process;
        process.setProcessEnvironment(headless());
        process.start(QStringLiteral(ERRORTERMS_PATH), arguments);
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 0);
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        QVERIFY2(out.contains(shown), qPrintable(out));
        // Only the program's own help lists the exit codes; "export --help" starts with another
        // word and skips this.
        if (arguments.first() == "--help") {
            // The pattern wants a code at the start of an indented line with two spaces after it,
            // so a number inside a sentence does not count. Code 74 is checked only here, as no
            // failure row produces it.
            for (int code : { 64, 65, 68, 69, 73, 74, 75, 78 })
                QVERIFY2(out.contains(QStringLiteral("\n  %1  ").arg(code)),
                         qPrintable(QString::number(code)));
        }
    }

private:
    // Valid only between init and cleanup, while the folder exists.
    QString path(const QString &name) const { return folder->filePath(name); }

    quint16 startSimulator(const QStringList &options) { return simulator.start(options); }

    Run runExport(const QStringList &arguments)
    {
        return runErrorTerms(QStringList("export") + arguments);
    }

    // Held by pointer so that init can replace it; destroying it removes the directory from disk.
    std::unique_ptr<QTemporaryDir> folder;
    SimulatorProcess simulator;
};

QTEST_GUILESS_MAIN(tst_ExportCommand)
#include "tst_exportcommand.moc"
