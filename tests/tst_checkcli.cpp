// SPDX-License-Identifier: GPL-3.0-or-later
// `error-terms check` run as a user runs it: the built program against the built simulator,
// with no display; what it prints, the JSON it writes, and its exit codes.

#include "commandrun.h"
#include "testdata.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <complex>

namespace {

// Both texts serve the data rows and the test bodies. The second ends in a colon and a space
// because the first failing term follows on the same line, so rows append that term's text to it.
const QString Passes = QStringLiteral("The calibration passes.");
const QString DoesNotPass = QStringLiteral("The calibration does not pass: ");

// What the program's CSV file holds for one term: its complex values, in file order.
QVector<std::complex<double>> csvValues(const QByteArray &csv, const QString &term)
{
    // A one-field line names a term and opens its section, which lasts until the next such line.
    // Rows in the section have five fields, of which the last two are the real and imaginary
    // parts. An unknown term gives an empty vector.
    QVector<std::complex<double>> values;
    bool inside = false;
    for (const QByteArray &line : csv.split('\n')) {
        const QList<QByteArray> fields = line.trimmed().split(',');
        // An empty line also splits into one field. Without the second condition a blank line
        // would count as a title and end the section early.
        if (fields.size() == 1 && !line.trimmed().isEmpty())
            inside = QString::fromUtf8(line.trimmed()) == term;
        else if (inside && fields.size() == 5 && !fields.first().startsWith("Frequency"))
            values.append(std::complex<double>(fields.at(3).toDouble(), fields.at(4).toDouble()));
    }
    return values;
}

// The same file with one term's values halved: +6.02 dB since that reference, exactly.
QByteArray withTermHalved(const QByteArray &csv, const QString &term)
{
    // The lines are split and joined without trimming, so everything outside the chosen section
    // comes out byte for byte as it went in.
    QByteArrayList lines;
    bool inside = false;
    for (const QByteArray &line : csv.split('\n')) {
        QList<QByteArray> fields = line.split(',');
        if (fields.size() == 1 && !line.trimmed().isEmpty())
            inside = QString::fromUtf8(line.trimmed()) == term;
        else if (inside && fields.size() == 5 && !fields.first().startsWith("Frequency")) {
            // Only fields 3 and 4 are rewritten, and the first three stay as they were. Halving a
            // double is exact and 17 significant digits bring the same double back when read, so
            // the ratio stays exactly 2 and the change is 20·log10(2) = 6.0206 dB.
            for (int part : { 3, 4 })
                fields[part]
                    = QByteArray::number(fields.at(part).trimmed().toDouble() / 2, 'g', 17);
        }
        lines.append(fields.join(','));
    }
    return lines.join('\n');
}

} // namespace

// Runs the program as a separate process and judges it by exit code, standard output and standard
// error. initTestCase() writes the reference and profile files that the later tests name, so it
// has to succeed first. Each test that needs an instrument starts its own simulator with its own
// arguments, and cleanup() stops it.
class tst_CheckCli : public QObject
{
    Q_OBJECT

private slots:
    // One reading of the simulator as a reference, and profiles to check against.
    void initTestCase()
    {
        // Profiles, references and reports are all placed in this folder, so nothing below can
        // work without it.
        QVERIFY(folder.isValid());
        const quint16 port = simulator.start({});
        // Port 0 stands for a simulator that did not start.
        QVERIFY(port);
        const CommandRun exported
            = runErrorTerms({ "export", "--host", "127.0.0.1", "--port", QString::number(port),
                              "--csv", path("reference.csv") });
        // A failure in initTestCase() makes Qt Test skip the test functions, so a failed export is
        // reported once, here, with the program's own error text.
        QVERIFY2(exported.exitCode == 0, qPrintable(exported.errors));
        // Qt Test calls cleanup() after test functions but not after initTestCase(), so this
        // simulator is stopped by hand before the tests start theirs.
        simulator.stop();
        QFile reference(path("reference.csv"));
        QVERIFY(reference.open(QIODevice::ReadOnly));
        const QByteArray before = reference.readAll();
        // This file and the next halve one term each by the same factor. The first change still
        // passes and the second fails, which shows that the limit on a change depends on the term.
        write("changed.csv", withTermHalved(before, TestData::AllNames.first()));
        write("tracking-changed.csv", withTermHalved(before, "Forward Transmission Tracking"));
        // The limit names no port, so it covers Directivity Port 1 and Port 2 and leaves the other
        // ten terms of a full calibration without a limit.
        write("strict.json",
              R"({ "name": "Strict", "limits": [ { "term": "directivity", "max_db": -60 } ] })");
        write("unknown-term.json", R"({ "limits": [ { "term": "crosstalk", "max_db": -60 } ] })");
        // The array and the outer object are left open, so the text ends before the JSON is
        // complete.
        write("broken.json", R"({ "limits": [ { "term": "directivity", "max_db": -60 } )");
        // The second line is a three-field row where the column header should be.
        write("not-a-reference.csv", "Directivity Port 1\n100,1,2\n");
    }

