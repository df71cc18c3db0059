// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the error terms over a real connection to the simulated analyzer, without a window.

#include "data/errortermreader.h"
#include "simulatorlink.h"
#include "termmodel.h"
#include "testdata.h"

#include <QTcpSocket>
#include <QTest>

#include <complex>
#include <memory>

using namespace TestData;

Q_DECLARE_METATYPE(ReadOutcome::Status)

class tst_ErrorTermReader : public QObject, private SimulatorLink
{
    Q_OBJECT

private slots:
    void init() { QVERIFY(openLink(400)); }
    void cleanup() { closeLink(); }

    void readsWhatTheCalibrationProvides_data()
    {
        QTest::addColumn<QString>("calibration");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<int>>("progress");

        QTest::newRow("full two-port")
            << "CAL ON,F2,SOLT"
            << "F2" << AllNames << QList<int> { -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 };
        QTest::newRow("one-port") << "CAL ON,F1,SOL"
                                  << "F1" << OnePortNames << QList<int> { -1, 0, 2, 6 };
        QTest::newRow("one-path") << "CAL ON,OP,SOLR"
                                  << "OP" << OnePathNames << QList<int> { -1, 0, 2, 6, 8 };
        QTest::newRow("one-port wins over one-path")
            << "CAL ON,OP F1,X"
            << "OP F1" << OnePortNames << QList<int> { -1, 0, 2, 6 };
        QTest::newRow("state with ports")
            << "CAL ON,F2 1-2,SOLT"
            << "F2 1-2" << AllNames << QList<int> { -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 };
    }

    void readsWhatTheCalibrationProvides()
    {
        QFETCH(QString, calibration);
        QFETCH(QString, state);
        QFETCH(QStringList, names);
        QFETCH(QList<int>, progress);
        SimConfig config;
        config.calReply = calibration;
        simulator->setConfig(config);

        ErrorTermReading reading;
        QList<int> reported;
        const ReadOutcome outcome
            = ErrorTermReader::read(*channel, &reading, [&](const ReadProgress &step) {
                  reported.append(step.catalogueIndex);
              });

        QCOMPARE(outcome.status, ReadOutcome::Status::Complete);
        QCOMPARE(simulator->receivedCommands(), SweepAndCalibrationQueries + termQueries(names));
        QCOMPARE(reading.calibrationState, state);
        QCOMPARE(reading.calibrationReply, calibration + '\n');
        QStringList read;
        for (const TermReading &term : reading.terms)
            read.append(term.name);
        QCOMPARE(read, names);
        QCOMPARE(reported, progress);
        QVERIFY(reading.takenAt.isValid());
        QCOMPARE(reading.firstUnparsedQuery(), QString());
    }

    // The values are those the instrument sent, digit for digit, and every term shares the
    // one parsed sweep.
    void holdsWhatTheInstrumentSent()
    {
        SimConfig config;
        config.points = 1001;
        config.startHz = 300e3;
        config.stopHz = 13.5e9;
        simulator->setConfig(config);
        const InstrumentModel model(config);
        const QVector<double> hertz = model.frequencies();

        ErrorTermReading reading;
        QCOMPARE(ErrorTermReader::read(*channel, &reading).status, ReadOutcome::Status::Complete);

        QCOMPARE(reading.points(), 1001);
        QCOMPARE(reading.sweep.startMHz, 0.3);
        QCOMPARE(reading.sweep.stopMHz, 13500.0);
        QVERIFY(reading.sweep.frequenciesHz == hertz);
        for (const TermReading &term : reading.terms) {
            QVERIFY(term.parsed);
            QCOMPARE(term.data.frequenciesMHz.constData(),
                     reading.sweep.frequenciesMHz.constData());
            const int index = TermModel::termIndex(queryParameter(term.name));
            for (int i = 0; i < hertz.size(); ++i) {
                const std::complex<double> sent = TermModel::termValue(index, hertz.at(i), i);
                const QPointF held = term.data.complexValues.at(i);
                if (held.x() != sent.real() || held.y() != sent.imag())
                    QFAIL(qPrintable(QStringLiteral("%1 point %2").arg(term.name).arg(i)));
            }
        }
    }

