// SPDX-License-Identifier: GPL-3.0-or-later
// The window's listing a page at a time and the drift series, each test once on an SQLite
// file and once on a PostgreSQL server that the test starts (skipped, saying so, where the
// server's package is not installed).

#include "historyfixtures.h"
#include "postgresqlserver.h"

#include "history/driftseries.h"
#include "history/readingpages.h"
#include "history/schema.h"

#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>

namespace {

// Records made-up readings in a history store and checks what the page listing, the census and the
// drift series give back. The global rows of initTestCase_data run the test slots once per
// database. The server object is made once, while init opens a new store for each test row and
// cleanup drops it, so tests share no readings. Tests write through record and then query the same
// store, mostly through its database handle.
const QString Postgresql = QStringLiteral("postgresql");
// 20 log10(5): every value of a term five times larger.
const double FiveTimesDb = 20 * std::log10(5.0);

// Works on its own copy, so the caller's reading stays as it was. Multiplying by the factor shifts
// the term's level by 20 log10(factor): 5 gives about +13.98 dB, 0.1 gives -20 dB. The index must
// be one of the reading's terms.
Reading scaled(Reading reading, int term, double factor)
{
    for (auto &value : reading.terms[term].values)
        value *= factor;
    return reading;
}

// Keeps the order and any duplicates, so comparing the result also shows rows that are swapped or
// repeated.
QVector<qint64> idsOf(const QVector<ListedReading> &listed)
{
    QVector<qint64> ids;
    for (const ListedReading &reading : listed)
        ids.append(reading.row.id);
    return ids;
}

} // namespace

class tst_ReadingPages : public QObject
{
    Q_OBJECT

private:
    // Members are destroyed in reverse order: the store before the folder that holds its file, and
    // both before the server.
    std::unique_ptr<PostgresqlServer> server;
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<HistoryStore> store;
    // Not reset between tests, because they share one server and each needs a database name of its
    // own: pages1, pages2 and so on.
    int databases = 0;

    // Returns -1 after a warning when the store refuses the reading, so a check for an id above 0
    // fails in the calling test.
    qint64 record(const Reading &reading, const std::optional<AppliedProfile> &profile = {})
    {
        StoreError error;
        const auto result = store->record(reading, { "h", 1, "v", "test" }, profile, &error);
        if (!result)
            qWarning("%s", qPrintable(error.message));
        return result ? result->readingId : -1;
    }

    // Every page of `pageSize` rows that the filter selects, one after the other.
    QVector<ListedReading> allPages(const ListFilter &filter, int pageSize)
    {
        QVector<ListedReading> all;
        // Stays empty for the first page, which makes the listing start at the newest reading.
        std::optional<PageKey> after;
        // The bound ends the loop after 1000 pages, so a key that fails to advance gives a wrong
        // result instead of a hanging test.
        for (int guard = 0; guard < 1000; ++guard) {
            StoreError error;
            const auto page = ReadingPages::newestFirst(store->database(), filter, after, pageSize, &error);
            if (error)
                qWarning("%s", qPrintable(error.message));
            all += page;
            // A page that is not full is the last. When the rows divide evenly one more, empty
            // page is read: 16 rows at page size 1 take 17 queries. The check also ensures that
            // constLast below has a row, given a page size of at least 1.
            if (page.size() < pageSize)
                break;
            after = ReadingPages::keyOf(page.constLast().row);
        }
        return all;
    }

private slots:
    void initTestCase_data()
    {
        QTest::addColumn<QString>("database");
        QTest::newRow("sqlite") << QStringLiteral("sqlite");
        QTest::newRow("postgresql") << Postgresql;
    }

    void initTestCase()
    {
        server = std::make_unique<PostgresqlServer>();
        // Only a warning, so that the SQLite rows still run; init skips the PostgreSQL ones.
        if (!server->unavailable().isEmpty())
            qWarning("The PostgreSQL rows are skipped: %s", qPrintable(server->unavailable()));
    }

    void init()
    {
        // Reads the row of initTestCase_data, not the data of the single test.
        QFETCH_GLOBAL(QString, database);
        folder = std::make_unique<QTemporaryDir>();
        QVERIFY(folder->isValid());
        QString address = QStringLiteral("sqlite:") + folder->filePath("history.sqlite");
        if (database == Postgresql) {
            if (!server->unavailable().isEmpty())
                QSKIP(qPrintable(QStringLiteral("no PostgreSQL: ") + server->unavailable()));
            address = server->createDatabase(QStringLiteral("pages%1").arg(++databases));
            QVERIFY2(!address.isEmpty(), qPrintable(server->lastError));
        }
        StoreError error;
        // The SQLite file does not exist yet in the new folder, hence Missing::Create.
        store = HistoryStore::open(*StoreAddresses::parse(address).address,
                                   StoreDatabase::Missing::Create, &error);
        QVERIFY2(store, qPrintable(error.message));
    }