    // Qt Test calls this after every row, also when a failed check has left the test function
    // early, so a simulator does not live on into the next row.
    void cleanup() { simulator.stop(); }

    // A row with an empty "shown" stands for a check that could not read the instrument, and a row
    // with an empty "message" for a run without an error. The test body relies on both meanings,
    // so a new row that prints a table must name at least one text.
    void checksTheSimulatorsCalibration_data()
    {
        QTest::addColumn<QStringList>("simulator");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("shown"); // on standard output
        QTest::addColumn<QString>("message"); // the last line on standard error

        // The port is known only once the row's simulator runs, so rows carry placeholders that
        // the test body fills in.
        const QStringList local { "--host", "127.0.0.1", "--port", "%PORT%" };
        QTest::newRow("default profile passes")
            << QStringList() << local + QStringList { "--profile", "default" } << 0
            << QStringList { "Instrument:  Quorvin, Z427, 21045123, 21.1.1\n"
                             "Calibration: CAL ON,F2,SOLT\n",
                             "Profile: Generous limits",
                             "12 terms: 12 pass, 0 warn, 0 fail, 0 omitted, 0 not checked. " + Passes }
            << QString();
        // Without --profile the run shows the same profile title as with "default".
        QTest::newRow("no profile named: the shipped one")
            << QStringList() << local << 0
            << QStringList { "Profile: Generous limits", "12 pass" } << QString();
        // With no limits there is neither a pass nor a failure, and the exit code is 3, so a
        // script cannot take the run for a success.
        QTest::newRow("no limits: not checked, never a pass")
            << QStringList() << local + QStringList { "--profile", "none" } << 3
            << QStringList { "12 terms: 0 pass, 0 warn, 0 fail, 0 omitted, 12 not checked. "
                             "Not checked: no limit profile was chosen, so the calibration "
                             "neither passes nor fails." }
            << QString();
        // The profile exists but holds no limits for the swept 0.1 to 8.5 GHz. That ends like
        // having no profile, with exit code 3.
        QTest::newRow("a profile with no limit for the sweep says so")
            << QStringList() << local + QStringList { "--profile", "waveguide" } << 3
            << QStringList { "Not checked: no limits for 0.1-8.5 GHz in this profile" }
            << QString();
        // Two directivity terms fail and ten have no limit. One failure is enough for exit code 1,
        // although most terms were not checked.
        QTest::newRow("strict profile fails the directivity")
            << QStringList() << local + QStringList { "--profile", "%DIR%/strict.json" } << 1
            << QStringList { "Profile: Strict\n",
                             "12 terms: 0 pass, 0 warn, 2 fail, 0 omitted, 10 not checked. "
                                 + DoesNotPass + "Directivity Port 1 is " }
            << QString();
        // The resource string carries the simulator's port while --port says 1, so the run can
        // reach the simulator only if the port in the resource is used.
        QTest::newRow("VISA socket resource, its port wins")
            << QStringList() << QStringList { "--host",    "tcpip0::127.0.0.1::%PORT%::socket",
                                              "--port",    "1",
                                              "--profile", "default" }
            << 0 << QStringList { "12 pass" } << QString();
        QTest::newRow("one-port calibration")
            << QStringList { "--cal", "F1" } << local + QStringList { "--profile", "default" } << 0
            << QStringList { "3 terms: 3 pass" } << QString();
        // The reference came from an earlier simulator process, so a change of 0.000 dB relies on
        // the simulator giving the same values at each start.
        QTest::newRow("reference of the same reading")
            << QStringList() << local + QStringList { "--reference", "%DIR%/reference.csv" } << 0
            << QStringList { "Reference: %DIR%/reference.csv\n", "+0.000", Passes } << QString();
        // Halving the reference doubles the ratio: 20·log10(2) = 6.0206, shown as +6.021. The
        // change is reported, yet the calibration passes.
        QTest::newRow("reference with a small directivity change")
            << QStringList() << local + QStringList { "--reference", "%DIR%/changed.csv" } << 0
            << QStringList { "Reference: %DIR%/changed.csv\n", "+6.021", Passes } << QString();
        // The table shows the change with three decimals, +6.021, and the result sentence with
        // two, +6.02.
        QTest::newRow("drift of the tracking beyond the profile's limit")
            << QStringList() << local + QStringList { "--reference", "%DIR%/tracking-changed.csv" }
            << 1
            << QStringList { "changed", "+6.021",
                             DoesNotPass + "Forward Transmission Tracking changed by +6.02 dB" }
            << QString();
        // A one-port reading has 3 of the 12 terms, so the other 9 are listed by name. Their
        // absence from the reading does not fail the check.
        QTest::newRow("terms only in the reference")
            << QStringList { "--cal", "F1" }
            << local + QStringList { "--reference", "%DIR%/reference.csv" } << 0
            << QStringList { "Only in the reference: Directivity Port 2, Source Match Port 2, "
                             "Load Match Port 1, Load Match Port 2, Reflection Tracking Port 2, "
                             "Forward Transmission Tracking, Reverse Transmission Tracking, "
                             "Forward Isolation, Reverse Isolation\n" }
            << QString();
        // The calibration passes and the table is printed, but the report that cannot be written
        // decides the exit code.
        QTest::newRow("JSON file in a missing folder")
            << QStringList() << local + QStringList { "--json", "%DIR%/missing/report.json" } << 73
            << QStringList { Passes } << "cannot write %DIR%/missing/report.json";
        QTest::newRow("no calibration")
            << QStringList { "--cal", "OFF" } << local << 78 << QStringList() << "CAL OFF";
        QTest::newRow("no instrument listening")
            << QStringList() << QStringList { "--host", "127.0.0.1", "--port", "%CLOSED%" } << 69
            << QStringList() << "connection refused";
        QTest::newRow("a reply that does not parse")
            << QStringList { "--bad-field" } << local << 65 << QStringList()
            << "the reply to \"SENS1:FREQ:DATA?\" did not parse";
        // One unusable term is enough to end the run with 65 and without a table, even though the
        // other terms could be read.
        QTest::newRow("a term whose values are not all numbers")
            << QStringList { "--bad-field-in", TestData::TermQuery + "ES,2,2" } << local << 65
            << QStringList() << "terms left out: Source Match Port 2 (value ";
        // The short timeout keeps the row quick, since the program has to wait it out before it
        // gives up.
        QTest::newRow("a query without answer")
            << QStringList { "--no-reply", "SENS1:FREQ:DATA?" }
            << local + QStringList { "--timeout", "0.5" } << 75 << QStringList()
            << "no answer to the query \"SENS1:FREQ:DATA?\"";
    }

