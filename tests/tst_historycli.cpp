// SPDX-License-Identifier: GPL-3.0-or-later
// `error-terms record` and `error-terms history` run as a user runs them, against the built
// simulator and a history file in a temporary folder; and the history that export and check
// keep beside their answer.

#include "commandrun.h"
#include "historyfixtures.h"

#include "history/historystore.h"
#include "history/schema.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

// Runs the program with `input` on its standard input (closed at once when empty).
CommandRun runWithInput(const QStringList &arguments, const QByteArray &input)
{
    // On a timeout or a failed start the untouched CommandRun is returned. The closed write
    // channel gives the program an end of file after the input, so a question it asks cannot wait
    // for more.
    QProcess process;
    process.setProcessEnvironment(headless());
    process.start(QStringLiteral(ERRORTERMS_PATH), arguments);
    process.write(input);
    process.closeWriteChannel();
    CommandRun run;
    if (!process.waitForFinished(60000))
        return run;
    // After a crash exitCode() has no meaning, so -1 stands for it and cannot be mistaken for a
    // status the program chose.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.errors = QString::fromUtf8(process.readAllStandardError());
    return run;
}

QJsonArray jsonArray(const QString &text)
{
    // Text that is no JSON, or JSON that is no array, gives an empty array, so a failed command
    // shows up as a wrong size in the caller.
    return QJsonDocument::fromJson(text.toUtf8()).array();
}

