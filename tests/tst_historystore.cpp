// SPDX-License-Identifier: GPL-3.0-or-later
// The history store, each test once on an SQLite file in a temporary folder and once on a
// real PostgreSQL server that the test starts (skipped, saying so, where the server's
// package is not installed).

#include "historyfixtures.h"
#include "postgresqlserver.h"

#include "history/historystore.h"
#include "history/schema.h"
#include "history/termblob.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <memory>

namespace {

// These are the values of the global data column, compared again in onPostgresql(), so the two
// places cannot drift apart.
const QString Sqlite = QStringLiteral("sqlite");
const QString Postgresql = QStringLiteral("postgresql");

// A text that would break any statement made by pasting it in.
QString hostile(int length)
{
    // Quotes of both kinds, a backslash, a control character and a letter outside Latin-1 each put
    // another part of quoting or encoding to the test.
    QString text = QStringLiteral("'; DROP TABLE readings; -- \"quoted\" \\ \x01 Ω ");
    while (text.size() < length)
        text += QStringLiteral("x'\";");
    // The text is cut to exactly the length asked for, even if that falls inside a pattern, so a
    // store that shortens long texts is noticed.
    return text.left(length);
}

// Compares the stored representation. The == operator would take 0.0 and -0.0 for equal and a NaN
// for different from itself.
bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The file is hashed as a stream of bytes, so any change to it shows. A file that cannot be opened
// gives the hash of no data.
QByteArray fileHash(const QString &path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (file.open(QIODevice::ReadOnly))
        hash.addData(&file);
    return hash.result();
}

} // namespace

// The address is what ties a test together: init() sets it, and openStore(), rawConnection() and
// the writer processes all use it, so a test can close its store and open the same database again.
class tst_HistoryStore : public QObject
{
    Q_OBJECT

private:
    // Started once for the whole run and shared by the tests, which are kept apart by a database
    // each.
    std::unique_ptr<PostgresqlServer> server;
    std::unique_ptr<QTemporaryDir> folder;
    QString address;
    // Never reset, so each test on PostgreSQL gets a database name not used before in this run:
    // history1, history2 and so on.
    int databases = 0;

    // Reads the global row, not the test's own data, so it works in tests with and without a data
    // function.
    bool onPostgresql() const
    {
        QFETCH_GLOBAL(QString, database);
        return database == Postgresql;
    }

    // An address that does not parse is a mistake in the test setup and ends the program at once,
    // which lets callers use the result without checking it.
    StoreAddress storeAddress(const QString &text) const
    {
        const AddressResult parsed = StoreAddresses::parse(text);
        if (!parsed.address)
            qFatal("%s", qPrintable(parsed.error));
        return *parsed.address;
    }

    // Creates the database's contents if needed. A test that expects a refusal passes its own
    // error and checks it; without one, the reason is printed here, as the caller sees only a null
    // store.
    std::unique_ptr<HistoryStore> openStore(StoreError *error = nullptr)
    {
        StoreError local;
        auto store = HistoryStore::open(storeAddress(address), StoreDatabase::Missing::Create,
                                        error ? error : &local);
        if (!error && !store)
            qWarning("%s", qPrintable(local.message));
        return store;
    }

    // A result that is not stored has two meanings: with a valid id the calibration was already
    // there, with -1 the store failed. The host and front end of the default context are the ones
    // readingComesBackExactly() looks for.
    RecordResult record(HistoryStore &store, const Reading &reading,
                        const RecordContext &context = { "vna.lab", 5025, "21.1.1", "record" })
    {
        StoreError error;
        const auto result = store.record(reading, context, std::nullopt, &error);
        if (!result)
            qWarning("%s", qPrintable(error.message));
        return result.value_or(RecordResult { false, -1 });
    }

    // A connection to this test's store that does not prepare the schema, as another program
    // or an older version would see it.
    QSqlDatabase rawConnection(const QString &name)
    {
        const StoreAddress store = storeAddress(address);
        // Qt keeps the connection registered under this name after the returned object is gone, so
        // the caller has to close it and call removeDatabase().
        QSqlDatabase database
            = QSqlDatabase::addDatabase(onPostgresql() ? "QPSQL" : "QSQLITE", name);
        if (onPostgresql()) {
            database.setHostName(store.host);
            database.setPort(store.port);
            database.setUserName(store.user);
            database.setDatabaseName(store.database);
        } else {
            database.setDatabaseName(store.path);
        }
        database.open();
        return database;
    }