    void endsEarlyAndSaysWhy_data()
    {
        QTest::addColumn<QString>("calibration");
        QTest::addColumn<QStringList>("silent");
        QTest::addColumn<int>("closeAfter");
        QTest::addColumn<ReadOutcome::Status>("status");
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("commands");

        QTest::newRow("calibration off") << "CAL OFF" << QStringList() << 0
                                         << ReadOutcome::Status::NoCalibration << QString() << 4;
        QTest::newRow("empty calibration reply")
            << "" << QStringList() << 0 << ReadOutcome::Status::NoCalibration << QString() << 4;
        QTest::newRow("silent frequency list")
            << "CAL ON,F2,SOLT" << QStringList { "SENS1:FREQ:DATA?" } << 0
            << ReadOutcome::Status::NoAnswer << "SENS1:FREQ:DATA?" << 3;
        QTest::newRow("silent calibration query")
            << "CAL ON,F2,SOLT" << QStringList { "SENS:CORR:INF? 1,1" } << 0
            << ReadOutcome::Status::NoAnswer << "SENS:CORR:INF? 1,1" << 4;
        QTest::newRow("silent term")
            << "CAL ON,F1,SOL" << QStringList { TermQuery + "ES,1,1" } << 0
            << ReadOutcome::Status::NoAnswer << QString(TermQuery + "ES,1,1") << 6;
        QTest::newRow("connection closed while reading terms")
            << "CAL ON,F2,SOLT" << QStringList() << 7 << ReadOutcome::Status::ConnectionLost
            << QString() << 7;
        QTest::newRow("connection closed at once")
            << "CAL ON,F2,SOLT" << QStringList() << 1 << ReadOutcome::Status::ConnectionLost
            << QString() << 1;
    }

    void endsEarlyAndSaysWhy()
    {
        QFETCH(QString, calibration);
        QFETCH(QStringList, silent);
        QFETCH(int, closeAfter);
        QFETCH(ReadOutcome::Status, status);
        QFETCH(QString, query);
        QFETCH(int, commands);
        SimConfig config;
        config.calReply = calibration;
        config.noReply = silent;
        config.closeAfter = closeAfter;
        simulator->setConfig(config);

        ErrorTermReading reading;
        const ReadOutcome outcome = ErrorTermReader::read(*channel, &reading);

        QCOMPARE(outcome.status, status);
        QCOMPARE(outcome.query, query);
        QCOMPARE(simulator->receivedCommands().size(), commands);
        QVERIFY(!reading.takenAt.isValid());
    }

    void notConnectedSendsNothing()
    {
        socket->abort();
        ErrorTermReading reading;
        QCOMPARE(ErrorTermReader::read(*channel, &reading).status,
                 ReadOutcome::Status::ConnectionLost);
        QTest::qWait(50);
        QCOMPARE(simulator->receivedCommands(), QStringList());
    }

    // Replies that are not numbers do not end the reading; the reading says which came first.
    void namesTheFirstReplyThatDidNotParse_data()
    {
        QTest::addColumn<bool>("badField");
        QTest::addColumn<int>("points");
        QTest::addColumn<QString>("query");

        QTest::newRow("every list spoilt") << true << 201 << "SENS1:FREQ:DATA?";
        QTest::newRow("all parse") << false << 201 << QString();
    }

    void namesTheFirstReplyThatDidNotParse()
    {
        QFETCH(bool, badField);
        QFETCH(int, points);
        QFETCH(QString, query);
        SimConfig config;
        config.badField = badField;
        config.points = points;
        simulator->setConfig(config);

        ErrorTermReading reading;
        QCOMPARE(ErrorTermReader::read(*channel, &reading).status, ReadOutcome::Status::Complete);
        QCOMPARE(reading.terms.size(), 12);
        QCOMPARE(reading.firstUnparsedQuery(), query);
    }
};

QTEST_GUILESS_MAIN(tst_ErrorTermReader)
#include "tst_errortermreader.moc"
