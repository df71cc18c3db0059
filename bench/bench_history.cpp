// SPDX-License-Identifier: GPL-3.0-or-later
// The history store's costs, on SQLite and on a PostgreSQL server started for the run: storing
// one reading, a drift series and a listing over 10,000 readings, and the space a reading
// takes beside its raw bytes.

#include "historyfixtures.h"
#include "postgresqlserver.h"

#include "history/historystore.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Filling a store with 10,000 readings takes longer than Qt Test's five minutes for one
// function on a slow machine.
void allowLongFunctions()
{
    if (qEnvironmentVariableIsEmpty("QTEST_FUNCTION_TIMEOUT"))
        qputenv("QTEST_FUNCTION_TIMEOUT", "3600000");
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(allowLongFunctions)

class bench_History : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<PostgresqlServer> server;
    QTemporaryDir folder;
    int stores = 0;
    int seed = 0;

    bool onPostgresql() const
    {
        QFETCH_GLOBAL(QString, database);
        return database == QLatin1String("postgresql");
    }

    // A new, empty store of this row's kind.
    std::unique_ptr<HistoryStore> newStore()
    {
        const int number = ++stores;
        const QString address = onPostgresql()
            ? server->createDatabase(QStringLiteral("bench%1").arg(number))
            : QStringLiteral("sqlite:") + folder.filePath(QStringLiteral("bench%1.sqlite").arg(number));
        StoreError error;
        auto store = HistoryStore::open(*StoreAddresses::parse(address).address,
                                        StoreDatabase::Missing::Create, &error);
        if (!store)
            qWarning("%s", qPrintable(error.message));
        return store;
    }

    bool record(HistoryStore &store, const Reading &reading)
    {
        StoreError error;
        const bool ok = store.record(reading, { "bench", 5025, "bench", "record" }, std::nullopt, &error)
                            .has_value();
        if (!ok)
            qWarning("%s", qPrintable(error.message));
        return ok;
    }

    // The bytes the store's tables and indexes take.
    qint64 storeBytes(HistoryStore &store)
    {
        StoreError error;
        QSqlQuery query = onPostgresql()
            ? store.database().run("SELECT pg_database_size(current_database())", {}, &error)
            : store.database().run("SELECT page_count * page_size FROM pragma_page_count(), pragma_page_size()", {}, &error);
        return query.next() ? query.value(0).toLongLong() : -1;
    }

    // One for SQLite, one for PostgreSQL.
    std::unique_ptr<HistoryStore> many[2];

    // 10,000 readings of one instrument, each a different calibration of a few points, made
    // once for each database: the listing and drift read summaries, whose size does not
    // depend on the points.
    HistoryStore *manyReadings()
    {
        std::unique_ptr<HistoryStore> &store = many[onPostgresql() ? 1 : 0];
        if (store)
            return store.get();
        store = newStore();
        for (int i = 0; store && i < 10000; ++i)
            record(*store, historyReading(QStringLiteral("21045123"), i, 11));
        return store.get();
    }

private slots:
    void initTestCase_data()
    {
        QTest::addColumn<QString>("database");
        QTest::newRow("sqlite") << QStringLiteral("sqlite");
        QTest::newRow("postgresql") << QStringLiteral("postgresql");
    }

    void initTestCase()
    {
        server = std::make_unique<PostgresqlServer>();
        if (!server->unavailable().isEmpty())
            qWarning("The PostgreSQL rows are skipped: %s", qPrintable(server->unavailable()));
    }

    void cleanupTestCase()
    {
        for (auto &store : many)
            store.reset();
    }

    void init()
    {
        if (onPostgresql() && !server->unavailable().isEmpty())
            QSKIP(qPrintable(server->unavailable()));
    }

    // Target: under 50 ms for 12 terms of 16,001 points on SQLite.
    void storeOneReading_data()
    {
        QTest::addColumn<int>("points");
        QTest::newRow("1601 points") << 1601;
        QTest::newRow("16001 points") << 16001;
    }

    void storeOneReading()
    {
        QFETCH(int, points);
        auto store = newStore();
        QVERIFY(store);
        // Each round stores a new calibration: the same one would only move "last seen".
        QVector<Reading> readings;
        for (int i = 0; i < 8; ++i)
            readings.append(historyReading(QStringLiteral("21045123"), ++seed, points));
        int next = 0;
        QBENCHMARK
        {
            Reading reading = readings.at(next++ % readings.size());
            reading.completedAt = reading.completedAt.addSecs(next);
            reading.terms[0].values[0] += std::complex<double>(next * 1e-12, 0);
            QVERIFY(record(*store, reading));
        }
    }

    // Target: under 50 ms for a drift series over 10,000 readings.
    void driftOver10000Readings()
    {
        HistoryStore *store = manyReadings();
        QVERIFY(store);
        StoreError error;
        const auto instrument = store->instrument(QStringLiteral("21045123"), &error);
        QVERIFY(instrument);
        QVector<DriftRow> rows;
        QBENCHMARK
        {
            rows = store->termHistory(instrument->id, QStringLiteral("Directivity Port 1"), &error);
        }
        QCOMPARE(rows.size(), 10000);
    }

    // Target: under 100 ms to list 10,000 readings.
    void listOf10000Readings()
    {
        HistoryStore *store = manyReadings();
        QVERIFY(store);
        StoreError error;
        QVector<ReadingRow> rows;
        QBENCHMARK
        {
            rows = store->list({}, &error);
        }
        QCOMPARE(rows.size(), 10000);
    }

    // Target: a reading takes within 10 % of its raw bytes (the terms and the frequencies as
    // doubles) at 1,601 points and more. Printed, not timed.
    void sizePerReading_data() { storeOneReading_data(); }
    void sizePerReading()
    {
        QFETCH(int, points);
        auto store = newStore();
        QVERIFY(store);
        QVERIFY(record(*store, historyReading(QStringLiteral("21045123"), ++seed, points)));
        const qint64 before = storeBytes(*store);
        const int readings = 40;
        for (int i = 0; i < readings; ++i)
            QVERIFY(record(*store, historyReading(QStringLiteral("21045123"), ++seed, points)));
        const double perReading = double(storeBytes(*store) - before) / readings;
        const double raw = 8.0 * points + 12 * 16.0 * points;
        qInfo("%d points: %.0f bytes per reading, raw %.0f: %.1f %% more",
              points, perReading, raw, 100 * (perReading / raw - 1));
        QVERIFY(perReading > 0);
    }
};

QTEST_GUILESS_MAIN(bench_History)
#include "bench_history.moc"