    // Gives -1 for a writer that crashed or did not end within two minutes, so comparing with 0
    // covers these cases too. What the writer printed as its error goes to the test log.
    int writerExitCode(QProcess &process)
    {
        if (!process.waitForFinished(120000))
            return -1;
        if (process.exitCode() != 0)
            qWarning("%s", process.readAllStandardError().constData());
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

private slots:
    // A global table: Qt Test runs every test once for each of its rows, combined with the test's
    // own rows where it has them.
    void initTestCase_data()
    {
        QTest::addColumn<QString>("database");
        QTest::newRow("sqlite") << Sqlite;
        QTest::newRow("postgresql") << Postgresql;
    }

    void initTestCase()
    {
        // A server that cannot be had is only a warning here, because failing or skipping at this
        // point would take the SQLite rows with it; init() skips the others one by one.
        server = std::make_unique<PostgresqlServer>();
        if (!server->unavailable().isEmpty())
            qWarning("The PostgreSQL rows are skipped: %s", qPrintable(server->unavailable()));
    }

    void init()
    {
        folder = std::make_unique<QTemporaryDir>();
        QVERIFY(folder->isValid());
        // The file is only named here, not created, so a test may fill it by other means before
        // the store is opened, as loadVersionOne() does.
        if (!onPostgresql()) {
            address = QStringLiteral("sqlite:") + folder->filePath("history.sqlite");
            return;
        }
        if (!server->unavailable().isEmpty())
            QSKIP(qPrintable(QStringLiteral("no PostgreSQL: ") + server->unavailable()));
        address = server->createDatabase(QStringLiteral("history%1").arg(++databases));
        QVERIFY2(!address.isEmpty(), qPrintable(server->lastError));
    }

    void cleanup()
    {
        // The stores are local to the tests and already closed by now, so the SQLite file can be
        // deleted with its folder.
        folder.reset();
    }

    // Strings that would break a pasted statement, and values whose bits matter, come back
    // exactly; the summaries are those of the values.
    void readingComesBackExactly()
    {
        Reading reading = historyReading(hostile(2000));
        reading.identity.maker = hostile(300);
        reading.identity.model = QStringLiteral("Z427; DELETE FROM instruments");
        reading.calibrationReply = QStringLiteral("CAL ON,\"F2\",'SOLT'; --");
        // Qt binds a null text as NULL; an instrument may answer no software version.
        reading.identity.software = QString();
        reading.information.append({ hostile(50), hostile(2000) });
        reading.leftOut.append({ QStringLiteral("Isolation Port 2 to Port 1"), 3, hostile(40) });
        // The smallest double above zero and one near the largest magnitude: a way through decimal
        // text with too few digits, or through a narrower type, would change them.
        reading.terms[1].values[2] = { std::numeric_limits<double>::denorm_min(), -1e308 };

        auto store = openStore();
        QVERIFY(store);
        const RecordResult stored = record(*store, reading);
        QVERIFY(stored.stored);

        // Read back through the same open store; the fields are compared one by one so that a
        // failure tells which of them changed.
        StoreError error;
        const auto back = store->reading(stored.readingId, &error);
        QVERIFY2(back, qPrintable(error.message));
        QCOMPARE(back->identity.maker, reading.identity.maker);
        QCOMPARE(back->identity.model, reading.identity.model);
        QCOMPARE(back->identity.serial, reading.identity.serial);
        QCOMPARE(back->calibrationReply, reading.calibrationReply);
        QCOMPARE(back->completedAt, reading.completedAt);
        QCOMPARE(back->information.last().value, hostile(2000));
        QCOMPARE(back->leftOut.size(), 1);
        QCOMPARE(back->leftOut.first().value, hostile(40));
        QCOMPARE(back->frequenciesHz, reading.frequenciesHz);
        QCOMPARE(back->terms.size(), reading.terms.size());
        for (int t = 0; t < reading.terms.size(); ++t) {
            QCOMPARE(back->terms.at(t).name, reading.terms.at(t).name);
            QCOMPARE(back->terms.at(t).catalogueIndex, reading.terms.at(t).catalogueIndex);
            for (int i = 0; i < reading.points(); ++i) {
                // QCOMPARE on doubles allows a small difference, so the values are compared bit by
                // bit instead.
                const auto a = back->terms.at(t).values.at(i);
                const auto b = reading.terms.at(t).values.at(i);
                QVERIFY2(sameBits(a.real(), b.real()) && sameBits(a.imag(), b.imag()),
                         qPrintable(QStringLiteral("term %1 point %2").arg(t).arg(i)));
            }
        }

        const auto details = store->details(stored.readingId, &error);
        QVERIFY(details);
        QCOMPARE(details->host, QStringLiteral("vna.lab"));
        QCOMPARE(details->frontEnd, QStringLiteral("record"));
        // The expected summary is computed from the values in memory, for the term that holds the
        // two extreme values, so the stored numbers must match what the core makes of them.
        const TermSummary expected = TermSummaries::summarize(
            1, reading.terms.at(1).name, reading.terms.at(1).values, reading.frequenciesHz);
        QCOMPARE(details->terms.at(1).whole.maxDb, expected.whole.maxDb);
        QCOMPARE(details->terms.at(1).whole.meanDb, expected.whole.meanDb);
        QCOMPARE(details->terms.at(1).bands.size(), TermSummaries::BandCount);
        QCOMPARE(details->terms.at(1).bands.last().maxDb, expected.bands.last().maxDb);
        QVERIFY(std::isnan(details->terms.at(1).changeDb)); // nothing before it
    }

    // Polling one calibration stores it once; one bit of one value is another calibration;
    // going back to an earlier calibration is a new record, since only the latest counts.
    void sameCalibrationIsOneRecord()
    {
        auto store = openStore();
        QVERIFY(store);
        Reading first = historyReading("21045123", 1);
        const RecordResult a = record(*store, first);
        QVERIFY(a.stored);

        Reading again = first;
        // Only the time differs, by fifteen minutes, and the time is not part of what makes a
        // calibration the same. The store then answers with the id it already has.
        again.completedAt = first.completedAt.addSecs(900);
        const RecordResult polled = record(*store, again);
        QVERIFY(!polled.stored);
        QCOMPARE(polled.readingId, a.readingId);

        Reading oneBit = again;
        oneBit.completedAt = again.completedAt.addSecs(900);
        // The standard lets a complex double be viewed as an array of two doubles; element 0 is
        // the real part.
        double &value = reinterpret_cast<double(&)[2]>(oneBit.terms[11].values[7])[0];
        // Moves to the neighbouring double in the direction of 1.0, the smallest change there can
        // be, so a comparison with any tolerance would miss it.
        value = std::nextafter(value, 1.0);
        const RecordResult changed = record(*store, oneBit);
        QVERIFY(changed.stored);
        QVERIFY(changed.readingId != a.readingId);

        // The values are those of the first record, but the latest one is the changed reading, so
        // this counts as new.
        Reading back = first;
        back.completedAt = oneBit.completedAt.addSecs(900);
        QVERIFY(record(*store, back).stored);

        Reading otherReply = back;
        // One space at the end of the reply is enough for another calibration, with all values
        // unchanged.
        otherReply.calibrationReply += QLatin1Char(' ');
        QVERIFY(record(*store, otherReply).stored);

        StoreError error;
        // Four are kept: the first, the one with the changed bit, the return to the first and the
        // one with the other reply. The polled one is missing.
        QCOMPARE(store->list({}, &error).size(), 4);
    }

    // The summaries hold the change since the instrument's previous reading, from the core's
    // comparison; an excluded reading is not the previous one.
    void changeSincePreviousReading()
    {
        auto store = openStore();
        QVERIFY(store);
        const Reading base = historyReading("21045123", 1);
        record(*store, base);

        Reading worse = historyReading("21045123", 2);
        worse.terms[0].values[5] *= 2.0; // +6.02 dB at one point
        const qint64 second = record(*store, worse).readingId;
        StoreError error;
        auto details = store->details(second, &error);
        QVERIFY(details);
        // The seed scales the fixture's values, by 1.001 for seed 1 and 1.002 for seed 2. With the
        // doubling, the change is 20 log10(2 x 1.002 / 1.001), about 6.03 dB, and it must be
        // reported at the frequency of point 5.
        QVERIFY(qAbs(details->terms.at(0).changeDb - 20 * std::log10(2.0 * 1.002 / 1.001)) < 1e-9);
        QCOMPARE(details->terms.at(0).changeAtHz, worse.frequenciesHz.at(5));

        // The exclusion has to come before the third reading is recorded, as that is when the
        // previous reading matters. Against the first one the change is then 20 log10(1.003 /
        // 1.001), about 0.017 dB.
        QVERIFY(store->setExcluded(second, true, &error));
        const qint64 third = record(*store, historyReading("21045123", 3)).readingId;
        details = store->details(third, &error);
        QVERIFY(details);
        // Compared with the first reading, not with the excluded second one (-6 dB).
        QVERIFY2(qAbs(details->terms.at(0).changeDb - 20 * std::log10(1.003 / 1.001)) < 1e-9,
                 qPrintable(QString::number(details->terms.at(0).changeDb)));
    }

    // What people do to a history: a note, an exclusion, a deletion that takes the terms with
    // it; an id that is not there is an error of its own kind.
    void notesExclusionsAndDeletion()
    {
        auto store = openStore();
        QVERIFY(store);
        const qint64 id = record(*store, historyReading("21045123", 1)).readingId;
        const qint64 other = record(*store, historyReading("21045123", 2)).readingId;
        StoreError error;
        QVERIFY(store->setNote(id, hostile(500) + "\nnew cable", &error));
        QVERIFY(store->setExcluded(id, true, &error));
        // The store lists the oldest first, the reverse of the history page, so the first row is
        // the reading with the note and the exclusion.
        auto rows = store->list({}, &error);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.first().note, hostile(500) + "\nnew cable");
        QVERIFY(rows.first().excluded);
        QVERIFY(!rows.last().excluded);

        QVERIFY(store->remove(id, &error));
        QVERIFY(!store->reading(id, &error));
        QCOMPARE(error.kind, StoreError::Kind::UnknownId);
        // Cleared so that the next check cannot pass on the kind left by the call before.
        error = {};
        QVERIFY(!store->remove(id, &error));
        QCOMPARE(error.kind, StoreError::Kind::UnknownId);
        error = {};
        // Asks the table directly, because the terms of a removed reading can no longer be reached
        // through the store.
        QSqlQuery terms = store->database().run("SELECT count(*) FROM terms WHERE reading_id = ?",
                                                { id }, &error);
        QVERIFY(terms.next());
        QCOMPARE(terms.value(0).toInt(), 0);
        // The deletion must not reach the neighbouring reading of the same instrument.
        QVERIFY(store->reading(other, &error));
    }

