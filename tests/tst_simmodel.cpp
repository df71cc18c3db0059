// SPDX-License-Identifier: GPL-3.0-or-later
#include "instrumentmodel.h"
#include "simclient.h"
#include "simconfig.h"
#include "simoptions.h"

#include <QCommandLineParser>
#include <QSet>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <complex>

namespace {

// The bytes the server would send for one command line, without any transport between.
QByteArray answer(InstrumentModel &model, const QByteArray &command)
{
    // Passes on only the text of the reply, including its line end. Commands that merely change a
    // setting go through here too, and their result is ignored.
    return model.handle(QString::fromUtf8(command)).text;
}

} // namespace

// The simulated instrument and its terms without TCP: the sweep's frequencies, the terms'
// data, their determinism and the calibration it reports.
class TstSimModel : public QObject
{
    Q_OBJECT

private slots:
    void frequencyList_data();
    void frequencyList();
    void termData_data();
    void termData();
    void termDataIsDeterministicAndDistinct();
    void calibrationInfo_data();
    void calibrationInfo();
};

// Each row is a sweep whose whole frequency list is checked point by point.
void TstSimModel::frequencyList_data()
{
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("stop");
    QTest::addColumn<int>("points");

    // The step is 8.4 GHz / 200 = 42 MHz, a whole number of hertz.
    QTest::newRow("start-up sweep") << 100e6 << 8.5e9 << 201;
    // The smallest sweep: its two points are the start and the stop, with a single step between
    // them.
    QTest::newRow("two points") << 1e9 << 2e9 << 2;
    QTest::newRow("most points") << 10e6 << 20e9 << 100001;
    // Six steps over 1 MHz are 166666.67 Hz each, so a step rounded to whole hertz would drift
    // away from the expected points.
    QTest::newRow("steps with fractions") << 1e6 << 2e6 << 7;
}

void TstSimModel::frequencyList()
{
    QFETCH(double, start);
    QFETCH(double, stop);
    QFETCH(int, points);

    InstrumentModel model;
    // Seventeen significant digits carry a double through text unchanged; the default of six would
    // round the limits before the model sees them.
    answer(model, "SENS:FREQ:STAR " + QByteArray::number(start, 'g', 17));
    answer(model, "SENS:FREQ:STOP " + QByteArray::number(stop, 'g', 17));
    answer(model, "SENS:SWE:POIN " + QByteArray::number(points));
    const QByteArray reply = answer(model, "SENS1:FREQ:DATA?");
    QVERIFY(reply.endsWith('\n'));

    bool allParsed = false;
    // The flag starts as false and is checked before the numbers are used, so a field that is not
    // a number fails the test here.
    const QList<double> frequencies = parseNumbers(reply, &allParsed);
    QVERIFY(allParsed);
    QCOMPARE(frequencies.size(), points);
    QCOMPARE(frequencies.first(), start);
    QCOMPARE(frequencies.last(), stop);
    // There is one step fewer than there are points.
    const double step = (stop - start) / (points - 1);
    for (int i = 0; i < points; ++i) {
        // The tolerance grows with the stop frequency. At 20 GHz it is 20 Hz, far below that row's
        // step of 199.9 kHz, so a point shifted by one place is still caught.
        if (std::fabs(frequencies[i] - (start + step * i)) > 1e-9 * stop)
            QFAIL(qPrintable(QStringLiteral("point %1 is %2").arg(i).arg(frequencies[i])));
    }
}

// Bounds are in dB and have to hold for every point of the term. The two flags switch on further
// checks where the shape of the curve is known.
void TstSimModel::termData_data()
{
    QTest::addColumn<QByteArray>("term");
    QTest::addColumn<int>("points");
    QTest::addColumn<double>("minDb");
    QTest::addColumn<double>("maxDb");
    // Tracking starts near 0 dB and falls with frequency.
    QTest::addColumn<bool>("tracking");
    // Neighbouring points differ little; the isolation's noise floor does not.
    QTest::addColumn<bool>("smooth");

    struct Row
    {
        const char *term;
        double minDb;
        double maxDb;
        bool tracking;
        bool smooth;
    };
    // The two directions or ports of a kind share their bounds, so the twelve terms come down to
    // six pairs.
    const Row rows[] = {
        { "ED,1,1", -45, -30, false, true },   { "ED,2,2", -45, -30, false, true },
        { "ES,1,1", -30, -15, false, true },   { "ES,2,2", -30, -15, false, true },
        { "EL,2,1", -30, -15, false, true },   { "EL,1,2", -30, -15, false, true },
        { "ER,1,1", -7, 0, true, true },       { "ER,2,2", -7, 0, true, true },
        { "ET,2,1", -7, 0, true, true },       { "ET,1,2", -7, 0, true, true },
        { "EX,2,1", -110, -80, false, false }, { "EX,1,2", -110, -80, false, false },
    };
    for (const Row &row : rows) {
        QTest::newRow(row.term) << QByteArray(row.term) << 1601 << row.minDb << row.maxDb
                                << row.tracking << row.smooth;
    }
    // The longest reply, 200002 numbers, has to keep the same bounds and shape.
    QTest::newRow("ET,2,1 at most points")
        << QByteArray("ET,2,1") << 100001 << -7.0 << 0.0 << true << true;
    // With two points the neighbours lie a whole sweep apart and may differ widely, so smoothness
    // is not asked for.
    QTest::newRow("ED,1,1 at two points")
        << QByteArray("ED,1,1") << 2 << -45.0 << -30.0 << false << false;
}