// A port on 127.0.0.1 where nothing listens.
quint16 closedPort()
{
    // Port 0 lets the system pick a free one, and the probe stops listening when it goes out of
    // scope on return. Nothing reserves the number afterwards, so it should be used soon.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

// Runs the built program as a separate process and judges it by exit status, output and what a
// later command reads back from the store. Some cases fill the history by running the program
// against a simulator, others write known readings straight into it through openStore(). Each case
// and data row gets a new folder and an empty history from init(), which is why ids can be
// expected to start at 1. A store opened in the test is closed at the end of its block, before the
// program opens the same file.
class tst_HistoryCli : public QObject
{
    Q_OBJECT

private:
    // Owns the history file and the exports of the current case; replacing it in init() deletes
    // those of the case before.
    std::unique_ptr<QTemporaryDir> folder;
    QString store;

    std::unique_ptr<HistoryStore> openStore()
    {
        // The parsed address is used without a check, which holds because init() builds it in a
        // form the parser takes. A file not there yet is created. On failure the reason is printed
        // and null returned, so callers test the pointer first.
        StoreError error;
        auto opened = HistoryStore::open(*StoreAddresses::parse(store).address,
                                         StoreDatabase::Missing::Create, &error);
        if (!opened)
            qWarning("%s", qPrintable(error.message));
        return opened;
    }

    CommandRun history(const QStringList &arguments)
    {
        // The store goes last, after the arguments of the subcommand, so callers name only what
        // differs. Cases with a store of their own call runErrorTerms() directly.
        return runErrorTerms(QStringList { "history" } + arguments + QStringList { "--store", store });
    }

private slots:
    void init()
    {
        folder = std::make_unique<QTemporaryDir>();
        QVERIFY(folder->isValid());
        store = QStringLiteral("sqlite:") + folder->filePath("history.sqlite");
    }

    // The same calibration polled twice is one record; list and show describe it.
    void recordStoresEachCalibrationOnce()
    {
        SimulatorProcess simulator;
        // A serial with a quote, a semicolon and a comment mark would break a statement put
        // together from text. It has to come back from the store unchanged below.
        const quint16 port = simulator.start({ "--serial", "SN'; DROP TABLE x; --" });
        QVERIFY(port);
        const QStringList record { "record", "--host", "127.0.0.1", "--port", QString::number(port),
                                   "--store", store };
        CommandRun run = runErrorTerms(record);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QStringLiteral("stored reading 1\n"));
        // The same command against the same instrument finds its calibration already stored. It
        // names the existing id, still exits with 0 and adds no row, so a poll can be repeated at
        // will.
        run = runErrorTerms(record);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QStringLiteral("unchanged since reading 1\n"));

        run = history({ "list", "--json" });
        QCOMPARE(run.exitCode, 0);
        const QJsonArray rows = jsonArray(run.out);
        QCOMPARE(rows.size(), 1);
        const QJsonObject row = rows.first().toObject();
        QCOMPARE(row["id"].toInt(), 1);
        QCOMPARE(row["maker"].toString(), QStringLiteral("Quorvin"));
        QCOMPARE(row["model"].toString(), QStringLiteral("Z427"));
        QCOMPARE(row["serial"].toString(), QStringLiteral("SN'; DROP TABLE x; --"));
        QCOMPARE(row["calibration"].toString(), QStringLiteral("CAL ON,F2,SOLT"));
        QCOMPARE(row["points"].toInt(), 201);
        // record was given no profile, so there is no verdict, and that is written as null and not
        // as a failure.
        QVERIFY(row["verdict"].isNull());
        const QDateTime completed = QDateTime::fromString(row["completed_at"].toString(), Qt::ISODateWithMs);
        QVERIFY(row["completed_at"].toString().endsWith('Z'));
        QVERIFY(qAbs(completed.secsTo(QDateTime::currentDateTimeUtc())) < 600);

        // show prints one object where list prints an array, so the text is parsed here without
        // jsonArray().
        run = history({ "show", "1", "--json" });
        QCOMPARE(run.exitCode, 0);
        const QJsonObject shown = QJsonDocument::fromJson(run.out.toUtf8()).object();
        QCOMPARE(shown["serial"], row["serial"]);
        const QJsonArray terms = shown["terms"].toArray();
        QCOMPARE(terms.size(), 12);
        QCOMPARE(terms.first()["name"].toString(), QStringLiteral("Directivity Port 1"));
        QVERIFY(terms.first()["min_db"].toDouble() <= terms.first()["mean_db"].toDouble());
        QVERIFY(terms.first()["mean_db"].toDouble() <= terms.first()["max_db"].toDouble());
    }

    // Instruments read side by side each get their line, in the order given; the exit status
    // is that of the first one that failed.
    void recordSeveralInstruments()
    {
        SimulatorProcess first;
        SimulatorProcess second;
        const quint16 a = first.start({ "--serial", "A-1" });
        const quint16 b = second.start({ "--serial", "B-2", "--cal", "F1" });
        QVERIFY(a && b);
        // The dead port stands between the two live ones, so the case also shows that a refused
        // connection does not keep the later instrument from being read.
        const quint16 dead = closedPort();
        const QString host = QStringLiteral("TCPIP0::127.0.0.1::%1::SOCKET");
        const CommandRun run = runErrorTerms({ "record", "--host", host.arg(a), "--host", host.arg(dead),
                                               "--host", host.arg(b), "--store", store });
        QCOMPARE(run.exitCode, 69);
        // The failed instrument uses up no id: the first gets 1 and the third gets 2. Its own line
        // goes to the error output, and its status 69 becomes that of the whole run.
        QCOMPARE(run.out, QStringLiteral("127.0.0.1:%1: stored reading 1\n127.0.0.1:%2: stored reading 2\n")
                              .arg(a)
                              .arg(b));
        QVERIFY2(run.errors.startsWith(QStringLiteral("127.0.0.1:%1: connection refused").arg(dead)),
                 qPrintable(run.errors));
        const QJsonArray rows = jsonArray(history({ "list", "--json" }).out);
        QCOMPARE(rows.size(), 2);
        QStringList serials { rows.at(0)["serial"].toString(), rows.at(1)["serial"].toString() };
        // Sorted, so the check does not depend on the order in which list returns two readings
        // taken almost together.
        serials.sort();
        QCOMPARE(serials, QStringList({ "A-1", "B-2" }));
    }

    // export and check keep every reading; a store that cannot be written costs one warning
    // line and never the answer; --no-store keeps it out.
    void exportAndCheckStoreBeside()
    {
        SimulatorProcess simulator;
        const quint16 port = simulator.start({});
        QVERIFY(port);
        const QStringList host { "--host", "127.0.0.1", "--port", QString::number(port) };
        const QString csv = folder->filePath("terms.csv");
        CommandRun run = runErrorTerms(QStringList { "export", "--csv", csv, "--store", store } + host);
        QCOMPARE(run.exitCode, 0);
        run = runErrorTerms(QStringList { "check", "--profile", "default", "--no-store" } + host);
        // Either verdict will do here; what counts is that the check ran to its end.
        QVERIFY(run.exitCode == 0 || run.exitCode == 1);
        QJsonArray rows = jsonArray(history({ "list", "--json" }).out);
        QCOMPARE(rows.size(), 1);

        // No folder can be made under /proc, not even by root, so this store fails whatever rights
        // the test runs with.
        const QString unwritable = QStringLiteral("sqlite:/proc/no-such/history.sqlite");
        run = runErrorTerms(QStringList { "export", "--csv", csv, "--store", unwritable } + host);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.errors.count(QStringLiteral("warning")), 1);
        QVERIFY2(run.errors.contains(QStringLiteral("the reading was not stored: the store ") + unwritable),
                 qPrintable(run.errors));
        QVERIFY(QFile::exists(csv));
        const CommandRun unstored = runErrorTerms(QStringList { "check", "--profile", "default", "--store", unwritable } + host);
        const CommandRun stored = runErrorTerms(QStringList { "check", "--profile", "default", "--store", store } + host);
        // The status has to stay that of the check. The same check is run with a working store and
        // the two are compared, so the case does not depend on which verdict the simulator earns.
        QCOMPARE(unstored.exitCode, stored.exitCode);
        QCOMPARE(unstored.errors.count(QStringLiteral("warning")), 1);
        rows = jsonArray(history({ "list", "--json" }).out);
        QCOMPARE(rows.size(), 1); // the same calibration again
    }

    // Limits learned from the history are a profile that check takes, and the calibration
    // they were learned from passes them.
    void learnedLimitsAreAProfile()
    {
        SimulatorProcess simulator;
        const quint16 port = simulator.start({});
        QVERIFY(port);
        const QStringList host { "--host", "127.0.0.1", "--port", QString::number(port) };
        QCOMPARE(runErrorTerms(QStringList { "record", "--store", store } + host).exitCode, 0);
        const QString profile = folder->filePath("learned.json");
        // Five readings are asked for while the history holds one. The limits are then learned
        // from that one, and the profile says so in the text checked at the end.
        CommandRun run = history({ "limits", "--instrument", "21045123", "--readings", "5",
                                   "--margin-db", "0.5", "--output", profile });
        QCOMPARE(run.exitCode, 0);
        // Checks the calibration the limits came from. With the 0.5 dB margin on top of its own
        // values, all twelve terms have to pass.
        run = runErrorTerms(QStringList { "check", "--no-store", "--profile", profile } + host);
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.contains("12 terms: 12 pass"), qPrintable(run.out));
        QVERIFY(run.out.contains("Learned from 1 readings of Quorvin Z427 21045123"));
    }

    // A stored reading's files are those export wrote when it was taken, byte for byte.
    void exportOfStoredReading()
    {
        SimulatorProcess simulator;
        // A point count other than the usual 201, so the stored copy has to carry the sweep as it
        // was taken.
        const quint16 port = simulator.start({ "--points", "301" });
        QVERIFY(port);
        const QString csv = folder->filePath("live.csv");
        const QString touchstone = folder->filePath("live");
        QCOMPARE(runErrorTerms({ "export", "--host", "127.0.0.1", "--port", QString::number(port),
                                 "--csv", csv, "--touchstone", touchstone, "--store", store }).exitCode, 0);
        const CommandRun run = history({ "export", "1", "--csv", folder->filePath("stored.csv"),
                                         "--touchstone", folder->filePath("stored") });
        QCOMPARE(run.exitCode, 0);
        // A file that cannot be opened reads as empty. Two missing files would therefore compare
        // equal, which is why the live CSV is first checked to have contents.
        const auto bytes = [](const QString &path) {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        QVERIFY(!bytes(csv).isEmpty());
        QCOMPARE(bytes(folder->filePath("stored.csv")), bytes(csv));
        const QStringList files = QDir(touchstone).entryList(QDir::Files, QDir::Name);
        QCOMPARE(files.size(), 12);
        // The names are compared before the contents, so a file missing from the stored set or
        // added to it is noticed too. Both lists are sorted by name.
        QCOMPARE(QDir(folder->filePath("stored")).entryList(QDir::Files, QDir::Name), files);
        for (const QString &file : files)
            QCOMPARE(bytes(folder->filePath("stored/") + file), bytes(touchstone + '/' + file));
        // The history holds only reading 1, so id 7 is refused with 65.
        QCOMPARE(history({ "export", "7", "--csv", folder->filePath("none.csv") }).exitCode, 65);
    }

    // check takes its reference from the history: the instrument's latest other reading, one
    // by id, or the latest at or before a date.
    void checkAgainstStoredReference_data()
    {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("shown");

        // The rows share one stored reading, number 1 of 1 March 2026 at 08:00 UTC. A date of 2
        // March finds it, 1 February lies before it and finds nothing. It carries no passing
        // verdict, so "last-pass" finds nothing either.
        QTest::newRow("last") << "last" << 0 << "reading 1 of 2026-03-01T08:00:00Z";
        QTest::newRow("id") << "1" << 0 << "reading 1 of 2026-03-01T08:00:00Z";
        QTest::newRow("date after it") << "2026-03-02" << 0 << "reading 1 of";
        QTest::newRow("date before it") << "2026-02-01" << 65 << "no reading of this instrument";
        QTest::newRow("last that passed") << "last-pass" << 65 << "no reading of this instrument";
        QTest::newRow("unknown id") << "42" << 65 << "no reading 42";
    }

    void checkAgainstStoredReference()
    {
        QFETCH(QString, reference);
        QFETCH(int, exitCode);
        QFETCH(QString, shown);
        {
            auto opened = openStore();
            QVERIFY(opened);
            StoreError error;
            // The serial is the one the simulator reports by default. It has to match, because
            // "last" and the dates look only at readings of the instrument being checked.
            QVERIFY(opened->record(historyReading("21045123"), { "h", 1, "v", "test" }, std::nullopt, &error));
        }
        SimulatorProcess simulator;
        const quint16 port = simulator.start({});
        QVERIFY(port);
        const CommandRun run = runErrorTerms({ "check", "--host", "127.0.0.1", "--port", QString::number(port),
                                               "--profile", "default", "--reference", reference, "--store", store });
        // Where a row expects 0, a 1 is accepted as well: the reference was found, and whether the
        // live calibration then passes is not the question here. A refusal has to give exactly 65.
        QVERIFY2(run.exitCode == exitCode || (exitCode == 0 && run.exitCode == 1), qPrintable(run.errors));
        // A reference that was found is named in the output, a refused one in the error text, so
        // both are searched together.
        QVERIFY2((run.out + run.errors).contains(shown), qPrintable(run.out + run.errors));
    }

    // A CSV file saved earlier joins the history with the identity given, newlines and all,
    // its values exact; importing it again stores nothing.
    void importOfSavedCsv()
    {
        SimulatorProcess simulator;
        const quint16 port = simulator.start({});
        QVERIFY(port);
        const QString csv = folder->filePath("terms.csv");
        QCOMPARE(runErrorTerms({ "export", "--host", "127.0.0.1", "--port", QString::number(port),
                                 "--csv", csv, "--store", store }).exitCode, 0);
        // Only the commas divide the identity. The maker is Quorvin, the model keeps its quotes
        // and line break, and the serial keeps its apostrophes, semicolon and dashes.
        const QString identity = QStringLiteral("Quorvin,Z427 \"rev\nB\",'21045123'; --");
        CommandRun run = history({ "import", csv, "--instrument", identity });
        QCOMPARE(run.exitCode, 0);
        // The values are those of reading 1, but the identity differs, so this counts as another
        // instrument's reading and gets id 2. The second import finds that same identity and
        // calibration and stores nothing.
        QCOMPARE(run.out, csv + ": stored reading 2\n");
        run = history({ "import", csv, "--instrument", identity });
        QCOMPARE(run.out, csv + ": already stored as reading 2\n");
        QCOMPARE(history({ "import", folder->filePath("none.csv"), "--instrument", identity }).exitCode, 65);

        const QJsonArray rows = jsonArray(history({ "list", "--json" }).out);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(1)["model"].toString(), QStringLiteral("Z427 \"rev\nB\""));
        QCOMPARE(rows.at(1)["serial"].toString(), QStringLiteral("'21045123'; --"));
        QCOMPARE(rows.at(1)["points"].toInt(), 201);
        const QJsonArray recorded = QJsonDocument::fromJson(history({ "show", "1", "--json" }).out.toUtf8())["terms"].toArray();
        const QJsonArray imported = QJsonDocument::fromJson(history({ "show", "2", "--json" }).out.toUtf8())["terms"].toArray();
        QCOMPARE(imported.size(), 12);
        // Compares what show prints for each term of both readings, so a value changed on its way
        // through the CSV file and back would show here.
        QCOMPARE(imported, recorded);
    }

    // What the exit status says when the store is the trouble.
    void storeFailures_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");

        // The statuses fall into three groups. 64 is for arguments that cannot be understood, such
        // as a bad address, id or date; 65 is for a request this history cannot answer; 74 is for
        // a store that cannot be reached or opened.
        QTest::newRow("address that does not parse")
            << QStringList { "history", "list", "--store", "mysql://db/h" } << 64 << "neither sqlite";
        QTest::newRow("password in the address")
            << QStringList { "history", "list", "--store", "postgresql://u:hunter2@db/h" } << 64
            << "PGPASSWORD";
        QTest::newRow("unknown reading") << QStringList { "history", "show", "99" } << 65 << "no reading 99";
        QTest::newRow("delete unknown reading")
            << QStringList { "history", "delete", "99", "--yes" } << 65 << "no reading 99";
        QTest::newRow("id that is no number") << QStringList { "history", "show", "x" } << 64 << "not a reading id";
        // Two instruments of different models share the serial A-1, so the serial alone does not
        // settle which is meant. The message has to offer the full identity to choose from.
        QTest::newRow("shared serial") << QStringList { "history", "list", "--instrument", "A-1" } << 65
                                       << "Quorvin,Z500,A-1";
        QTest::newRow("date that is no date")
            << QStringList { "history", "list", "--since", "yesterday" } << 64 << "ISO 8601";
        // "--newer" is a mark for the test itself. It is taken out of the arguments before the
        // program runs and makes the test raise the schema version instead.
        QTest::newRow("newer schema") << QStringList { "history", "list", "--newer" } << 65 << "newer";
        // Listing does not create a missing file, unlike openStore() in this test, which asks for
        // that.
        QTest::newRow("missing file")
            << QStringList { "history", "list", "--store", "sqlite:/nonexistent/h.sqlite" } << 74
            << "no history yet";
        QTest::newRow("server not there")
            << QStringList { "history", "list", "--store",
                             QStringLiteral("postgresql://nobody@127.0.0.1:%1/h").arg(closedPort()) }
            << 74 << "postgresql://nobody@127.0.0.1";
    }

    void storeFailures()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        {
            auto opened = openStore();
            QVERIFY(opened);
            Reading other = historyReading("A-1");
            // Same serial, different model: this makes the ambiguity that the "shared serial" row
            // needs. The other rows work with the same two readings.
            other.identity.model = QStringLiteral("Z500");
            StoreError error;
            for (const Reading &reading : { historyReading("A-1"), other })
                QVERIFY(opened->record(reading, { "h", 1, "v", "test" }, std::nullopt, &error));
            // removeAll() returns how many it removed, so the version is raised only for the row
            // that carried the mark. One above the latest is the smallest version this program
            // cannot know.
            if (arguments.removeAll("--newer"))
                opened->database().run("UPDATE schema_version SET version = ?",
                                       { Schema::latestVersion() + 1 }, &error);
        }
        // Rows about the address bring their own store and keep it; the others get the history
        // filled above.
        if (!arguments.contains("--store"))
            arguments << "--store" << store;
        const CommandRun run = runErrorTerms(arguments);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.errors.contains(message), qPrintable(run.errors));
        // Holds for every row, but matters for the address with a password: the refusal must not
        // repeat it.
        QVERIFY(!run.errors.contains("hunter2"));
    }

    // People's marks: a note, an exclusion that drift honours, a deletion that asks first.
    void notesExclusionsAndDeletion()
    {
        {
            auto opened = openStore();
            QVERIFY(opened);
            StoreError error;
            // Each seed gives a different calibration. With equal ones the later readings would
            // count as already stored, and the ids 2 and 3 used below would not exist.
            for (int seed : { 1, 2, 3 })
                QVERIFY(opened->record(historyReading("A-1", seed), { "h", 1, "v", "test" },
                                       std::nullopt, &error));
        }
        QCOMPARE(history({ "note", "2", "new cable;\n'torque' 8 in-lb" }).exitCode, 0);
        QCOMPARE(history({ "exclude", "2" }).exitCode, 0);
        const QJsonArray rows = jsonArray(history({ "list", "--json" }).out);
        QCOMPARE(rows.at(1)["note"].toString(), QStringLiteral("new cable;\n'torque' 8 in-lb"));
        QVERIFY(rows.at(1)["excluded"].toBool());
        const QJsonArray drift = jsonArray(
            history({ "drift", "--instrument", "A-1", "--term", "Directivity Port 1", "--json" }).out);
        // The excluded reading 2 stays in the list but is left out of the drift, so the second
        // drift row is reading 3.
        QCOMPARE(drift.size(), 2);
        QCOMPARE(drift.at(1)["id"].toInt(), 3);

        QStringList remove { "history", "delete", "3", "--store", store };
        // Without "--yes" the command asks on the error output. An answer of "n" ends it with 64
        // and leaves all three readings in place.
        CommandRun run = runWithInput(remove, "n\n");
        QCOMPARE(run.exitCode, 64);
        QVERIFY(run.errors.contains("Delete reading 3"));
        QCOMPARE(jsonArray(history({ "list", "--json" }).out).size(), 3);
        run = runWithInput(remove, "y\n");
        QCOMPARE(run.exitCode, 0);
        // "--yes" skips the question. Of readings 1 to 3 only the excluded number 2 is left, which
        // shows that exclusion does not remove it.
        QCOMPARE(history({ "delete", "1", "--yes" }).exitCode, 0);
        QCOMPARE(jsonArray(history({ "list", "--json" }).out).size(), 1);
    }

    // Drift from the summaries and, for a frequency range or the change since the first
    // reading, from the values; excluded readings and other terms do not count.
    void driftStatistics_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QVector<double>>("values");

        // Directivity Port 1 at 0.01, 0.02, 0.04 everywhere but for 0.5 at its first point.
        const double spike = 20 * std::log10(0.5);
        // With no range the highest value wins. The first point of 0.5 is about -6 dB, far above
        // the -28 dB of 0.04, so all three readings give the same figure.
        QTest::newRow("max-db") << QStringList {} << QVector<double> { spike, spike, spike };
        // Starting at 1 GHz leaves out the first point at 300 kHz. What remains is flat: 0.01,
        // 0.02 and 0.04 give -40, about -34 and about -28 dB.
        QTest::newRow("max-db in a range")
            << QStringList { "--from-hz", "1e9", "--to-hz", "20e9" } << QVector<double> { -40, 20 * std::log10(0.02), 20 * std::log10(0.04) };
        // Each reading is set against the first one. The ratios 1, 2 and 4 give 0, about 6 and
        // about 12 dB. The range is needed here too, as the first point is 0.5 in all three and
        // does not change.
        QTest::newRow("change-from-first")
            << QStringList { "--stat", "change-from-first", "--from-hz", "1e9", "--to-hz", "20e9" }
            << QVector<double> { 0, 20 * std::log10(2.0), 20 * std::log10(4.0) };
    }

    void driftStatistics()
    {
        QFETCH(QStringList, options);
        QFETCH(QVector<double>, values);
        {
            auto opened = openStore();
            QVERIFY(opened);
            StoreError error;
            for (int k = 0; k < 3; ++k) {
                Reading reading = historyReading("A-1", k, 21);
                // 1 << k doubles the level with each reading: 0.01, 0.02, 0.04. The fill has to
                // come before the first point is set, or it would overwrite it.
                reading.terms[0].values.fill(0.01 * (1 << k));
                reading.terms[0].values[0] = 0.5; // at 300 kHz
                QVERIFY(opened->record(reading, { "h", 1, "v", "test" }, std::nullopt, &error));
            }
        }
        const CommandRun run = history(QStringList { "drift", "--instrument", "Quorvin,Z427,A-1",
                                                     "--term", "Directivity Port 1", "--json" } + options);
        QCOMPARE(run.exitCode, 0);
        const QJsonArray rows = jsonArray(run.out);
        // The sizes are compared first, because the loop runs over the rows and reads the expected
        // values by the same index.
        QCOMPARE(rows.size(), values.size());
        for (int i = 0; i < rows.size(); ++i) {
            QCOMPARE(rows.at(i)["id"].toInt(), i + 1);
            // The values come back through a logarithm and decimal text, so a tiny difference is
            // allowed. On failure the number is printed with 17 digits, enough to tell any two
            // doubles apart.
            QVERIFY2(qAbs(rows.at(i)["value"].toDouble() - values.at(i)) < 1e-9,
                     qPrintable(QString::number(rows.at(i)["value"].toDouble(), 'g', 17)));
        }
    }
};

// The program under test runs in processes of its own, so this one needs an application object but
// no screen.
QTEST_GUILESS_MAIN(tst_HistoryCli)
#include "tst_historycli.moc"