    void checksTheSimulatorsCalibration()
    {
        QFETCH(QStringList, simulator);
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QStringList, shown);
        QFETCH(QString, message);
        // The fetched column "simulator" hides the member of the same name, hence the explicit
        // this.
        const quint16 port = this->simulator.start(simulator);
        QVERIFY(port);
        // Listening on port 0 makes the system pick a free port. Once the server is closed again,
        // nothing listens there and a connection is refused.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        const QString closedPort = QString::number(closed.serverPort());
        closed.close();
        for (QString &argument : arguments)
            argument.replace("%PORT%", QString::number(port))
                .replace("%CLOSED%", closedPort)
                .replace("%DIR%", folder.path());
        message.replace("%DIR%", folder.path());

        const CommandRun run = runErrorTerms(QStringList("check") + arguments);

        QCOMPARE(run.exitCode, exitCode);
        // A check that could read prints its table on standard output; one that could not
        // prints nothing there.
        QCOMPARE(run.out.contains("\nTerm "), !shown.isEmpty());
        if (shown.isEmpty())
            QVERIFY(run.out.isEmpty());
        // Each text is copied because its placeholder is replaced before the comparison.
        for (QString text : shown) {
            text.replace("%DIR%", folder.path());
            QVERIFY2(run.out.contains(text), qPrintable(run.out));
        }
        // Empty parts are dropped so that last() is the last line with text, and the check below
        // keeps last() from being called on an empty list.
        const QStringList lines = run.errors.split('\n', Qt::SkipEmptyParts);
        QVERIFY(!lines.isEmpty());
        if (message.isEmpty()) {
            // The back reference requires both numbers to be equal: "read 12/12 " matches, while
            // "read 11/12 " does not. The space after it rules out "read 1/12 ", where only the
            // first digit would agree.
            QVERIFY2(!run.errors.contains("error-terms: "), qPrintable(run.errors));
            // Standard error holds the progress alone, down to the last term read.
            QVERIFY2(QRegularExpression("^read (\\d+)/\\1 ").match(lines.last()).hasMatch(),
                     qPrintable(run.errors));
        } else {
            // The error has to be the last thing said, after any progress lines.
            QVERIFY2(lines.last().startsWith("error-terms: ") && lines.last().contains(message),
                     qPrintable(run.errors));
        }
    }

    // A profile or reference that is refused, or any other wrong argument, ends the run before
    // the instrument is asked anything; the last row shows that a connection would be seen.
    void refusedBeforeConnecting_data()
    {
        // Exit code 64 marks the refused rows, and the test body uses that number to decide
        // whether a connection is expected.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");

        QTest::newRow("profile that is not JSON")
            << QStringList { "--profile", "%DIR%/broken.json" } << 64
            << "the limit profile was refused: %DIR%/broken.json: not valid JSON at line 1";
        QTest::newRow("profile with an unknown term")
            << QStringList { "--profile", "%DIR%/unknown-term.json" } << 64
            << "limits[0] (\"crosstalk\")";
        QTest::newRow("profile that does not exist")
            << QStringList { "--profile", "%DIR%/none.json" } << 64
            << "the limit profile was refused: %DIR%/none.json";
        QTest::newRow("reference that does not parse")
            << QStringList { "--reference", "%DIR%/not-a-reference.csv" } << 64
            << "the reference was refused: %DIR%/not-a-reference.csv";
        // The option exists, but for another command, and the message has to say so.
        QTest::newRow("an option of export") << QStringList { "--csv", "%DIR%/terms.csv" } << 64
                                             << "--csv is not an option of check";
        QTest::newRow("an empty JSON name") << QStringList { "--json", "" } << 64 << "--json";
        QTest::newRow("accepted, so it connects")
            << QStringList { "--profile", "default", "--timeout", "0.3" } << 75
            << "no answer to the query \"*IDN?\"";
    }

    void refusedBeforeConnecting()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        // Listens, never answers: an instrument that connects gets no reply.
        QTcpServer silent;
        // The system completes the handshake for a listening socket, so the program can connect
        // without this server doing anything.
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        for (QString &argument : arguments)
            argument.replace("%DIR%", folder.path());
        message.replace("%DIR%", folder.path());

        const CommandRun run = runErrorTerms(QStringList { "check", "--host", "127.0.0.1", "--port",
                                                           QString::number(silent.serverPort()) }
                                             + arguments);

        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.errors.contains(message), qPrintable(run.errors));
        QVERIFY(run.out.isEmpty());
        // A connection the program made is in the listen queue by the time it has exited.
        QCOMPARE(silent.waitForNewConnection(exitCode == 64 ? 100 : 5000), exitCode != 64);
        if (exitCode == 64)
            QVERIFY(!run.errors.contains("connecting"));
    }

    // With `--json -` standard output holds the JSON alone, and it says what the table says.
    // A sweep whose hertz are no whole number of megahertz: the frequencies written are the
    // very hertz the simulator swept.
    void jsonOnStandardOutput()
    {
        // Evenly spaced, 401 points from 300 kHz to 13.5 GHz lie 13,499,700,000 / 400 = 33,749,250
        // Hz apart, so a frequency rounded to whole megahertz would be noticed.
        const QStringList sweep { "--points", "401", "--start", "300000", "--stop", "13.5e9" };
        const quint16 port = simulator.start(sweep);
        QVERIFY(port);
        const QStringList where { "--host", "127.0.0.1", "--port", QString::number(port) };
        // The reference is exported from the simulator that the check reads next, so the halved
        // term is the only difference between the two.
        const CommandRun exported = runErrorTerms(QStringList("export") + where
                                                  + QStringList { "--csv", path("odd.csv") });
        QVERIFY2(exported.exitCode == 0, qPrintable(exported.errors));
        QFile exportedFile(path("odd.csv"));
        QVERIFY(exportedFile.open(QIODevice::ReadOnly));
        const QByteArray reference = exportedFile.readAll();
        write("odd-changed.csv", withTermHalved(reference, TestData::AllNames.first()));

        const CommandRun run
            = runErrorTerms(QStringList("check") + where
                            + QStringList { "--profile", "default", "--reference",
                                            path("odd-changed.csv"), "--json", "-" });
        QCOMPARE(run.exitCode, 0);
        // The table moves to standard error when the JSON takes standard output.
        QVERIFY2(run.errors.contains("\nTerm ") && run.errors.contains(Passes),
                 qPrintable(run.errors));

        QJsonParseError error;
        // All of standard output goes to the parser, which rejects text before or after the
        // object, so a stray line fails the test.
        const QJsonObject report = QJsonDocument::fromJson(run.out.toUtf8(), &error).object();
        QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(run.out));
        QCOMPARE(report.value("instrument").toString(), "Quorvin, Z427, 21045123, 21.1.1");
        QCOMPARE(report.value("calibration").toString(), "CAL ON,F2,SOLT");
        QCOMPARE(report.value("points").toInt(), 401);
        QCOMPARE(report.value("profile").toString(),
                 "Generous limits for a typical coaxial test set");
        QCOMPARE(report.value("reference").toString(), path("odd-changed.csv"));
        QCOMPARE(report.value("passes").toBool(), true);
        QCOMPARE(report.value("only_in_reference").toArray(), QJsonArray());

        // Worked out from the same arguments the simulator got. contains() compares doubles for
        // equality, so the report has to give the frequencies unrounded.
        const QVector<double> hertz = simulatorFrequencies(sweep);
        const QJsonArray terms = report.value("terms").toArray();
        QCOMPARE(terms.size(), TestData::AllNames.size());
        for (int i = 0; i < terms.size(); ++i) {
            const QJsonObject term = terms.at(i).toObject();
            const QString name = TestData::AllNames.at(i);
            QCOMPARE(term.value("name").toString(), name);
            QCOMPARE(term.value("verdict").toString(), "pass");
            QCOMPARE(term.value("flags").toArray(), QJsonArray());
            // A positive margin lies inside the limit; jsonFile() sees a negative one for a
            // failing term.
            QVERIFY(term.value("worst_margin_db").toDouble() >= 3);
            QVERIFY2(hertz.contains(term.value("worst_frequency_hz").toDouble()), qPrintable(name));
            const QJsonObject change = term.value("change").toObject();
            QVERIFY2(hertz.contains(change.value("at_hz").toDouble()), qPrintable(name));
            // Only the first term was halved. QCOMPARE's tolerance for doubles scales with the
            // smaller value, so against 0.0 it demands exactly zero: the exported text must give
            // back the very values that are read again.
            if (i > 0) {
                QCOMPARE(change.value("max_db").toDouble(), 0.0);
                QCOMPARE(change.value("max_vector").toDouble(), 0.0);
                continue;
            }
            // New minus reference, with its sign; the vector change is what was taken away.
            QVERIFY(std::abs(change.value("max_db").toDouble() - 20 * std::log10(2.0)) < 1e-9);
            // The reference is v/2, so the vector change at each point is v − v/2 = v/2, and the
            // report holds the largest magnitude. A value of magnitude 0.02, for example, changes
            // by 0.01.
            double largest = 0;
            for (const std::complex<double> &value : csvValues(reference, name))
                largest = std::max(largest, std::abs(value) / 2);
            // If csvValues() found no rows, largest would stay 0 and the comparison below would
            // mean nothing.
            QVERIFY(largest > 0);
            QVERIFY(std::abs(change.value("max_vector").toDouble() - largest) < 1e-15);
        }
    }

    void jsonFile()
    {
        const quint16 port = simulator.start({ "--cal", "F1" });
        QVERIFY(port);
        const CommandRun run
            = runErrorTerms({ "check", "--host", "127.0.0.1", "--port", QString::number(port),
                              "--profile", path("strict.json"), "--json", path("r.json") });
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.out.contains(DoesNotPass), qPrintable(run.out));
        QFile file(path("r.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject report = QJsonDocument::fromJson(file.readAll()).object();
        // The default is true, so a report without this key fails here too.
        QCOMPARE(report.value("passes").toBool(true), false);
        const QJsonArray terms = report.value("terms").toArray();
        QCOMPARE(terms.size(), 3);
        QCOMPARE(terms.at(0).toObject().value("verdict").toString(), "fail");
        // The directivity lies above the limit of -60 dB, which makes its margin negative.
        QVERIFY(terms.at(0).toObject().value("worst_margin_db").toDouble() < 0);
        // The strict profile has no limit for this term and the run had no reference. Both entries
        // must be present as JSON null, because a missing key is undefined in Qt and isNull() is
        // false for it.
        QVERIFY(terms.at(1).toObject().value("worst_margin_db").isNull());
        QVERIFY(terms.at(1).toObject().value("change").isNull());
    }

    void help()
    {
        // Neither a host nor a simulator is given: help is printed and ends with 0 without an
        // instrument.
        const CommandRun run = runErrorTerms({ "check", "--help" });
        QCOMPARE(run.exitCode, 0);
        for (const char *text :
             { "error-terms check  --host HOST", "--profile FILE", "--reference FILE",
               "--json FILE", "check: the calibration passes", "\n   1  check:" })
            QVERIFY2(run.out.contains(QLatin1String(text)), text);
    }

private:
    QString path(const QString &name) const { return folder.filePath(name); }

    // Writes without text mode, so the bytes on disk are the ones given. A failed check here
    // leaves only this helper, but it is recorded against the running function.
    void write(const QString &name, const QByteArray &contents)
    {
        QFile file(path(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(contents), qint64(contents.size()));
    }

    // Lives as long as the test object and removes itself with its contents, so files from
    // initTestCase() are there for all the tests.
    QTemporaryDir folder;
    SimulatorProcess simulator;
};

// Creates a QCoreApplication, which is enough for processes and sockets and needs no display.
QTEST_GUILESS_MAIN(tst_CheckCli)
#include "tst_checkcli.moc"