void TstSimModel::termData()
{
    QFETCH(QByteArray, term);
    QFETCH(int, points);
    QFETCH(double, minDb);
    QFETCH(double, maxDb);
    QFETCH(bool, tracking);
    QFETCH(bool, smooth);

    InstrumentModel model;
    // Only the number of points is set; the frequency range stays the one the model starts with.
    answer(model, "SENS:SWE:POIN " + QByteArray::number(points));
    const QByteArray reply = answer(model, termPrefix + term);
    QVERIFY(reply.endsWith('\n'));

    bool allParsed = false;
    const QList<double> fields = parseNumbers(reply, &allParsed);
    QVERIFY(allParsed);
    // Each point is sent as a real and an imaginary part, so 1601 points give 3202 numbers. An
    // even count also keeps the pairwise loop below inside the list.
    QCOMPARE(fields.size(), 2 * points);

    QVector<std::complex<double>> values;
    QVector<double> db;
    for (int i = 0; i < fields.size(); i += 2) {
        values.append(std::complex<double>(fields[i], fields[i + 1]));
        // Magnitude in dB: 0.5 gives about -6.02. A value of zero would give minus infinity and
        // fail the lower bound.
        db.append(20 * std::log10(std::abs(values.last())));
    }
    // Both iterators are dereferenced next, which needs a list that is not empty; the size check
    // above has made sure of that.
    const auto [lowest, highest] = std::minmax_element(db.cbegin(), db.cend());
    QVERIFY2(*lowest >= minDb, qPrintable(QString::number(*lowest)));
    QVERIFY2(*highest <= maxDb, qPrintable(QString::number(*highest)));

    if (tracking) {
        // The curve has to start above -1 dB and end more than 1 dB below its start: from -0.2 dB
        // it must fall below -1.2 dB.
        QVERIFY2(db.first() > -1, qPrintable(QString::number(db.first())));
        QVERIFY(db.last() < db.first() - 1);
    }
    if (smooth) {
        for (int i = 1; i < values.size(); ++i) {
            // The difference is taken between complex values, so a leap in phase counts as much as
            // one in magnitude. The limit is a quarter of the previous magnitude: after a value of
            // size 0.1 the next may lie up to 0.025 away.
            if (std::abs(values[i] - values[i - 1]) > 0.25 * std::abs(values[i - 1]))
                QFAIL(qPrintable(QStringLiteral("jump at point %1").arg(i)));
        }
    }
}

void TstSimModel::termDataIsDeterministicAndDistinct()
{
    // Two separate models with the same configuration have to give the same bytes, so the data
    // cannot depend on the instance or on chance.
    InstrumentModel model;
    InstrumentModel twin;

    const QByteArrayList terms = { "ED,1,1", "ED,2,2", "ES,1,1", "ES,2,2", "EL,2,1", "EL,1,2",
                                   "ER,1,1", "ER,2,2", "ET,2,1", "ET,1,2", "EX,2,1", "EX,1,2" };
    QSet<QByteArray> replies;
    for (const QByteArray &term : terms) {
        const QByteArray reply = answer(model, termPrefix + term);
        QVERIFY(!reply.isEmpty());
        QCOMPARE(answer(twin, termPrefix + term), reply);
        replies.insert(reply);
    }
    // A set keeps equal replies once, so its size matches only if all twelve terms differ from
    // each other.
    QCOMPARE(replies.size(), terms.size());

    // The data follow the sweep.
    const QByteArray before = answer(model, termPrefix + "ES,1,1");
    // Only the start frequency moves. The number of points is unchanged, so a different reply has
    // to come from the values themselves.
    answer(model, "SENS:FREQ:STAR 1e9");
    QVERIFY(answer(model, termPrefix + "ES,1,1") != before);
}

// Each row pairs command line options with the complete reply, line end included.
void TstSimModel::calibrationInfo_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("reply");

    QTest::newRow("off") << QStringList { "--cal", "OFF" } << QByteArray("CAL OFF\n");
    QTest::newRow("one-port") << QStringList { "--cal", "F1" } << QByteArray("CAL ON,F1,SOL\n");
    QTest::newRow("one-path") << QStringList { "--cal", "OP" } << QByteArray("CAL ON,OP,SOLR\n");
    QTest::newRow("full") << QStringList { "--cal", "F2" } << QByteArray("CAL ON,F2,SOLT\n");
    // The given text is sent as it stands, even though it is no regular calibration; only the line
    // end is added.
    QTest::newRow("verbatim") << QStringList { "--cal-reply", "CAL ON,F2 OP,X" }
                              << QByteArray("CAL ON,F2 OP,X\n");
    // A given reply wins over the calibration kind, here over OFF.
    QTest::newRow("verbatim over off")
        << QStringList { "--cal", "OFF", "--cal-reply", "CAL ON" } << QByteArray("CAL ON\n");
}

void TstSimModel::calibrationInfo()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, reply);

    QCommandLineParser parser;
    SimOptions::addTo(parser);
    // The parser takes the first entry as the program's name and skips it, so the options have to
    // follow one.
    QVERIFY(parser.parse(QStringList(QStringLiteral("vna-sim")) + options));
    SimConfig config;
    QString error;
    QVERIFY2(SimOptions::read(parser, &config, &error), qPrintable(error));
    InstrumentModel model(config);

    QCOMPARE(answer(model, "SENS:CORR:INF? 1,1"), reply);

    // Every term is answered whatever the calibration; the client picks what it needs.
    bool allParsed = false;
    // No point count is set, so the start-up sweep's 201 points give 402 numbers. The row with the
    // calibration off has to deliver them too.
    QCOMPARE(parseNumbers(answer(model, termPrefix + "EX,1,2"), &allParsed).size(), 2 * 201);
    QVERIFY(allParsed);
}

QTEST_GUILESS_MAIN(TstSimModel)

#include "tst_simmodel.moc"