    void cleanup()
    {
        // The store goes before the folder, as its SQLite file lies there.
        store.reset();
        folder.reset();
    }

    // Pages of any size put together are the whole listing, newest first, each reading once,
    // also where readings share their time and a page ends between them.
    void pagesMakeTheWholeListing_data()
    {
        QTest::addColumn<int>("pageSize");
        QTest::addColumn<QString>("filter");
        QTest::newRow("one by one") << 1 << "none";
        // At least four readings of an instrument share one time and stand together in the
        // listing, so pages of 3 must break inside the tie. There the time alone cannot tell where
        // the next page starts.
        QTest::newRow("a page ends inside a tie") << 3 << "none";
        QTest::newRow("one page holds all") << 50 << "none";
        QTest::newRow("one instrument") << 2 << "instrument";
        QTest::newRow("a time range") << 2 << "range";
    }

    void pagesMakeTheWholeListing()
    {
        QFETCH(int, pageSize);
        QFETCH(QString, filter);
        // Two instruments taking turns; readings 3 to 6 of each complete at the same moment.
        for (int seed = 0; seed < 8; ++seed) {
            for (const QString &serial : { QStringLiteral("A-1"), QStringLiteral("B-2") }) {
                Reading reading = historyReading(serial, seed);
                if (seed >= 3 && seed <= 6)
                    reading.completedAt = historyReading(serial, 3).completedAt;
                QVERIFY(record(reading) > 0);
            }
        }
        ListFilter chosen;
        if (filter == QLatin1String("instrument")) {
            StoreError error;
            // The filter wants the store's own id, so it is looked up by serial number. Its 8
            // readings fill four pages of 2, and a fifth, empty page ends the loop.
            chosen.instrumentId = store->instrument(QStringLiteral("B-2"), &error)->id;
        } else if (filter == QLatin1String("range")) {
            // The range ends one second before reading 7, so that reading stays outside whether or
            // not the end itself counts as inside.
            chosen.since = historyReading("A-1", 2).completedAt;
            chosen.until = historyReading("A-1", 7).completedAt.addSecs(-1);
        }
        StoreError error;
        // The unpaged list serves as the reference. It runs oldest first, hence the reversal
        // before the comparison.
        QVector<ReadingRow> expected = store->list(chosen, &error);
        QVERIFY(!error);
        // Keeps the comparison from passing on too few rows: six rows at page size 2 make at least
        // three pages.
        QVERIFY(expected.size() >= 6);
        std::reverse(expected.begin(), expected.end());
        QVector<qint64> expectedIds;
        for (const ReadingRow &row : expected)
            expectedIds.append(row.id);
        QCOMPARE(idsOf(allPages(chosen, pageSize)), expectedIds);
    }

    // The largest change is the term that moved most since the instrument's reading before,
    // with its sign; the first reading of an instrument has none. The profile's name and
    // verdict come with the row.
    void largestChangeOfEachReading()
    {
        const Reading first = historyReading("A-1", 0);
        const Reading up = scaled(historyReading("A-1", 1), 3, 5);
        // Compared with the reading before, term 3 drops by about 13.98 dB because its factor 5 is
        // gone, and term 5 drops by 20 dB. Term 5 must win by the size of its change; picking the
        // highest signed value would miss it.
        const Reading down = scaled(historyReading("A-1", 2), 5, 0.1);
        const AppliedProfile profile { QStringLiteral("bench limits"), QStringLiteral("hash"),
                                       QStringLiteral("FAIL"), {} };
        QVERIFY(record(first) > 0);
        QVERIFY(record(up) > 0);
        QVERIFY(record(down, profile) > 0);

        StoreError error;
        const auto page = ReadingPages::newestFirst(store->database(), {}, std::nullopt, 10, &error);
        QVERIFY2(!error, qPrintable(error.message));
        QCOMPARE(page.size(), 3);
        // The neighbours differ a little in every term (the seed); the scaled term stands out.
        QCOMPARE(page.at(0).largestChangeTerm, first.terms.at(5).name);
        // The expected change is -20 dB, so adding 20 leaves only the small difference between the
        // seeds.
        QVERIFY(std::abs(page.at(0).largestChangeDb + 20) < 0.05);
        QCOMPARE(page.at(0).row.verdict, QStringLiteral("FAIL"));
        QCOMPARE(page.at(0).profileName, QStringLiteral("bench limits"));
        QCOMPARE(page.at(1).largestChangeTerm, first.terms.at(3).name);
        QVERIFY(std::abs(page.at(1).largestChangeDb - FiveTimesDb) < 0.05);
        QVERIFY(page.at(1).row.verdict.isEmpty());
        // Without an earlier reading the change is NaN rather than 0, which would mean no change.
        // Its text is empty.
        QVERIFY(std::isnan(page.at(2).largestChangeDb));
        QCOMPARE(ReadingPages::changeText(page.at(2)), QString());
        // A rise carries an explicit plus sign. 20 log10(5) is 13.979, and the seeds' difference
        // is too small to alter these digits.
        QVERIFY(ReadingPages::changeText(page.at(1)).startsWith(QStringLiteral("+13.9")));
        QVERIFY(ReadingPages::changeText(page.at(0)).startsWith(QStringLiteral("-19.9")));
    }

