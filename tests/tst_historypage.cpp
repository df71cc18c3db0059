// SPDX-License-Identifier: GPL-3.0-or-later
// The history page on a real SQLite store: the listing that fetches as it scrolls, its
// filters, the requests to open a reading or use it as the reference, and the drift chart's
// hover, click and limit.

#include "historyfixtures.h"

#include "gui/charts/chartview.h"
#include "gui/history/driftview.h"
#include "gui/history/historymodel.h"
#include "gui/history/historypage.h"
#include "history/driftseries.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QtCharts/QLineSeries>

#include <cmath>
#include <memory>

namespace {

// The reading completes at local noon, day days after 1 March 2026, and is then turned into UTC.
// Noon keeps the local date well clear of midnight, so the date filters see the same day in
// whatever time zone the test runs: day 2 is 3 March.
Reading onDay(const QString &serial, int day)
{
    Reading reading = historyReading(serial, day);
    reading.completedAt = QDateTime(QDate(2026, 3, 1).addDays(day), QTime(12, 0), Qt::LocalTime).toUTC();
    return reading;
}

// Ids start at 1000 so that an id cannot pass for an index: the point at index 17 has id 1017. The
// values swing between -35 and -25, with a period of about 126 points.
QVector<DriftPoint> hourlyPoints(int count)
{
    QVector<DriftPoint> points;
    const QDateTime start(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC);
    for (int i = 0; i < count; ++i)
        points.append({ 1000 + i, start.addSecs(3600 * i), -30 + 5 * std::sin(i * 0.05) });
    return points;
}

} // namespace

// Qt Test calls init() and cleanup() around each test and each data row, so readings recorded by
// one test are never counted by another.
class tst_HistoryPage : public QObject
{
    Q_OBJECT

private:
    // Declared before the store, so that if both are left to the destructor the store goes first
    // and its file is closed before the folder is removed.
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<HistoryStore> store;

    // Gives the reading's id, or -1 after printing the store's message. QVERIFY cannot be used
    // here because it returns without a value, so callers check for an id above zero instead.
    qint64 record(const Reading &reading, const std::optional<AppliedProfile> &profile = {})
    {
        StoreError error;
        const auto result = store->record(reading, { "h", 1, "v", "test" }, profile, &error);
        if (!result)
            qWarning("%s", qPrintable(error.message));
        return result ? result->readingId : -1;
    }

    // Finds a descendant by its object name at any depth. The tests depend on the names the page
    // gives its widgets; the warning tells which one is missing.
    template<typename T> T *child(QObject *parent, const char *name)
    {
        auto *found = parent->findChild<T *>(QLatin1String(name));
        if (!found)
            qWarning("no child %s", name);
        return found;
    }

private slots:
    void init()
    {
        folder = std::make_unique<QTemporaryDir>();
        QVERIFY(folder->isValid());
        StoreError error;
        // The folder is new, so the file does not exist yet and opening must be allowed to create
        // it.
        store = HistoryStore::open(
            *StoreAddresses::parse(QStringLiteral("sqlite:") + folder->filePath("h.sqlite")).address,
            StoreDatabase::Missing::Create, &error);
        QVERIFY2(store, qPrintable(error.message));
    }

    void cleanup()
    {
        // The store closes its database before the folder that holds the file is deleted; some
        // platforms refuse to delete a file that is still open.
        store.reset();
        folder.reset();
    }