    // A bare serial names an instrument only when no other instrument has it.
    void instrumentByName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("model"); // empty: refused

        QTest::newRow("unique serial") << "B-2" << "Z427";
        // Two instruments, a Z427 and a Z500, carry the serial A-1, so the serial alone is refused
        // and the full form in the next row is needed.
        QTest::newRow("shared serial") << "A-1" << "";
        QTest::newRow("maker, model, serial") << "Quorvin,Z500,A-1" << "Z500";
        QTest::newRow("unknown serial") << "C-3" << "";
        QTest::newRow("unknown model") << "Quorvin,Z999,A-1" << "";
    }

    void instrumentByName()
    {
        QFETCH(QString, name);
        QFETCH(QString, model);
        auto store = openStore();
        QVERIFY(store);
        // Same maker and serial as the first reading and another model, which makes it an
        // instrument of its own.
        Reading other = historyReading("A-1");
        other.identity.model = QStringLiteral("Z500");
        for (const Reading &reading : { historyReading("A-1"), other, historyReading("B-2") })
            record(*store, reading);
        StoreError error;
        const auto found = store->instrument(name, &error);
        QCOMPARE(found.has_value(), !model.isEmpty());
        if (found) {
            QCOMPARE(found->model, model);
            return;
        }
        QCOMPARE(error.kind, StoreError::Kind::UnknownId);
        // The refusal names both candidates in the form that instrument() accepts, so the user can
        // copy one of them.
        if (name == QLatin1String("A-1"))
            QVERIFY2(error.message.contains("Quorvin,Z427,A-1")
                         && error.message.contains("Quorvin,Z500,A-1"),
                     qPrintable(error.message));
    }

    void listFilters()
    {
        auto store = openStore();
        QVERIFY(store);
        // The seed counts minutes, so the readings of A-1 are at 0, 60, 120 and 180 minutes, and
        // the one of B-2 at 90 falls between two of them.
        for (int seed = 0; seed < 4; ++seed)
            record(*store, historyReading("A-1", seed * 60)); // an hour apart
        record(*store, historyReading("B-2", 90));
        StoreError error;
        const auto a = store->instrument("A-1", &error);
        QVERIFY(a);
        // This reading is never stored; it only supplies the time that belongs to minute 60.
        const QDateTime start = historyReading("x", 60).completedAt;
        QCOMPARE(store->list({ a->id, {}, {} }, &error).size(), 4);
        // From minute 60 on there are three readings of A-1 and the one of B-2, so the four here
        // are not the same four as above.
        QCOMPARE(store->list({ {}, start, {} }, &error).size(), 4);
        // Both ends count: minutes 60 and 120 are in the window. The reading of B-2 at 90 is kept
        // out by the instrument, not by the time.
        const auto window = store->list({ a->id, start, start.addSecs(3600) }, &error);
        QCOMPARE(window.size(), 2);
        QCOMPARE(window.first().completedAt, start);
        QVERIFY(!error);
    }

    // A history written at version 1 opens migrated, with its reading intact.
    void versionOneIsMigrated()
    {
        // Has to run before the store is opened, since opening an empty database would create the
        // current schema and leave nothing to migrate.
        QVERIFY(loadVersionOne());

        auto store = openStore();
        QVERIFY(store);
        StoreError error;
        QCOMPARE(Schema::version(store->database(), &error), Schema::latestVersion());
        const auto rows = store->list({}, &error);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().instrument.serial, QStringLiteral("21045123"));
        // A migrated reading starts with an empty note and is not excluded, so it takes part in
        // comparisons like any other.
        QCOMPARE(rows.first().note, QString());
        QVERIFY(!rows.first().excluded);
        const auto reading = store->reading(rows.first().id, &error);
        QVERIFY2(reading, qPrintable(error.message));
        // These numbers are the contents of the fixture file, decoded from the blobs it holds; the
        // two must be changed together.
        QCOMPARE(reading->frequenciesHz, QVector<double>({ 1e9, 2e9, 3e9 }));
        QCOMPARE(reading->terms.size(), 3);
        QCOMPARE(reading->terms.at(2).values.at(0), std::complex<double>(0.98, 0.1));
        // The migrated store takes new readings.
        QVERIFY(record(*store, historyReading("21045123", 5)).stored);
    }

    // A store of a newer schema is refused with both versions named, and not changed.
    void newerSchemaIsRefusedUntouched()
    {
        {
            // The block closes the store before the file is hashed, so nothing that closing writes
            // can be mistaken for a change made by the refused opening.
            auto store = openStore();
            QVERIFY(store);
            record(*store, historyReading("21045123"));
            StoreError error;
            // The tables stay those of the current schema; only the number is raised, so the
            // refusal can rest on nothing but the version.
            store->database().run("UPDATE schema_version SET version = ?",
                                  { Schema::latestVersion() + 7 }, &error);
            QVERIFY(!error);
        }
        const QString path = storeAddress(address).path;
        const QByteArray before = onPostgresql() ? QByteArray() : fileHash(path);
        StoreError error;
        QVERIFY(!openStore(&error));
        QCOMPARE(error.kind, StoreError::Kind::NewerSchema);
        QVERIFY2(error.message.contains(QString::number(Schema::latestVersion() + 7))
                     && error.message.contains(QString::number(Schema::latestVersion())),
                 qPrintable(error.message));
        if (!onPostgresql()) {
            QCOMPARE(fileHash(path), before);
            // A write could also sit in the write-ahead log while the main file keeps its hash, so
            // the log must be absent or empty.
            QVERIFY(!QFile::exists(path + "-wal") || QFileInfo(path + "-wal").size() == 0);
        }
    }

    // Several processes writing at once: every reading is there, the database is sound.
    void manyWritersLoseNothing()
    {
        QVERIFY(openStore()); // the schema exists before the writers start
        const int writers = 4;
        const int each = 10;
        // A QProcess can be neither copied nor moved, so the vector holds pointers. The writers
        // are all started before the first is waited for, or they would run one after another.
        std::vector<std::unique_ptr<QProcess>> processes;
        for (int w = 0; w < writers; ++w) {
            processes.push_back(std::make_unique<QProcess>());
            // Writers 0 and 2 share B-2, and 1 and 3 share A-1, so they compete for the same
            // instrument as well as for the database.
            processes.back()->start(QStringLiteral(HISTORYWRITER_PATH),
                                    { address, w % 2 ? "A-1" : "B-2", QString::number(each), "distinct" });
        }
        for (auto &process : processes)
            QCOMPARE(writerExitCode(*process), 0);

        auto store = openStore();
        QVERIFY(store);
        StoreError error;
        // Four writers with ten readings each make 40, and at twelve terms a reading the count
        // below is 480. A reading stored without all its terms would show there.
        QCOMPARE(store->list({}, &error).size(), writers * each);
        QSqlQuery terms = store->database().run("SELECT count(*) FROM terms", {}, &error);
        QVERIFY(terms.next());
        QCOMPARE(terms.value(0).toInt(), writers * each * 12);
        if (!onPostgresql()) {
            QSqlQuery check = store->database().run("PRAGMA integrity_check", {}, &error);
            QVERIFY(check.next());
            QCOMPARE(check.value(0).toString(), QStringLiteral("ok"));
        }
    }

    // Processes that record the same calibration at the same moment store it once.
    void sameCalibrationFromTwoProcessesIsStoredOnce()
    {
        // With the schema in place first, the writers compete over the readings alone and not over
        // creating the tables.
        QVERIFY(openStore());
        const int instruments = 15;
        std::vector<std::unique_ptr<QProcess>> processes;
        for (int w = 0; w < 3; ++w) {
            processes.push_back(std::make_unique<QProcess>());
            // All three processes get the same arguments and so offer the same fifteen
            // calibrations, 45 attempts in all.
            processes.back()->start(QStringLiteral(HISTORYWRITER_PATH),
                                    { address, "S", QString::number(instruments), "same" });
        }
        int stored = 0;
        for (auto &process : processes) {
            QCOMPARE(writerExitCode(*process), 0);
            // Each writer reports what it stored on its standard output. Adding up the reports
            // shows that the losers of a race were told so, which the row count below cannot show.
            stored += QString::fromLatin1(process->readAllStandardOutput()).count("stored ");
        }
        QCOMPARE(stored, instruments);
        auto store = openStore();
        QVERIFY(store);
        StoreError error;
        QCOMPARE(store->list({}, &error).size(), instruments);
    }

    // A file that is not a database, or only the first part of one, is refused as damaged
    // and left as it was.
    void damagedFileIsRefusedUntouched_data()
    {
        QTest::addColumn<QString>("damage");
        // Each way of damage meets the store at another point: no database header at all, a good
        // header with pages missing, and a good header followed by pages of rubbish.
        QTest::newRow("not a database") << "text";
        QTest::newRow("truncated") << "truncated";
        QTest::newRow("overwritten middle") << "overwritten";
    }

    void damagedFileIsRefusedUntouched()
    {
        if (onPostgresql())
            QSKIP("a file's damage is SQLite's");
        QFETCH(QString, damage);
        const QString path = storeAddress(address).path;
        {
            auto store = openStore();
            QVERIFY(store);
            // Twenty readings of 401 points make the file large enough for a third of it to cut
            // off data and for the overwriting to stay within it.
            for (int seed = 0; seed < 20; ++seed)
                record(*store, historyReading("21045123", seed, 401));
            StoreError error;
            // Moves what is in the write-ahead log into the main file and empties the log.
            // Otherwise the damage could miss the data, or the log could cover it up.
            store->database().run("PRAGMA wal_checkpoint(TRUNCATE)", {}, &error);
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        if (damage == "text") {
            // Emptied first, so that nothing of the database remains behind the 6000 bytes of
            // text.
            file.resize(0);
            file.write(QByteArray("maker,model\n").repeated(500));
        } else if (damage == "truncated") {
            file.resize(file.size() / 3);
        } else {
            // The first 4096 bytes, with SQLite's header, stay as they were, so the file still
            // looks like a database. The 32 KiB after them are overwritten.
            file.seek(4096);
            file.write(QByteArray(8192 * 4, '\xA5'));
        }
        file.close();
        const QByteArray before = fileHash(path);

        StoreError error;
        auto store = openStore(&error);
        if (store) {
            // The damage may lie past what opening reads: then storing finds it.
            store->record(historyReading("21045123", 99, 401), { "h", 1, "v", "record" },
                          std::nullopt, &error);
            // The store is closed before the hash is taken, so a write made while closing would be
            // noticed too.
            store.reset();
        }
        QCOMPARE(error.kind, StoreError::Kind::Damaged);
        QVERIFY2(error.message.contains(path), qPrintable(error.message));
        QCOMPARE(fileHash(path), before);
    }

    // A role that may only read lists the history and is refused when it stores.
    void readOnlyRoleListsButCannotRecord()
    {
        if (!onPostgresql())
            QSKIP("roles are PostgreSQL's");
        {
            // The owner creates the tables first, because the grant below covers only tables that
            // exist when it is made.
            auto store = openStore();
            QVERIFY(store);
            record(*store, historyReading("21045123"));
        }
        // A grant belongs to one database, so it has to be made in this test's own and not in the
        // server's default one.
        const QString database = storeAddress(address).database;
        // Roles belong to the whole server and outlive a single database, so creating one that is
        // already there must not be an error.
        QVERIFY2(server->execute("DO $$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = "
                                 "'viewer') THEN CREATE ROLE viewer LOGIN; END IF; END $$"),
                 qPrintable(server->lastError));
        QVERIFY2(server->execute("GRANT SELECT ON ALL TABLES IN SCHEMA public TO viewer", database),
                 qPrintable(server->lastError));
        // Only the user changes, the database stays the same. The next init() sets a new address,
        // so the change does not last beyond this test.
        address.replace("postgresql://postgres@", "postgresql://viewer@");

        // Opening a store whose schema is current must succeed with the right to read alone, so it
        // may not depend on writing anything.
        auto store = openStore();
        QVERIFY(store);
        StoreError error;
        QCOMPARE(store->list({}, &error).size(), 1);
        // The seed differs from that of the stored reading, so this is a new calibration and the
        // store has to try to write it.
        QVERIFY(!store->record(historyReading("21045123", 4), { "h", 1, "v", "record" },
                               std::nullopt, &error));
        QCOMPARE(error.kind, StoreError::Kind::WriteFailed);
        QVERIFY2(error.message.contains("permission denied"), qPrintable(error.message));
        QVERIFY2(error.message.contains("postgresql://viewer@127.0.0.1"), qPrintable(error.message));
    }

private:
    // Runs the version-1 fixture's statements in this test's empty store, through a
    // connection of its own: opening the store would create the current schema first.
    bool loadVersionOne()
    {
        QFile fixture(QStringLiteral(TESTDATA_DIR "/history-v1.sql"));
        if (!fixture.open(QIODevice::ReadOnly | QIODevice::Text))
            return false;
        const bool pg = onPostgresql();
        // Matches a blob written as hexadecimal digits: {hex:00ff} becomes '\x00ff'::bytea on
        // PostgreSQL and X'00ff' on SQLite.
        const QRegularExpression hex(QStringLiteral("\\{hex:([0-9a-f]*)\\}"));
        bool ok = true;
        {
            // The block ends the life of the query and the connection object before
            // removeDatabase(), which Qt requires; otherwise it warns that the connection is still
            // in use.
            QSqlDatabase connection = rawConnection("fixture");
            QSqlQuery query(connection);
            // The fixture keeps each statement on one line, so splitting at line ends is enough
            // and no SQL has to be parsed. Empty lines and comment lines are passed over.
            for (QString line : QString::fromUtf8(fixture.readAll()).split('\n')) {
                if (line.isEmpty() || line.startsWith(QLatin1String("--")))
                    continue;
                // One fixture serves both databases: the placeholders in braces are replaced by
                // the type or clause that each of them uses.
                line.replace("{id}", pg ? "BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"
                                        : "INTEGER PRIMARY KEY AUTOINCREMENT");
                line.replace("{blob}", pg ? "BYTEA" : "BLOB");
                line.replace("{real}", pg ? "DOUBLE PRECISION" : "REAL");
                line.replace("{clustered}", pg ? "" : " WITHOUT ROWID");
                line.replace(hex, pg ? "'\\x\\1'::bytea" : "X'\\1'");
                // Stops at the first statement that fails, since later ones may build on it, and
                // prints the start of it; the connection is still closed and removed below.
                if (!query.exec(line)) {
                    qWarning("%s: %s", qPrintable(line.left(80)), qPrintable(query.lastError().text()));
                    ok = false;
                    break;
                }
            }
            connection.close();
        }
        QSqlDatabase::removeDatabase("fixture");
        return ok;
    }
};

// Nothing here needs a window, so a QCoreApplication is enough and the test runs without a
// display.
QTEST_GUILESS_MAIN(tst_HistoryStore)
#include "tst_historystore.moc"