    // What the settings' connection test tells.
    void censusCountsWhatIsStored()
    {
        // Three readings from two instruments give different counts, so a mix-up of the two would
        // show.
        QVERIFY(record(historyReading("A-1", 0)) > 0);
        QVERIFY(record(historyReading("A-1", 1)) > 0);
        QVERIFY(record(historyReading("B-2", 0)) > 0);
        StoreError error;
        const StoreCensus census = ReadingPages::census(store->database(), &error);
        QVERIFY(!error);
        QCOMPARE(census.schemaVersion, Schema::latestVersion());
        QCOMPARE(census.readings, qint64(3));
        QCOMPARE(census.instruments, qint64(2));
        QCOMPARE(ReadingPages::instruments(store->database(), &error).size(), 2);
    }

    // The drift of each statistic, oldest first, without the excluded readings.
    void driftSeriesOfEachStatistic()
    {
        // All four readings use seed 0, so term 2 differs only by its factor: 1, 2, 8 and 0.5.
        // They also share their time, so the expected order a, b, c is the order of recording.
        const qint64 a = record(historyReading("A-1", 0));
        const qint64 b = record(scaled(historyReading("A-1", 0), 2, 2));
        const qint64 excluded = record(scaled(historyReading("A-1", 0), 2, 8));
        const qint64 c = record(scaled(historyReading("A-1", 0), 2, 0.5));
        StoreError error;
        // Taken from the middle of the series, so a gap between b and c must close without
        // shifting the others.
        QVERIFY(store->setExcluded(excluded, true, &error));
        const qint64 instrument = store->instrument("A-1", &error)->id;
        const QString name = historyReading("A-1").terms.at(2).name;

        const auto change = DriftSeries::series(*store, instrument, name,
                                                DriftStatistic::ChangeFromFirst, 0, &error);
        QVERIFY2(!error, qPrintable(error.message));
        QCOMPARE(change.size(), 3);
        QCOMPARE((QVector<qint64> { change.at(0).id, change.at(1).id, change.at(2).id }),
                 (QVector<qint64> { a, b, c }));
        // Against 0.0 the fuzzy comparison of QCOMPARE accepts nothing but zero itself.
        QCOMPARE(change.at(0).value, 0.0);
        // Both changes count from the first reading, not from the one before: a factor of 2 gives
        // +6.02 dB and 0.5 gives -6.02 dB, although c lies 12.04 dB below b.
        QVERIFY(std::abs(change.at(1).value - 20 * std::log10(2.0)) < 1e-9);
        QVERIFY(std::abs(change.at(2).value + 20 * std::log10(2.0)) < 1e-9);

        const auto maximum = DriftSeries::series(*store, instrument, name, DriftStatistic::MaxDb,
                                                 0, &error);
        // MaxDb is a level, not a change, so the first reading's level is subtracted to find the
        // same 6.02 dB.
        QVERIFY(std::abs(maximum.at(1).value - maximum.at(0).value - 20 * std::log10(2.0)) < 1e-9);
        // The 4 selects the band, matching bands.at(4) in the details below.
        const auto band = DriftSeries::series(*store, instrument, name,
                                              DriftStatistic::MeanDbInBand, 4, &error);
        const auto details = store->details(a, &error);
        QCOMPARE(band.at(0).value, details->terms.at(2).bands.at(4).meanDb);
        // Were the two means equal, the check above could not tell the band's mean from that of
        // the whole term.
        QVERIFY(band.at(0).value != details->terms.at(2).whole.meanDb);
        // No profile was applied: no margin to follow.
        const auto margin = DriftSeries::series(*store, instrument, name,
                                                DriftStatistic::WorstMargin, 0, &error);
        QVERIFY(std::isnan(margin.at(0).value));
        QCOMPARE(DriftSeries::csv(margin).split('\n').at(1),
                 QByteArray::number(a) + "," + historyReading("A-1", 0).completedAt
                         .toString(Qt::ISODateWithMs).toLatin1() + ",");
    }
};

QTEST_GUILESS_MAIN(tst_ReadingPages)
#include "tst_readingpages.moc"