    // The model holds one page and fetches the next as the view asks, newest first, until the
    // store has no more; the columns and tooltips are those of the stored rows.
    void modelFetchesPageByPage()
    {
        const AppliedProfile profile { QStringLiteral("lab limits"), QStringLiteral("h"),
                                       QStringLiteral("PASS"), {} };
        // Sixteen readings against pages of seven give 7, 14 and then 16 rows, so the last page is
        // a short one. Only the newest reading carries a profile, which puts the verdict in row 0.
        for (int day = 0; day < 16; ++day)
            QVERIFY(record(onDay("A-1", day), day == 15 ? std::optional(profile) : std::nullopt) > 0);
        HistoryModel model;
        model.setPageSize(7);
        model.show(store.get(), {});
        QCOMPARE(model.rowCount(), 7);
        QVERIFY(model.canFetchMore({}));
        model.fetchMore({});
        model.fetchMore({});
        QCOMPARE(model.rowCount(), 16);
        QVERIFY(!model.canFetchMore({}));
        // The strict comparison also catches a reading that is fetched twice where two pages meet,
        // since each day has its own time.
        for (int row = 1; row < model.rowCount(); ++row)
            QVERIFY(model.readingAt(row - 1).row.completedAt > model.readingAt(row).row.completedAt);

        const Reading newest = onDay("A-1", 15);
        // Reads row 0, which is the reading of day 15 because the newest comes first.
        const auto cell = [&model](int column, int role = Qt::DisplayRole) {
            return model.data(model.index(0, column), role).toString();
        };
        QCOMPARE(cell(HistoryModel::Time), newest.completedAt.toLocalTime().toString("yyyy-MM-dd HH:mm:ss"));
        QCOMPARE(cell(HistoryModel::Time, Qt::ToolTipRole),
                 newest.completedAt.toUTC().toString("yyyy-MM-dd HH:mm:ss") + " UTC");
        QCOMPARE(cell(HistoryModel::Instrument), QStringLiteral("Quorvin Z427 A-1"));
        QCOMPARE(cell(HistoryModel::Calibration), newest.calibrationReply);
        QCOMPARE(cell(HistoryModel::Points), QString::number(newest.points()));
        QCOMPARE(cell(HistoryModel::Verdict), QStringLiteral("PASS"));
        QCOMPARE(cell(HistoryModel::Verdict, Qt::ToolTipRole), QStringLiteral("Profile: lab limits"));
        // The newest reading has an earlier one to be compared with; the oldest, in the last row,
        // has none, so its cell stays empty.
        QVERIFY(!cell(HistoryModel::LargestChange).isEmpty());
        QVERIFY(model.data(model.index(model.rowCount() - 1, HistoryModel::LargestChange)).toString().isEmpty());
        QCOMPARE(model.data(model.index(3, 0), HistoryModel::IdRole).toLongLong(), model.readingAt(3).row.id);

        // A view that scrolls to the end asks for the rest by itself.
        QTableView view;
        // Showing the store again starts the listing over with the new page size, so at five rows
        // a page sixteen readings need three further fetches.
        model.setPageSize(5);
        model.show(store.get(), {});
        view.setModel(&model);
        view.resize(400, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The guard ends the loop after ten rounds, so a view that never fetches fails the row
        // count below instead of hanging the test.
        for (int guard = 0; guard < 10 && model.canFetchMore({}); ++guard) {
            view.scrollToBottom();
            QCoreApplication::processEvents();
        }
        QCOMPARE(model.rowCount(), 16);
    }

    // A store that fails under the page leaves the rows it gave and says so once.
    void failingStoreIsToldOnce()
    {
        // Six readings and a page of four leave two for the fetch that is to fail.
        for (int day = 0; day < 6; ++day)
            QVERIFY(record(onDay("A-1", day)) > 0);
        HistoryModel model;
        model.setPageSize(4);
        QSignalSpy failed(&model, &HistoryModel::storeFailed);
        model.show(store.get(), {});
        QCOMPARE(model.rowCount(), 4);
        StoreError error;
        // The first page is already in the model, so the missing table is met only by the next
        // fetch.
        store->database().run(QStringLiteral("DROP TABLE term_summaries"), {}, &error);
        QVERIFY2(!error, qPrintable(error.message));
        // The second call comes after the failure and must neither query again with a new message
        // nor disturb the four rows.
        model.fetchMore({});
        model.fetchMore({});
        QCOMPARE(failed.count(), 1);
        QVERIFY(failed.first().first().toString().contains(QStringLiteral("h.sqlite")));
        QCOMPARE(model.rowCount(), 4);
        QVERIFY(!model.canFetchMore({}));
    }

    // The connected instrument's readings by default, every instrument on request, a date
    // range on request; Enter, a double-click and the buttons ask for the current reading.
    void pageFiltersAndAsks()
    {
        // Days 0 to 3 fall on 1 to 4 March, with one reading of each instrument a day, eight in
        // all.
        for (int day = 0; day < 4; ++day) {
            QVERIFY(record(onDay("A-1", day)) > 0);
            QVERIFY(record(onDay("B-2", day)) > 0);
        }
        HistoryPage page;
        page.resize(1200, 700);
        page.setStore(store.get());
        page.setConnectedInstrument({ "Quorvin", "Z427", "B-2", "21.1.1" });
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        HistoryModel *model = page.model();
        QCOMPARE(model->rowCount(), 4);
        for (int row = 0; row < 4; ++row)
            QCOMPARE(model->readingAt(row).row.instrument.serial, QStringLiteral("B-2"));

        child<QCheckBox>(&page, "historyEveryInstrument")->setChecked(true);
        QCOMPARE(model->rowCount(), 8);
        // The date is set first and takes effect when its box is checked. From 3 March on, days 2
        // and 3 of both instruments remain, four rows.
        child<QDateEdit>(&page, "historySinceDate")->setDate(QDate(2026, 3, 3));
        child<QCheckBox>(&page, "historySince")->setChecked(true);
        QCOMPARE(model->rowCount(), 4);
        // The same day as both ends must still give that day's two readings. They are from noon,
        // so the end date has to count as a whole day and not stop at its midnight.
        child<QDateEdit>(&page, "historyUntilDate")->setDate(QDate(2026, 3, 3));
        child<QCheckBox>(&page, "historyUntil")->setChecked(true);
        QCOMPARE(model->rowCount(), 2);
        for (int row = 0; row < 2; ++row)
            QCOMPARE(model->readingAt(row).row.completedAt.toLocalTime().date(), QDate(2026, 3, 3));

        auto *table = child<QTableView>(&page, "historyTable");
        QSignalSpy opened(&page, &HistoryPage::openRequested);
        QSignalSpy reference(&page, &HistoryPage::referenceRequested);
        // No row is current yet, so there is no reading to open.
        QVERIFY(!child<QPushButton>(&page, "historyOpen")->isEnabled());
        // Row 1 rather than row 0, so that a request which ignores the current row and takes the
        // first one is noticed.
        table->setCurrentIndex(model->index(1, 0));
        const qint64 id = model->readingAt(1).row.id;
        QTest::keyClick(table, Qt::Key_Return);
        QTest::mouseClick(child<QPushButton>(&page, "historyOpen"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(&page, "historyUseReference"), Qt::LeftButton);
        QCOMPARE(opened.count(), 2);
        QCOMPARE(opened.at(0).first().toLongLong(), id);
        QCOMPARE(opened.at(1).first().toLongLong(), id);
        QCOMPARE(reference.count(), 1);
        QCOMPARE(reference.first().first().toLongLong(), id);
    }

    // Hover tells the reading's date and value and a click asks for that reading, among a few
    // points or many, where the chart draws a reduction of them.
    void driftHoverAndClick_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("target");
        // With forty points each has room of its own on the chart; with ten thousand in a view
        // 1000 pixels wide, about ten or more share a pixel column.
        QTest::newRow("a few readings") << 40 << 17;
        QTest::newRow("ten thousand readings") << 10000 << 6123;
    }

    void driftHoverAndClick()
    {
        QFETCH(int, count);
        QFETCH(int, target);
        DriftView view;
        view.resize(1000, 500);
        const QVector<DriftPoint> points = hourlyPoints(count);
        view.setSeries(points, QStringLiteral("Directivity Port 1"), std::nullopt);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The position is in viewport coordinates, the same ones the mouse events below use.
        const QPoint at = view.positionOf(target);
        QVERIFY(view.viewport()->rect().contains(at));
        // The picked index may differ from the target when points crowd together, so everything
        // after this is compared with the picked point.
        const int picked = view.pointAt(at);
        QVERIFY(picked >= 0);
        // Among many points a pixel holds several readings: the one picked is under the pointer.
        QVERIFY((view.positionOf(picked) - at).manhattanLength() <= 2 * ChartView::PickRadius);
        QTest::mouseMove(view.viewport(), at);
        // The hover text follows from a mouse event, so the check is repeated while the event loop
        // runs.
        QTRY_COMPARE(view.shownHoverText(), view.hoverText(picked));
        QVERIFY(view.shownHoverText().startsWith(
            points.at(picked).completedAt.toLocalTime().toString("yyyy-MM-dd HH:mm:ss")));
        QVERIFY(view.shownHoverText().endsWith(QStringLiteral("%1 dB").arg(points.at(picked).value, 0, 'f', 2)));

        QSignalSpy clicked(&view, &DriftView::readingClicked);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(clicked.count(), 1);
        // The signal carries the reading's id, not its index in the series.
        QCOMPARE(clicked.first().first().toLongLong(), points.at(picked).id);
        // Away from every point nothing is hovered or opened.
        QTest::mouseMove(view.viewport(), QPoint(5, 5));
        QTRY_VERIFY(view.shownHoverText().isEmpty());
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(clicked.count(), 1);
    }

    // A limit is a line across the whole time the drift spans, and inside the value axis.
    void driftDrawsItsLimit()
    {
        DriftView view;
        view.resize(800, 400);
        view.setSeries(hourlyPoints(30), QStringLiteral("margin"), 12.0);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(view.limit(), std::optional<double>(12.0));
        // The limit is the second series of the chart; adding another series before it would break
        // this lookup.
        auto *limitLine = qobject_cast<QtCharts::QLineSeries *>(view.chart()->series().at(1));
        QVERIFY(limitLine);
        QCOMPARE(limitLine->count(), 2);
        QCOMPARE(limitLine->at(0).y(), 12.0);
        // The points lie between -30 and about -25, far below 12, so the line's start is inside
        // the viewport only if the value axis was stretched to take in the limit.
        const QPoint lineStart = view.mapFromScene(view.chart()->mapToScene(
            view.chart()->mapToPosition(limitLine->at(0), limitLine)));
        QVERIFY(view.viewport()->rect().contains(lineStart));
        // The pointer taken above is used again, so the view has to keep the same series object
        // and empty it when there is no limit.
        view.setSeries(hourlyPoints(30), QStringLiteral("max"), std::nullopt);
        QCOMPARE(limitLine->count(), 0);
    }
    // Which statistic draws a limit, and from which profile.
    void driftLimit_data()
    {
        QTest::addColumn<int>("statistic");
        QTest::addColumn<QByteArray>("profile");
        QTest::addColumn<bool>("drawn");
        QTest::addColumn<double>("value");
        const QByteArray single = R"({"name":"p","limits":[{"term":"Directivity Port 1","max_db":-20}]})";
        // This limit ends at 1 GHz, so it does not hold for the whole sweep and no single line can
        // stand for it.
        const QByteArray banded = R"({"name":"p","limits":[{"term":"Directivity Port 1","max_db":-20,"to_hz":1e9}]})";
        // The second limit names the term without a port and in lower case, yet it also applies to
        // Directivity Port 1, so there are two limits and neither is drawn.
        const QByteArray twice = R"({"name":"p","limits":[{"term":"Directivity Port 1","max_db":-20},)"
                                 R"({"term":"directivity","max_db":-25}]})";
        const QByteArray other = R"({"name":"p","limits":[{"term":"Source Match Port 1","max_db":-20}]})";
        QTest::newRow("max dB, single limit") << int(DriftStatistic::MaxDb) << single << true << -20.0;
        QTest::newRow("max dB, limit over a band") << int(DriftStatistic::MaxDb) << banded << false << 0.0;
        QTest::newRow("max dB, two limits") << int(DriftStatistic::MaxDb) << twice << false << 0.0;
        QTest::newRow("max dB, other term") << int(DriftStatistic::MaxDb) << other << false << 0.0;
        QTest::newRow("max dB, no profile") << int(DriftStatistic::MaxDb) << QByteArray() << false << 0.0;
        // A margin is measured from the limit itself, so its line is at zero and needs no profile.
        // Here 0.0 is an expected value; in the rows that draw nothing it is only a filler.
        QTest::newRow("worst margin") << int(DriftStatistic::WorstMargin) << QByteArray() << true << 0.0;
        QTest::newRow("mean dB") << int(DriftStatistic::MeanDbInBand) << single << false << 0.0;
        QTest::newRow("change") << int(DriftStatistic::ChangeFromFirst) << single << false << 0.0;
    }

    void driftLimit()
    {
        QFETCH(int, statistic);
        QFETCH(QByteArray, profile);
        QFETCH(bool, drawn);
        QFETCH(double, value);
        const ProfileResult parsed = LimitProfiles::parse(profile);
        // An empty profile is allowed to give no result and is passed on as null; any other text
        // must parse, or a typing mistake in the test data would look like a missing limit.
        QVERIFY2(profile.isEmpty() || parsed.profile, qPrintable(parsed.error));
        const auto limit = DriftSeries::limit(DriftStatistic(statistic),
                                              parsed.profile ? &*parsed.profile : nullptr,
                                              QStringLiteral("Directivity Port 1"));
        QCOMPARE(limit.has_value(), drawn);
        if (drawn)
            QCOMPARE(*limit, value);
    }
};

// The page and the chart are widgets, so the main function has to create a full QApplication.
QTEST_MAIN(tst_HistoryPage)
#include "tst_historypage.moc"
